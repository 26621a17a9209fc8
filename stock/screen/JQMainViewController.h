#pragma once
// The frame every tab screen of the module shares: a bottom bar of four tab buttons
// (stock selection, trades, settlement, information), the search button at the left
// of the navigation bar, the account button and (by default) the close button at the
// right, the red dot of unread settlements on the settlement tab, the nickname prompt
// for members without a nickname, and the wait overlay. Tab taps and the close button
// go to the delegate (the module root).
//
// Unread settlements live in the user defaults, shared with the settlement counter of
// the trade module: "jq.settlementCount" (records the member has been shown),
// "jq.settlementUnReadedCount" (records counted but not yet seen) and
// "jq.settlementHasUnReaded" (the dot shows), announced by "jq.settlementChanged" with
// "unReadCount" in the user information. A tap on the settlement tab folds the unread
// records into the seen ones once and clears them.
#include "kit/core/NotificationCenter.h"
#include "kit/core/Timer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "stock/foundation/JQApiResponse.h"
#include "stock/screen/JQSetNickNameView.h"
#include "stock/views/JQTabButton.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace kit {
class TableView;
}

namespace stock {

class JQMainViewController;
class JQStrongerBorderView;
class JQWaitView;

// What the nickname prompt says when a name's answer was lost and the profile, asked
// again, does not hold the name yet: the change may still arrive until the time in "%s",
// and sending the same name again is harmless.
inline constexpr char kJQNickNameNotYetText[] = "昵称设置结果未知，暂未生效，%s前仍可能生效，可再次点击确定";
// ... when another name is confirmed while the earlier may still arrive (it would replace
// the new one, arriving late): not sent; "%s": from when a new one may go.
inline constexpr char kJQNickNameEarlierStillArrivingText[] = "上次昵称设置结果未知，可能仍会生效，本次未提交；%s后可再次设置";
// ... and once the earlier can no longer arrive and the profile holds no name.
inline constexpr char kJQNickNameNotTakenText[] = "上次昵称设置未生效，请重新设置";
// Told as the prompt closes when the person had been told a name was not known (or
// the profile holds another name than the one sent): the name the member has now.
inline std::string jqNickNameSetText(const std::string& nickName) { return "昵称已设置为“" + nickName + "”"; }
inline constexpr char kJQSettlementCount[] = "jq.settlementCount";
inline constexpr char kJQSettlementUnReadedCount[] = "jq.settlementUnReadedCount";
inline constexpr char kJQSettlementHasUnReaded[] = "jq.settlementHasUnReaded";
inline constexpr char JQNoti_SettlementChanged[] = "jq.settlementChanged";

// What a tab screen asks of the module root. Each operation answers whether the
// delegate handles it; the defaults do not.
class JQMainViewControllerDelegate {
public:
  virtual ~JQMainViewControllerDelegate() = default;
  virtual bool closeMainViewController(JQMainViewController&) { return false; }
  virtual bool showSelectStockControllerFrom(JQMainViewController&) { return false; }
  virtual bool showTradeControllerFrom(JQMainViewController&) { return false; }
  virtual bool showSettlementControllerFrom(JQMainViewController&) { return false; }
  virtual bool showInformationControllerFrom(JQMainViewController&) { return false; }
};

// The search screen's way back to the screen that opened it.
class JQStockSearchViewControllerDelegate {
public:
  virtual ~JQStockSearchViewControllerDelegate() = default;
  virtual void closeStockSearchViewController(kit::Screen& search) = 0;
};

class JQMainViewController : public kit::Screen,
                             public JQStockSearchViewControllerDelegate,
                             public JQSetNickNameViewDelegate {
public:
  enum Tab { SelectStockTab, TradeTab, SettlementTab, InformationTab };

  // The interface: "tabs" (four of {"title", "image", "x"}) and "selectedTab".
  explicit JQMainViewController(nlohmann::json interface = nlohmann::json::object());
  ~JQMainViewController() override;

  bool withCloseButton() const { return withCloseButton_; }
  void setWithCloseButton(bool with) { withCloseButton_ = with; }
  unsigned showMode() const { return showMode_; }
  void setShowMode(unsigned mode) { showMode_ = mode; }
  std::shared_ptr<JQMainViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<JQMainViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // Made with the view.
  const std::shared_ptr<kit::View>& tabBar() const { return tabBar_; }
  const std::shared_ptr<JQTabButton>& tabButton(Tab tab) const { return tabButtons_[tab]; }
  const std::shared_ptr<JQTabButton>& selectStockBtn() const { return tabButtons_[SelectStockTab]; }
  const std::shared_ptr<JQTabButton>& tradeBtn() const { return tabButtons_[TradeTab]; }
  const std::shared_ptr<JQTabButton>& settlementBtn() const { return tabButtons_[SettlementTab]; }
  const std::shared_ptr<JQTabButton>& informationBtn() const { return tabButtons_[InformationTab]; }
  const std::shared_ptr<kit::Button>& searchButton() const { return searchButton_; }
  const std::shared_ptr<kit::Button>& accountButton() const { return accountButton_; }
  const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  const std::shared_ptr<JQSetNickNameView>& setNickNameView() const { return setNickNameView_; }
  const std::shared_ptr<JQWaitView>& wait() const { return wait_; }

  void setupOperationButtons();
  void tabBarButtonAction(kit::Button& sender);
  void settlementChanged(const kit::Notification& notification);
  void showWait();
  void hideWait();
  void closeAction();
  void searchAction();
  void viewAccountAction();
  // The tab shell's stock selection and information tabs, as the empty views' links ask.
  void viewSelectStock();
  void viewInformation();

  // The note a tab's list shows while it has nothing, hidden until asked for. It is the
  // table's background, under the rows and inside the table, so the list can still be
  // pulled to refresh through it. With links: "去选股" and "看动态" lead to the stock
  // selection and the information tabs.
  std::shared_ptr<kit::View> installEmptyView(kit::TableView& table, const std::string& text, bool withLinks);
  // The same note without links, for any screen's list.
  static std::shared_ptr<kit::View> installEmptyNote(kit::TableView& table, const std::string& text);
  // Changes the words of such a note (a failed first load says so in it).
  static void setEmptyNoteText(kit::View& empty, const std::string& text);

  void closeStockSearchViewController(kit::Screen& search) override;
  // A lost answer is looked up in the profile: the name there is the name set.
  void setNickNameView(JQSetNickNameView& view, const std::string& nickName) override;

protected:
  void loadView() override;
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void viewDidAppear(bool animated) override;

private:
  nlohmann::json interface_;
  bool withCloseButton_ = true;
  unsigned showMode_ = 0;
  std::weak_ptr<JQMainViewControllerDelegate> delegate_;
  std::shared_ptr<kit::View> tabBar_;
  std::shared_ptr<JQTabButton> tabButtons_[4];
  std::shared_ptr<kit::Button> searchButton_, accountButton_, closeButton_;
  std::shared_ptr<JQStrongerBorderView> separator_;
  std::shared_ptr<JQSetNickNameView> setNickNameView_;
  std::shared_ptr<JQWaitView> wait_;
  kit::ObserverId settlementObserver_ = 0;
  // The prompt's answer, on the main queue: set, or refused with the answer's words;
  // tellSet: a set name is also told in words (jqNickNameSetText).
  void nickNameAnswered(bool set, const std::string& nickName, const JQApiResponse& answer, bool tellSet = false);
  // The name goes out, kept as not known first with the name held before it (nothing goes
  // when it cannot be kept); tellSet: its success is told in words.
  void sendNickName(const std::string& nickName, const std::string& before, bool tellSet);
  // What the profile's name (nothing: the profile did not come) says of the name kept as
  // not known, settling it when it can. NoneKept: no name is kept as not known; Landed:
  // the profile holds the name sent, or another set meanwhile (the member's name now).
  enum class NickNameKept { NoneKept, Landed, NotRead, MayStillArrive, NotTaken };
  NickNameKept settleKeptNickName(const std::optional<std::string>& held);
  // Asks the profile about the name kept as not known and tells the prompt what became
  // of it; while it may still arrive, asks again once it no longer can.
  void lookUpKeptNickName();
  // Runs lookUpKeptNickName once the name kept can no longer arrive.
  void watchKeptNickName();
  std::shared_ptr<kit::Timer> nickNameWatch_;
  // Names confirmed on this screen: a look-up of the kept name started before the last
  // one is not told.
  unsigned nickNameConfirmed_ = 0;
};

}  // namespace stock
