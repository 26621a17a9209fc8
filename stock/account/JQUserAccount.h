#pragma once
// The account area of the stock module: the entry the account button of the tab screens
// creates, the profile screen that leads everywhere else, the user detail with its masked
// numbers and the avatar, the assets split into whole and decimal parts, and feedback.
//
// Each module has the stock module's five roles (JQModule.h): the wireframe builds it
// and navigates, the screen shows and passes each action to its presenter, the presenter
// tells the screen what to show and the wireframe where to go, the interactor decides
// what to ask and store, and the manager sends the module's requests through a JQApi of
// its own. The feedback presenter outlives its screen (the account entry makes it once);
// the detail and assets wireframes build a new module each time they show their screen.
#include "kit/core/Timer.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class NavigationStack;
class Window;
}  // namespace kit

namespace stock {

class JQAccountHistoryWireframe;
class JQTradingRecordWireframe;
class JQDeclareRecordsWireframe;

// What the profile screen shows.
struct JQUserVO {
  int32_t userId = 0, memberId = 0;
  std::string nickName, mobile, avatar, availableBalance, totalAssets;
  bool realNameAuthed = false;
  static JQUserVO fromUser(const JQUser& user);
};

// ---- masks and figures ----

// "138****8000" of an 11-digit number: characters 4 to 7 masked; shorter than 7: as is.
std::string jqMaskedMobile(const std::string& mobile);
// The first and last character around 16 asterisks; shorter than 2: as is.
std::string jqMaskedIdNo(const std::string& idNo);
// A figure split for display: "12." and "50" of 12.5 (text that is no number reads 0).
struct JQNumber {
  std::string numInt, numDes;
  static JQNumber resolveIntoIntegerWithString(const std::string& text);
};

// ---- feedback ----

class JQAdviceController;
class JQAdviceWireframe;

class JQAdviceManger {
public:
  virtual ~JQAdviceManger() = default;
  void requestSubmitFeedbackResultWithMobile(const std::string& mobile, const std::string& content,
                                             JQApiCallback completion);

private:
  JQApi api_;
};

// What the screen asks of its presenter.
class JQAdviceModuleInterface {
public:
  virtual ~JQAdviceModuleInterface() = default;
  virtual void submitUserAdviceWithcMobile(const std::string& mobile, const std::string& content) = 0;
};

// What the presenter asks of its interactor, and what the interactor tells back.
class JQAdvieceInteractorInput {
public:
  virtual ~JQAdvieceInteractorInput() = default;
  virtual void requestSubmitFeedbackWithMobile(const std::string& mobile, const std::string& content) = 0;
};
class JQAdvieceInteractorOutput {
public:
  virtual ~JQAdvieceInteractorOutput() = default;
  virtual void receiveAdviceSuccessFeedback() = 0;
  virtual void receiveAdviceFailFeedbackWithMessage(const std::string& message) = 0;
  // No answer came: the feedback may or may not have arrived; until: the moment after
  // which it can no longer.
  virtual void receiveAdviceUnknownFeedback(kit::TimePoint until) = 0;
};

// What the feedback screen says when no answer came: the screen and the text stay, and
// the person may send it again (feedback twice does no harm; none would lose it). "%s":
// the time until which the one sent may still arrive.
inline constexpr const char* kJQFeedbackUnknownText = "网络连接不稳定，反馈可能未送达，%s前仍可能送达，可稍后再次提交";

class JQAdviceInteractor final : public JQAdvieceInteractorInput {
public:
  void requestSubmitFeedbackWithMobile(const std::string& mobile, const std::string& content) override;
  std::unique_ptr<JQAdviceManger> manager = std::make_unique<JQAdviceManger>();
  std::weak_ptr<JQAdvieceInteractorOutput> output;
};

// Lives as long as the profile's wireframe, so `isBack` and the last alert carry over
// from one opening of the screen to the next.
class JQAdvicePresenter final : public JQAdviceModuleInterface,
                                public JQAdvieceInteractorOutput,
                                public std::enable_shared_from_this<JQAdvicePresenter> {
public:
  std::weak_ptr<JQAdviceWireframe> adviceWireframe;
  std::shared_ptr<JQAdvieceInteractorInput> interactor;
  // Leave the screen once the next alert is confirmed: set by a sent feedback, cleared
  // by an empty submission.
  bool isBack = false;

  void submitUserAdviceWithcMobile(const std::string& mobile, const std::string& content) override;
  void receiveAdviceSuccessFeedback() override;
  void receiveAdviceFailFeedbackWithMessage(const std::string& message) override;
  void receiveAdviceUnknownFeedback(kit::TimePoint until) override;
  const std::shared_ptr<kit::Alert>& alertView() const { return alertView_; }

private:
  void alertWithMessage(const std::string& message);
  std::shared_ptr<kit::Alert> alertView_;
};

// A presenter wired to its interactor and manager.
std::shared_ptr<JQAdvicePresenter> makeJQAdvicePresenter();

class JQAdviceController final : public JQMyViewController {
public:
  explicit JQAdviceController(const nlohmann::json& = {}) { setTitle("意见反馈"); }
  std::shared_ptr<JQAdviceModuleInterface> eventHandler;
  const std::shared_ptr<kit::TextView>& content() const { return content_; }
  const std::shared_ptr<kit::TextField>& phoneNum() const { return phone_; }
  const std::shared_ptr<kit::Button>& submitBtn() const { return submit_; }
  void submitUserAdvice();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::TextView> content_;
  std::shared_ptr<kit::TextField> phone_;
  std::shared_ptr<kit::Button> submit_;
};

class JQAdviceWireframe final : public std::enable_shared_from_this<JQAdviceWireframe> {
public:
  void presentAdviceInterfaceFormViewController(kit::Screen& from);
  void popAdviceController();
  std::shared_ptr<JQAdvicePresenter> presenter;
  std::shared_ptr<JQAdviceController> adviceVc;
};

// ---- user detail ----

// What the user detail says when an avatar's answer was lost and the profile could not
// be read either.
inline constexpr const char* kJQAvatarUnknownText = "头像设置结果未知，请稍后查看";
// ... and when the profile still names the picture before: the upload may still arrive
// and set it, so it is not known, never told as failed.
// ("%s": the time until which the upload may still arrive.)
inline constexpr const char* kJQAvatarNotYetText = "头像设置结果未知，暂未生效，%s前仍可能生效";
// ... and once it can no longer arrive and the profile still names the picture before.
inline constexpr const char* kJQAvatarNotTakenText = "上次头像设置未生效，可重新设置";
// ... and when another picture is chosen meanwhile ("%s": the time after which the
// earlier upload can no longer arrive).
inline constexpr const char* kJQAvatarEarlierStillArrivingText = "上次头像设置结果未知，可能仍会生效，本次未提交；%s后可再次设置";

// The avatar upload, and the profile request the assets use as well.
class JQUserDetailManager {
public:
  virtual ~JQUserDetailManager() = default;
  // POST /avatar with {"avatarData": text}; a lost answer is the caller's to tell.
  void uploadAvatarWithBase64Data(const std::string& base64, JQApiCallback completion);
  // GET /user/profile; the answer unchanged.
  void findLatestUserProfileWithCompletion(JQApiCallback completion);

private:
  JQApi api_;
};

// What the screen asks of its presenter.
class JQUserDetailModuleInterface {
public:
  virtual ~JQUserDetailModuleInterface() = default;
  virtual void modifyUserAvatarWithBase64String(const std::string& base64) = 0;
  // The screen appears: while an upload whose answer was lost may still arrive, the
  // avatar the partner holds is asked for again and shown.
  virtual void showAvatarAsHeld() = 0;
};

// What the presenter asks of its interactor, and what the interactor tells back.
class JQUserDetailInteractorInput {
public:
  virtual ~JQUserDetailInteractorInput() = default;
  virtual void updloadAvatarWithBase64String(const std::string& base64) = 0;
  virtual void findAvatarAsHeld() = 0;
};
class JQUserDetailInteractorOutput {
public:
  virtual ~JQUserDetailInteractorOutput() = default;
  virtual void avatarUploadedWithUrl(const std::string& url) = 0;
  virtual void avatarUploadFailedWithCode(const std::string& code, const std::string& message) = 0;
  // The profile has been asked again (and stored when it came) after a lost answer, or
  // while one may still arrive: the avatar it holds is the one to show; notice: what to
  // tell of the upload (nothing once the new picture has landed).
  virtual void avatarHeldFoundWithNotice(const std::string& notice) = 0;
};

// What the presenter asks of the screen.
class JQUserDetailInterface {
public:
  virtual ~JQUserDetailInterface() = default;
  virtual void updateUIWhenUserAvatarModifyFailedWithMessage(const std::string& message) = 0;
  // The avatar the stored profile names (an upload whose answer was lost: the profile,
  // asked again, says which picture is the avatar now).
  virtual void updateUIWithStoredAvatar() = 0;
};

class JQUserDetailInteractor final : public JQInteractor<JQUserDetailInteractorOutput, JQUserDetailManager>,
                                     public JQUserDetailInteractorInput {
public:
  // Each completion holds this interactor and its output until it has run, so an
  // upload's outcome is stored and told also after the screen has gone. While an earlier
  // upload's outcome is not known and it may still arrive, the profile is asked first:
  // the new picture goes once the earlier has landed; otherwise it is not sent (the
  // earlier one, arriving late, would replace it) and the person is told until when.
  void updloadAvatarWithBase64String(const std::string& base64) override;
  void findAvatarAsHeld() override;

private:
  // What the profile says of the upload kept as not known (the profile is stored first).
  enum class AvatarKept {
    Landed,          // none is kept, or the profile shows another picture: it is settled
    NotRead,         // the profile did not come: still not known
    MayStillArrive,  // not shown, and it may still arrive: still not known
    NotTaken,        // not shown, and it can no longer arrive: it was not carried out
  };
  AvatarKept settleKeptAvatar(const std::optional<nlohmann::json>& user);
  void watchKeptAvatar();
  void upload(const std::string& base64);
  std::shared_ptr<kit::Timer> keptWatch_;
};

class JQUserDetailWireframe;

class JQUserDetailPresenter final : public JQPresenter<JQUserDetailInterface, JQUserDetailInteractorInput>,
                                    public JQUserDetailModuleInterface,
                                    public JQUserDetailInteractorOutput {
public:
  void modifyUserAvatarWithBase64String(const std::string& base64) override;
  void showAvatarAsHeld() override;
  void avatarUploadedWithUrl(const std::string& url) override;
  void avatarUploadFailedWithCode(const std::string& code, const std::string& message) override;
  void avatarHeldFoundWithNotice(const std::string& notice) override;
  // Nothing sets it: the screen leads nowhere.
  std::weak_ptr<JQUserDetailWireframe> wireframe;
};

class JQUserDetailController final : public JQMyViewController,
                                     public JQEventHandling<JQUserDetailModuleInterface>,
                                     public JQUserDetailInterface {
public:
  explicit JQUserDetailController(const nlohmann::json& = {}) { setTitle("个人资料"); }
  const std::shared_ptr<kit::Label>& nickName() const { return nickName_; }
  const std::shared_ptr<kit::Label>& moblie() const { return mobile_; }
  const std::shared_ptr<kit::Label>& realName() const { return realName_; }
  const std::shared_ptr<kit::Label>& idCard() const { return idCard_; }
  const std::shared_ptr<kit::ImageView>& avatarImage() const { return avatar_; }
  const std::shared_ptr<kit::ActionSheet>& userSheet() const { return sheet_; }

  void setUserIcon();
  // The picker's picture: shown at once, then handed on as JPEG in Base64 lines. Refused,
  // it stays shown; unanswered, the profile is asked again and its avatar
  // shown, told not known while it is not the new one; while the upload may still arrive,
  // the user detail (this one or a later one) asks the profile again each time it
  // appears, so a late upload shows once it has landed.
  void pictureChosen(const kit::Image& image);
  // A refused upload: the new picture stays shown (the message has been told by the
  // module's toast).
  void updateUIWhenUserAvatarModifyFailedWithMessage(const std::string& message) override;
  void updateUIWithStoredAvatar() override;

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void pick(bool camera);
  std::shared_ptr<kit::Label> nickName_, mobile_, realName_, idCard_;
  std::shared_ptr<kit::ImageView> avatar_;
  std::shared_ptr<kit::ActionSheet> sheet_;
};

// Builds a new detail module each time it shows the screen; `presenter` is set by the
// account entry and not used for it.
class JQUserDetailWireframe final {
public:
  void presentUserDetailViewFromViewController(kit::Screen& from);
  std::shared_ptr<JQUserDetailPresenter> presenter;
};

// ---- assets ----

class JQUserAssetManager final : public JQUserDetailManager {};

class JQUserAssetModuleInterface {
public:
  virtual ~JQUserAssetModuleInterface() = default;
  virtual void updateUserBalanceDetail() = 0;
  virtual void showChargeView() = 0;
  virtual void showWithdrawView() = 0;
};

class JQUserAssetInteractorInput {
public:
  virtual ~JQUserAssetInteractorInput() = default;
  virtual void findUserProfile() = 0;
};
class JQUserAssetInteractorOutput {
public:
  virtual ~JQUserAssetInteractorOutput() = default;
  // mark: the immediate report of a refresh (the request is still under way).
  virtual void userProfileFoundWithMark(bool mark) = 0;
  virtual void userProfileFindFailedWithErrorCode(const std::string& code, const std::string& message) = 0;
};

class JQUserAssetInterface {
public:
  virtual ~JQUserAssetInterface() = default;
  virtual void showTotalAssetsWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showAvailableBlanceWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showFrozenBlanceWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showJQBYestodayProfitWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showJQBWeekProfitWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showJQAccountLatedProfieWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void showStockProfitOnBoardWithAmountInt(const std::string& numInt, const std::string& des) = 0;
  virtual void updateUIWhenUserBalanceDetailUpdate() = 0;
  virtual void updateUIWhenUserBalanceDetailUpdateFailedWithMessage(const std::string& message) = 0;
};

class JQUserAssetInteractor final : public JQInteractor<JQUserAssetInteractorOutput, JQUserAssetManager>,
                                    public JQUserAssetInteractorInput {
public:
  // Reports the stored figures at once, then asks the profile; its answer is stored
  // (with the token it carries) also after the screen has gone.
  void findUserProfile() override;
};

class JQUserAssetWirefame;

class JQUserAssetPresenter final : public JQPresenter<JQUserAssetInterface, JQUserAssetInteractorInput>,
                                   public JQUserAssetModuleInterface,
                                   public JQUserAssetInteractorOutput {
public:
  void updateUserBalanceDetail() override;
  void showChargeView() override;
  void showWithdrawView() override;
  void userProfileFoundWithMark(bool mark) override;
  void userProfileFindFailedWithErrorCode(const std::string& code, const std::string& message) override;
  std::weak_ptr<JQUserAssetWirefame> assetWireframe;
};

class JQUserAssetController final : public JQMyViewController,
                                    public JQEventHandling<JQUserAssetModuleInterface>,
                                    public JQUserAssetInterface {
public:
  explicit JQUserAssetController(const nlohmann::json& = {}) { setTitle("我的资产"); }
  // The seven figures in order: total, available, frozen, yesterday's, seven-day and
  // accumulated income, stock profit; each an integer and a decimal label.
  const std::array<std::pair<std::shared_ptr<kit::Label>, std::shared_ptr<kit::Label>>, 7>& figures() const {
    return figures_;
  }
  void updateUserBalanceDetail();
  void clickCharge();
  void clickWithdraw();

  void showTotalAssetsWithAmountInt(const std::string& numInt, const std::string& des) override { show(0, numInt, des); }
  void showAvailableBlanceWithAmountInt(const std::string& numInt, const std::string& des) override {
    show(1, numInt, des);
  }
  void showFrozenBlanceWithAmountInt(const std::string& numInt, const std::string& des) override { show(2, numInt, des); }
  void showJQBYestodayProfitWithAmountInt(const std::string& numInt, const std::string& des) override {
    show(3, numInt, des);
  }
  void showJQBWeekProfitWithAmountInt(const std::string& numInt, const std::string& des) override { show(4, numInt, des); }
  void showJQAccountLatedProfieWithAmountInt(const std::string& numInt, const std::string& des) override {
    show(5, numInt, des);
  }
  void showStockProfitOnBoardWithAmountInt(const std::string& numInt, const std::string& des) override {
    show(6, numInt, des);
  }
  // Ends the pull-down's spinning.
  void updateUIWhenUserBalanceDetailUpdate() override;
  // The figures stay as they were; the module's toast has told the message.
  void updateUIWhenUserBalanceDetailUpdateFailedWithMessage(const std::string&) override {}
  // The partner ended the login: the figures no longer hold and are cleared.
  void clearFigures();
  // Tells what a charge or a withdrawal came to after the person left its screen.
  JQLateNewsTeller* lateNews() const { return lateNews_.get(); }

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::unique_ptr<JQLateNewsTeller> lateNews_;
  void show(size_t figure, const std::string& numInt, const std::string& des);
  std::shared_ptr<kit::ScrollView> scroller_;
  std::array<std::pair<std::shared_ptr<kit::Label>, std::shared_ptr<kit::Label>>, 7> figures_;
  std::unique_ptr<JQSignedInWatch> signedIn_;
};

// Builds a new assets module each time it shows the screen; charge and withdrawal go
// through its own charge-withdraw entry, made on the first tap and kept.
class JQUserAssetWirefame final : public std::enable_shared_from_this<JQUserAssetWirefame> {
public:
  void presentUsrAssetViewFromViewController(kit::Screen& from);
  void presentCharge();
  void presentWithdraw();
  JQChargeWithdrwaDependences& dependences();
  std::shared_ptr<JQUserAssetController> assetVC;

private:
  std::shared_ptr<JQChargeWithdrwaDependences> dependences_;
};

// ---- profile ----

class JQUserProfileManager {
public:
  virtual ~JQUserProfileManager() = default;
  // GET /user/profile; the answer unchanged.
  void findLatestUserProfileWithCompletion(JQApiCallback completion);

private:
  JQApi api_;
};

// What the presenter asks of the profile screen.
class JQUserProfileInterface {
public:
  virtual ~JQUserProfileInterface() = default;
  virtual void updateUIForUserVo(const JQUserVO& vo) = 0;
};

// What the profile screen asks of its presenter: one operation per entry of the screen.
class JQUserProfileModuleInterface {
public:
  virtual ~JQUserProfileModuleInterface() = default;
  virtual void updateUserProfile() {}
  virtual void showUserDetail() {}
  virtual void showUserAccountDetail() {}
  virtual void showUserAmountRecords() {}
  virtual void showUserStockTradRecords() {}
  virtual void showUserObjectionDeclareRecordsr() {}
  virtual void showSupplyUserAdvice() {}
  virtual void showHTML5ViewWithUrlString(const std::string& url, const std::string& title) {
    (void)url;
    (void)title;
  }
  virtual void showChargeView() {}
  virtual void showWithdrawView() {}
  virtual void showMessageCenterInNavigationController(kit::NavigationStack& navigation) { (void)navigation; }
};

class JQUserProfileInteractorInput {
public:
  virtual ~JQUserProfileInteractorInput() = default;
  virtual void findeLatestUserProfile() {}
};
class JQUserProfileInteractorOutput {
public:
  virtual ~JQUserProfileInteractorOutput() = default;
  virtual void foundLatesUserProfileWithUser(const JQUser& user) { (void)user; }
};

class JQUserProfileInteractor final : public JQInteractor<JQUserProfileInteractorOutput, JQUserProfileManager>,
                                      public JQUserProfileInteractorInput {
public:
  // Reports the stored user at once, asks the profile, stores it without a token (so
  // nothing is posted that would refresh the screen again) and reports the user again.
  // The completion holds this interactor until it has run.
  void findeLatestUserProfile() override;
};

class JQUserProfileWireframe;

class JQUserProfilePresenter final : public JQPresenter<JQUserProfileInterface, JQUserProfileInteractorInput>,
                                     public JQUserProfileModuleInterface,
                                     public JQUserProfileInteractorOutput {
public:
  void updateUserProfile() override;
  void showUserDetail() override;
  void showUserAccountDetail() override;
  void showUserAmountRecords() override;
  void showUserStockTradRecords() override;
  void showUserObjectionDeclareRecordsr() override;
  void showSupplyUserAdvice() override;
  void showHTML5ViewWithUrlString(const std::string& url, const std::string& title) override;
  void showChargeView() override;
  void showWithdrawView() override;
  // A new message-centre wireframe each time.
  void showMessageCenterInNavigationController(kit::NavigationStack& navigation) override;
  // The screen shows the session's current user, whatever user is reported.
  void foundLatesUserProfileWithUser(const JQUser& user) override;
  static JQUserVO userVOFromSession();

  // The profile's modules live as long as its screen: the screen holds this presenter,
  // which holds the wireframe.
  std::shared_ptr<JQUserProfileWireframe> userProfileWireframe;
};

class JQUserProfileController final : public JQMyViewController,
                                      public JQEventHandling<JQUserProfileModuleInterface>,
                                      public JQUserProfileInterface {
public:
  explicit JQUserProfileController(const nlohmann::json& = {}) { setTitle("我的账户"); }
  ~JQUserProfileController() override;

  const std::shared_ptr<kit::ImageView>& avatarImage() const { return avatar_; }
  const std::shared_ptr<kit::Label>& userName() const { return userName_; }
  const std::shared_ptr<kit::Label>& userMobile() const { return userMobile_; }
  const std::shared_ptr<kit::Label>& totalAmount() const { return totalAmount_; }
  const std::shared_ptr<kit::Label>& availableAmount() const { return availableAmount_; }
  const std::shared_ptr<kit::ScrollView>& scroller() const { return scroller_; }
  const std::shared_ptr<kit::Button>& messageButton() const { return message_; }

  // The screen's entries, each passed to one presenter operation. The two money actions
  // lead crosswise: chargeMoney opens the withdrawal, withdrawMoney the charge.
  void showUserDetail();
  void showUserAccountDetail();
  void chargeMoney();
  void withdrawMoney();
  void checkAccountRecords();
  void stockTradeRecords();
  void objectionDeclareRecords();
  void feedbackOfAdvice();
  void helpCenter();
  void attentionToWeixin();
  void viewMessageAction();
  void updateUserProfile();

  void updateUIForUserVo(const JQUserVO& vo) override;
  // The partner ended the login: the member's name, number, figures and picture no
  // longer hold and are cleared.
  void clearUserFigures();
  // Tells what a charge or a withdrawal came to after the person left its screen.
  JQLateNewsTeller* lateNews() const { return lateNews_.get(); }

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::unique_ptr<JQLateNewsTeller> lateNews_;
  std::shared_ptr<kit::ImageView> avatar_;
  std::shared_ptr<kit::Label> userName_, userMobile_, totalAmount_, availableAmount_;
  std::shared_ptr<kit::ScrollView> scroller_;
  std::shared_ptr<kit::Button> message_;
  uint64_t observer_ = 0;
  std::unique_ptr<JQSignedInWatch> signedIn_;
};

// Keeps the account's root: makes the given screen the only one of the window's root
// navigation stack.
class JQUserRootWireframe final {
public:
  void showRootViewController(std::shared_ptr<kit::Screen> screen, kit::Window& window);
};

class JQUserProfileWireframe final : public std::enable_shared_from_this<JQUserProfileWireframe> {
public:
  JQUserProfileWireframe();
  ~JQUserProfileWireframe();
  void pushUserProfileViewFromViewController(kit::Screen& from);

