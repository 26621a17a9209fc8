#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLPasswordWrites.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/ServiceContext.h"
#include "kit/ui/Button.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLUserPasswordRetrieveStepForPasswordViewController::TWLUserPasswordRetrieveStepForPasswordViewController() {
  setModuleName("Registration");
  setTitleText("设置密码");
}

TWLUserPasswordRetrieveStepForPasswordViewController::~TWLUserPasswordRetrieveStepForPasswordViewController() =
    default;

void TWLUserPasswordRetrieveStepForPasswordViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  showMainView();
}

void TWLUserPasswordRetrieveStepForPasswordViewController::showMainView() {
  std::weak_ptr<TWLUserPasswordRetrieveStepForPasswordViewController> weak =
      weakAs<TWLUserPasswordRetrieveStepForPasswordViewController>();
  form_ = TWLPasswordForm::make("请输入账户密码", "再次输入密码");
  form_->onChange = [weak] {
    if (auto self = weak.lock()) self->changeRetrievePasswordButtonBackground();
  };
  // Until the password is first edited the meter shows its three colours.
  auto page = form_->placeStepPage(*view(), "保存密码", weakAs<kit::TextFieldDelegate>());
  loginView_ = page.panel;
  retrievePasswordButton_ = page.button;
  retrievePasswordButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->updatePassword();
  };

  changeRetrievePasswordButtonBackground();
  form_->userPasswordTextField()->becomeFirstResponder();
}

void TWLUserPasswordRetrieveStepForPasswordViewController::changeRetrievePasswordButtonBackground() {
  account::colourMainButton(*retrievePasswordButton_, form_->isFilled());
}

bool TWLUserPasswordRetrieveStepForPasswordViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  updatePassword();
  return true;
}

void TWLUserPasswordRetrieveStepForPasswordViewController::updatePassword() {
  if (submitted_) return;
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (!form_->checkAndExplain()) return;
  // An earlier reset (or change) of this number's password whose answer was lost may
  // still be carried out: nothing goes until it can no longer arrive, and the person is
  // told until when. Kept under the number: nobody is signed in here.
  if (std::optional<TWLKeptWrite> earlier = TWLKeptWrites::stillOpen(account::kPasswordWrites, "password", mobileNo_)) {
    twlTellOpenWriteHeld(*earlier);
    return;
  }
  ServiceContext::current().log("realName:" + realName_);
  showWaitView();
  sentWrite_ = TWLKeptWrites::sending(account::kPasswordWrites, "password", "reset",
                                      account::passwordWriteDetail({}, form_->password()), mobileNo_);
  submitted_ = interface().retrievePassword({{"application", "RetrievePassword"},
                                {"realName", realName_},
                                {"newPassword", form_->password()},
                                {"mobileNo", mobileNo_},
                                {"phone", mobileNo_},
                                {"mobileMac", mobileMac_},
                                {"certType", "01"},
                                {"certPid", certPid_},
                                {"encodetype", "userpassword"}});
  // Not sent: nothing changed.
  if (!submitted_) TWLKeptWrites::settled(account::kPasswordWrites, "password", mobileNo_);
}

void TWLUserPasswordRetrieveStepForPasswordViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                             const std::string& purpose) {
  hideWaitView();
  account::logReply("RetrievePassword", reply);
  if (purpose != "RetrievePassword") return;
  // A repeat refused as already seen is no answer to this change either.
  const bool answered = !twlReplyLost(reply);
  // Read (made or refused): final. Lost: kept as not known while it may still arrive.
  if (answered) TWLKeptWrites::settled(account::kPasswordWrites, "password", mobileNo_);
  if (answered && reply.value("respCode") != "0000") {
    submitted_ = false;
    account::showAlert("提示", "密码设置失败！" + respDesc());
    return;
  }
  if (!answered) {
    // No answer: the password may have been set, so it is told as not known, not as
    // failed. The screen stays with its fields and nobody is signed out, as for a
    // refusal. It is not sent again blind: while it may still arrive, 保存密码 tells so
    // and sends nothing (a repeat of a reset that was made would be refused, its code
    // used up, and told as failed).
    submitted_ = false;
    account::showAlert("提示", TWLKeptWrites::untilText(account::kPasswordResetUnknownText, sentWrite_));
    return;
  }
  account::showToast("密码设置成功！");
  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  // The stack, not this screen, is held: the return happens even if the user has
  // gone back in the meantime.
  std::weak_ptr<kit::NavigationStack> stack = navigationStack();
  kit::after(kit::seconds(1.0), [stack] {
    if (auto s = stack.lock()) s->popToRoot(true);
  });
}

}  // namespace tarnwel
