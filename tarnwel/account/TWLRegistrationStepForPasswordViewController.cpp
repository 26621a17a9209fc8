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
  // An earlier registration of this number whose answer was lost may still be carried
  // out: nothing goes until it can no longer arrive, and the person is told until when.
  // Kept under the number: nobody is signed in here.
  if (std::optional<TWLKeptWrite> earlier = TWLKeptWrites::stillOpen(account::kRegistrationWrites, mobileNo_, mobileNo_)) {
    twlTellOpenWriteHeld(*earlier);
    return;
  }
  showWaitView("注册中");
  sentWrite_ = TWLKeptWrites::sending(account::kRegistrationWrites, mobileNo_, "register", {}, mobileNo_);
  const bool sent = interface().userRegister({{"application", "UserRegister"},
                            {"userName", mobileNo_},
                            {"mobileNo", mobileNo_},
                            {"password", form_->password()},
                            {"certType", "01"},
                            {"mobileMac", mobileMac_},
                            {"token", "0001"},
                            {"phone", mobileNo_},
                            {"encodetype", "userpassword"},
                            {"referrerMobileNo", ""}});
  // Not sent: nothing was made.
  if (!sent) TWLKeptWrites::settled(account::kRegistrationWrites, mobileNo_, mobileNo_);
}

void TWLRegistrationStepForPasswordViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                      const std::string& purpose) {
  hideWaitView();
  account::logReply("UserRegister", reply);
  if (purpose != "UserRegister") return;
  // Read (made or refused): final. Lost: kept as not known while it may still arrive.
  if (!twlReplyLost(reply)) TWLKeptWrites::settled(account::kRegistrationWrites, mobileNo_, mobileNo_);
  if (reply.value("respCode") == "0000") {
    if (auto stack = navigationStack()) stack->push(std::make_shared<TWLRegistrationCompletionViewController>(), false);
    return;
  }
  // No answer, or a repeat refused as already seen: the service may have made the
  // account, so it is not said to have failed (registering again would only be refused
  // as a number already registered). The login tells: it opens as after a registration,
  // and the alert says what to do.
  if (twlReplyLost(reply)) {
    account::showAlert("提示", TWLKeptWrites::untilText(account::kRegistrationUnknownText, sentWrite_));
    signOutAndOpenLogin(navigationStack(), kTWLLoginPageRegistered);
    return;
  }
  account::showAlert("提示", "注册失败！" + respDesc());
}

}  // namespace tarnwel
