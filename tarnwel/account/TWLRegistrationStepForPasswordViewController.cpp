#include "tarnwel/account/TWLRegistrationStepForPasswordViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLRegistrationCompletionViewController.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "kit/ui/Button.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"

namespace tarnwel {

TWLRegistrationStepForPasswordViewController::TWLRegistrationStepForPasswordViewController() {
  setModuleName("Registration");
  setTitleText("设置密码");
}

TWLRegistrationStepForPasswordViewController::~TWLRegistrationStepForPasswordViewController() = default;

void TWLRegistrationStepForPasswordViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  std::weak_ptr<TWLRegistrationStepForPasswordViewController> weak =
      weakAs<TWLRegistrationStepForPasswordViewController>();
  form_ = TWLPasswordForm::make("请输入账户密码", "再次输入密码");
  form_->onChange = [weak] {
    if (auto self = weak.lock()) self->changeRegistrationButtonBackground();
  };
  auto page = form_->placeStepPage(*view(), "完成注册", weakAs<kit::TextFieldDelegate>());
  loginView_ = page.panel;
  registrationButton_ = page.button;
  registrationButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->doRegister();
  };

  changeRegistrationButtonBackground();
  form_->userPasswordTextField()->becomeFirstResponder();
  form_->showEmptyMeter();
}

void TWLRegistrationStepForPasswordViewController::changeRegistrationButtonBackground() {
  account::colourMainButton(*registrationButton_, form_->isFilled());
}

bool TWLRegistrationStepForPasswordViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  doRegister();
  return true;
}

void TWLRegistrationStepForPasswordViewController::doRegister() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  if (!form_->checkAndExplain()) return;
  showWaitView("注册中");
  interface().userRegister({{"application", "UserRegister"},
                            {"userName", mobileNo_},
                            {"mobileNo", mobileNo_},
                            {"password", form_->password()},
                            {"certType", "01"},
                            {"mobileMac", mobileMac_},
                            {"token", "0001"},
                            {"phone", mobileNo_},
                            {"encodetype", "userpassword"},
                            {"referrerMobileNo", ""}});
}

void TWLRegistrationStepForPasswordViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  hideWaitView();
  account::logReply("UserRegister", reply);
  if (purpose != "UserRegister") return;
  if (reply.value("respCode") == "0000") {
    if (auto stack = navigationStack()) stack->push(std::make_shared<TWLRegistrationCompletionViewController>(), false);
    return;
  }
  // No answer, or a repeat refused as already seen: the service may have made the
  // account, so it is not said to have failed (registering again would only be refused
  // as a number already registered). The login tells: it opens as after a registration,
  // and the alert says what to do.
  if (twlReplyLost(reply)) {
    account::showAlert("提示", account::kRegistrationUnknownText);
    signOutAndOpenLogin(navigationStack(), kTWLLoginPageRegistered);
    return;
  }
  account::showAlert("提示", "注册失败！" + respDesc());
}

}  // namespace tarnwel