  void presentUserDetailInterface();
  void presentUserAccontDetail();
  void presentCharge();
  void presentWithdraw();
  void presentUserAccountRecordsInterface();
  void presentStrockTraderRecordsInterface();
  void presentDeclareRecordsInterface();
  void presentAdviceInterface();
  void presentHTML5ViewWithUrl(const std::string& url, const std::string& title);

  // The screen holds this wireframe (through its presenter), so it is known weakly here.
  std::weak_ptr<JQUserProfileController> userProfileVc;
  std::shared_ptr<JQAdviceWireframe> adviceWireframe;
  std::shared_ptr<JQAccountHistoryWireframe> accountHistoryWireframe;
  std::shared_ptr<JQTradingRecordWireframe> tradingRecordWireframe;
  std::shared_ptr<JQDeclareRecordsWireframe> declareRecordsWireframe;
  std::shared_ptr<JQUserDetailWireframe> userDetailWireframe;
  std::shared_ptr<JQUserAssetWirefame> assetWireframe;
  std::shared_ptr<JQUserRootWireframe> rootWireframe;
  // The profile's charge-withdraw entry, made on the first charge or withdrawal.
  JQChargeWithdrwaDependences& dependences();

private:
  std::shared_ptr<JQChargeWithdrwaDependences> dependences_;
};

// Builds the account's modules and wires the profile wireframe to them.
class JQUserAccountDependencies final {
public:
  JQUserAccountDependencies();
  // Pushes the profile on the screen's stack; the modules live while it is there.
  void installUserAccountControlerFormView(kit::Screen& from);
  std::shared_ptr<JQUserProfileWireframe> userProfileWf;
};

}  // namespace stock
