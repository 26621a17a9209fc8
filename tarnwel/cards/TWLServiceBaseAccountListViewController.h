#pragma once
// The base of every list of bank cards the user has bound for one purpose (bind type
// "01" withdrawal, "02" transfer, "04" credit card): it asks the service for the cards
// ("GetBankCardList2"), shows one swipe-for-options row per card with the bank's
// icon and short name, the masked number and the masked holder, deletes a card by
// its row's delete button ("BankCardUnBind"), shows a picture when there is none and
// puts up the one-time guide covers. A subclass says what the add button and a row
// tap open and what the help button does.
//
// One delete is on its way at a time, and its reply removes the row of the card it
// named, wherever that row is by then. A delete whose reply is lost asks the list
// again and tells the person once it answers (TWLListChangeInDoubt); so does a card's
// binding whose reply was lost on the add screens, which come back here for it, and
// the settlement mark ("BankCardBindTX"). Deletions, bindings and the mark are writes
// of the one list (TWLCardWrites): each is kept until the list shows what became of it,
// and while one is not known the next looks the list up first.
#include "kit/ui/TableView.h"
#include "tarnwel/controls/TLSwipeForOptionsCell.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/service/Fields.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class View;
}  // namespace kit

namespace tarnwel {

class TWLServiceBaseAccountListViewController : public TWLBaseViewController,
                                                public kit::TableDataSource,
                                                public kit::TableDelegate,
                                                public TLSwipeForOptionsCellDelegate {
public:
  static constexpr double kRowHeight = 60;
  static constexpr const char* kNoCardsText = "无绑定银行列表信息！";

  TWLServiceBaseAccountListViewController();

  const std::string& bindType() const { return bindType_; }
  void setBindType(std::string type) { bindType_ = std::move(type); }
  const std::string& welcomeImageName() const { return welcomeImageName_; }
  void setWelcomeImageName(std::string name) { welcomeImageName_ = std::move(name); }
  const std::string& promptImageName() const { return promptImageName_; }
  void setPromptImageName(std::string name) { promptImageName_ = std::move(name); }
  // The settlement kind the amount screen starts with: kTWLWithdrawalTypeNormal or
  // kTWLWithdrawalTypeRealTime.
  int withdrawalType() const { return withdrawalType_; }
  void setWithdrawalType(int type) { withdrawalType_ = type; }

  // The rows as the list holds them; a screen opened from a row gets the row itself.
  const std::vector<std::shared_ptr<Dictionary>>& bankList() const { return bankList_; }
  const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<kit::ImageView>& addImageView() const { return addImageView_; }
  const std::shared_ptr<kit::ImageView>& welcomeImageView() const { return welcomeImageView_; }
  // The guide cover on the key window while it shows.
  std::shared_ptr<kit::View> coverView() const { return coverView_.lock(); }
  bool cardBindTipShown() const { return cardBindTipShown_; }
  // The note above the list of a binding not known that the list does not show yet.
  const std::shared_ptr<kit::View>& listNote() const { return listNote_; }

  // Asks the service for the cards again; false when the request did not go out.
  bool fetchBankCardList();
  // A binding of a card whose reply was lost: the list is asked again and, once it
  // answers, the person is told that the binding's result is not known.
  void bindingLost() { changes_.lost(TWLListChangeInDoubt::kCardBinding); }
  // The add button.
  virtual void addMenuClicked() {}
  // Removes the tapped guide cover.
  virtual void coverViewClicked(kit::View& cover);

  void cellDidSelect(TLSwipeForOptionsCell& cell) override;
  void cellDidSelectDelete(TLSwipeForOptionsCell& cell) override;
  void cellDidSelectBind(TLSwipeForOptionsCell& cell) override;
  // "确认绑定": marks the card as the automatic-settlement account ("BankCardBindTX").
  void markSettlementCard(const std::string& accountNo);

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  // A delete that will get no reply leaves the list free for the next one.
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;
  void backToParent() override;

  int numberOfSections(kit::TableView&) override { return static_cast<int>(bankList_.size()); }
  int numberOfRows(kit::TableView&, int) override { return 1; }
  std::shared_ptr<kit::TableCell> cellForRow(kit::TableView&, kit::IndexPath path) override;
  double heightForRow(kit::TableView&, kit::IndexPath) override { return kRowHeight; }
  double heightForHeader(kit::TableView&, int section) override { return section == 0 ? 27 : 7.5; }
  double heightForFooter(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, int section) override;
  std::shared_ptr<kit::View> viewForFooter(kit::TableView&, int section) override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The row entry of the card at the section; nothing out of range.
  const Dictionary* cardAt(int section) const;
  // The same row, shared: what a screen opened from it writes into it lands in the list's row.
  std::shared_ptr<Dictionary> cardEntryAt(int section) const;
  // Takes away what lies on the key window (the guide cover) when the screen leaves.
  virtual void removeCovers();

private:
  void showWelcomePicture();
  void showCoverView();
  void showDeleteWelcome();
  std::shared_ptr<kit::View> putUpCover();
  // The cards of a list reply that loaded: the rows, or the picture and guides of none.
  void listArrived(const XRURLResponse& reply);
  void unbindReply(const XRURLResponse& reply);
  void bindReply(const XRURLResponse& reply);

  std::string bindType_ = "01";
  std::string welcomeImageName_;
  std::string promptImageName_;
  int withdrawalType_ = 0;
  std::vector<std::shared_ptr<Dictionary>> bankList_;
  std::shared_ptr<kit::TableView> tableView_;
  std::shared_ptr<kit::ImageView> addImageView_;
  std::shared_ptr<kit::ImageView> welcomeImageView_;
  std::weak_ptr<kit::View> coverView_;
  std::shared_ptr<kit::View> listNote_;
  std::weak_ptr<kit::View> rightHighligtMenuImageView_;
  bool cardBindTipShown_ = false;
  // The card whose delete is on its way.
  std::optional<std::string> unbindingCardIdx_;
  // The settlement mark on its way: the kept item.
  std::optional<std::string> settlingItem_;
  // The list's writes (deletions, bindings, the mark): a lost one told once the list
  // answers, and kept until the list shows what became of it.
  TWLListChangeInDoubt changes_{TWLListChangeInDoubt::kCards};
  static constexpr double kFooterHeight = 7.5;
  // What the line under a card's row says, if anything.
  std::optional<std::string> rowNote(int section) const;
};

}  // namespace tarnwel
