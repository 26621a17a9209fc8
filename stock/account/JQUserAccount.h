#pragma once
// The account area of the stock module: the entry the account button of the tab screens
// creates, the profile screen that leads everywhere else, the user detail with its masked
// numbers and the avatar, the assets split into whole and decimal parts, and feedback.
//
// The profile, user detail and assets screens each send one request and show one record,
// so each screen does its own presenting and asking (the request, the stored user and the
// reload on "JQUser.USER_UPDATED") rather than handing them through a presenter,
// interactor and manager that would only pass them along; feedback keeps those roles,
// since its presenter outlives the screen.
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQUser.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQModule.h"
#include "stock/screen/JQMyViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>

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
  // No answer came: the feedback may or may not have arrived.
  virtual void receiveAdviceUnknownFeedback() = 0;
};

// What the feedback screen says when no answer came: the screen and the text stay, and
// the person may send it again (feedback twice does no harm; none would lose it).
inline constexpr const char* kJQFeedbackUnknownText = "网络连接不稳定，反馈可能未送达，可稍后再次提交";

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
  void receiveAdviceUnknownFeedback() override;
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

// ---- user detail and assets ----

// What the user detail says when an avatar's answer was lost and the profile could not
// be read either.
inline constexpr const char* kJQAvatarUnknownText = "头像设置结果未知，请稍后查看";
// ... and when the profile still names the picture before: the upload may still arrive
// and set it, so it is not known, never told as failed.
inline constexpr const char* kJQAvatarNotYetText = "头像设置结果未知，暂未生效，请稍后查看";

class JQUserDetailController final : public JQMyViewController {
public:
  explicit JQUserDetailController(const nlohmann::json& = {}) { setTitle("个人资料"); }
  const std::shared_ptr<kit::Label>& nickName() const { return nickName_; }
  const std::shared_ptr<kit::Label>& moblie() const { return mobile_; }
  const std::shared_ptr<kit::Label>& realName() const { return realName_; }
  const std::shared_ptr<kit::Label>& idCard() const { return idCard_; }
  const std::shared_ptr<kit::ImageView>& avatarImage() const { return avatar_; }
  const std::shared_ptr<kit::ActionSheet>& userSheet() const { return sheet_; }

  void setUserIcon();
  // The picker's picture: shown at once, then sent as JPEG in Base64 lines. Refused, the
  // stored avatar comes back; unanswered, the profile is asked again and its avatar shown,
  // told not known while it is not the new one; while the upload may still arrive, the
  // user detail (this one or a later one) asks the profile again each time it appears,
  // so a late upload shows once it has landed.
  void pictureChosen(const kit::Image& image);
  void updateUIWhenUserAvatarModifyFailedWithMessage(const std::string& message);

protected:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

private:
  void pick(bool camera);
  // Asks the profile again and shows the avatar the partner holds.
  void showAvatarAsHeld();
  std::shared_ptr<kit::Label> nickName_, mobile_, realName_, idCard_;
  std::shared_ptr<kit::ImageView> avatar_;
  std::shared_ptr<kit::ActionSheet> sheet_;
  JQApi api_;
};

class JQUserAssetController final : public JQMyViewController {
public:
  explicit JQUserAssetController(const nlohmann::json& = {}) { setTitle("我的资产"); }
  std::function<void()> onCharge, onWithdraw;
  // The seven figures in order: total, available, frozen, yesterday's, seven-day and
  // accumulated income, stock profit; each an integer and a decimal label.
  const std::array<std::pair<std::shared_ptr<kit::Label>, std::shared_ptr<kit::Label>>, 7>& figures() const {
    return figures_;
  }
  void updateUserBalanceDetail();

protected:
  void viewDidLoad() override;

private:
  void showFigures();
  std::shared_ptr<kit::ScrollView> scroller_;
  std::array<std::pair<std::shared_ptr<kit::Label>, std::shared_ptr<kit::Label>>, 7> figures_;
  JQApi api_;
};

// ---- profile ----

class JQUserProfileWireframe;

class JQUserProfileController final : public JQMyViewController {
public:
  explicit JQUserProfileController(const nlohmann::json& = {}) { setTitle("我的账户"); }
  ~JQUserProfileController() override;
  // The profile's modules live as long as its screen.
  std::shared_ptr<JQUserProfileWireframe> wireframe;

  const std::shared_ptr<kit::ImageView>& avatarImage() const { return avatar_; }
  const std::shared_ptr<kit::Label>& userName() const { return userName_; }
  const std::shared_ptr<kit::Label>& userMobile() const { return userMobile_; }
  const std::shared_ptr<kit::Label>& totalAmount() const { return totalAmount_; }
  const std::shared_ptr<kit::Label>& availableAmount() const { return availableAmount_; }
  const std::shared_ptr<kit::ScrollView>& scroller() const { return scroller_; }
  const std::shared_ptr<kit::Button>& messageButton() const { return message_; }

  void updateUIForUserVo(const JQUserVO& vo);
  void updateUserProfile();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::ImageView> avatar_;
  std::shared_ptr<kit::Label> userName_, userMobile_, totalAmount_, availableAmount_;
  std::shared_ptr<kit::ScrollView> scroller_;
  std::shared_ptr<kit::Button> message_;
  JQApi api_;
  uint64_t observer_ = 0;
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
  void presentMessageCenter();

  std::weak_ptr<JQUserProfileController> userProfileVc;
  std::shared_ptr<JQAdviceWireframe> adviceWireframe;
  std::shared_ptr<JQAccountHistoryWireframe> accountHistoryWireframe;
  std::shared_ptr<JQTradingRecordWireframe> tradingRecordWireframe;
  std::shared_ptr<JQDeclareRecordsWireframe> declareRecordsWireframe;
  JQChargeWithdrwaDependences& dependences();

private:
  std::shared_ptr<JQChargeWithdrwaDependences> dependences_;
  // The assets screen's own entry, separate from the profile's.
  std::shared_ptr<JQChargeWithdrwaDependences> assetDependences_;
};

class JQUserAccountDependencies final {
public:
  JQUserAccountDependencies();
  // Pushes the profile on the screen's stack; the modules live while it is there.
  void installUserAccountControlerFormView(kit::Screen& from);
  std::shared_ptr<JQUserProfileWireframe> userProfileWf;
};

}  // namespace stock
