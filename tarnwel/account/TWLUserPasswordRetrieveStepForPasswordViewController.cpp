#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/account/TWLPasswordForm.h"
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
  ServiceContext::current().log("realName:" + realName_);
  showWaitView();
  submitted_ = interface().retrievePassword({{"application", "RetrievePassword"},
                                {"realName", realName_},
                                {"newPassword", form_->password()},
                                {"mobileNo", mobileNo_},
                                {"phone", mobileNo_},
                                {"mobileMac", mobileMac_},
                                {"certType", "01"},
                                {"certPid", certPid_},
                                {"encodetype", "userpassword"}});
}

void TWLUserPasswordRetrieveStepForPasswordViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                             const std::string& purpose) {
  hideWaitView();
  account::logReply("RetrievePassword", reply);
  if (purpose != "RetrievePassword") return;
  // A repeat refused as already seen is no answer to this change either.
  const bool answered = !twlReplyLost(reply);
  if (answered && reply.value("respCode") != "0000") {
    submitted_ = false;
    account::showAlert("提示", "密码设置失败！" + respDesc());
    return;
  }
  if (!answered) {
    // No answer: the password may have been set, so it is told as not known, not as
    // failed. The screen stays with its fields and nobody is signed out, as for a
    // refusal. It is not sent again from here: a repeat of a reset that was made would
    // be refused (its code is used up) and told as failed.
    account::showAlert("提示", account::kPasswordResetUnknownText);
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
