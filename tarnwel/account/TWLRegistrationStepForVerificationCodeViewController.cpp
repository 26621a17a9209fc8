/*
 * Collects the SMS code typed for mobileNo_ and carries number and code on to the password step.
 * viewDidLoad builds the field, the resend label and the button, and ends by starting the
 * countdown that refetchVerificationCode consults before it sends another request. doRegister does
 * not ask the service about the code; it needs just a connection and some text in the field.
 * Replies to a resend come to twlNetworkResponse, which shows their text and leaves the person on
 * this screen.
 */
#include "tarnwel/account/TWLRegistrationStepForVerificationCodeViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/account/TWLRegistrationStepForPasswordViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"

namespace tarnwel {

TWLRegistrationStepForVerificationCodeViewController::TWLRegistrationStepForVerificationCodeViewController() {
  setModuleName("Registration");
  setTitleText("输入验证码");
}

TWLRegistrationStepForVerificationCodeViewController::~TWLRegistrationStepForVerificationCodeViewController() =
    default;

// Gives 0 before the view has loaded, because countdown_ is made at the end of viewDidLoad.
uint32_t TWLRegistrationStepForVerificationCodeViewController::secondsCountDown() const {
  return countdown_ ? countdown_->secondsCountDown() : 0;
}

void TWLRegistrationStepForVerificationCodeViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  // The gap above the hint and again between hint and button. With 11 the hint spans 160 to 185
  // and the button starts at 196; with 21 they are at 170 to 195 and at 216.
  const double d = TWLCommon::screenIsIphone4() ? 11 : 21;
  auto root = view();
  // The handlers below are stored in views this screen owns; a strong pointer in them would keep
  // the screen alive.
  std::weak_ptr<TWLRegistrationStepForVerificationCodeViewController> weak =
      weakAs<TWLRegistrationStepForVerificationCodeViewController>();

  root->addSubview(account::makeLine({0, 99, w, 1}));
  mobileMacTextField_ = account::makeInputField({0, 100, 159, 48}, "请输入短信验证码", 8);
  mobileMacTextField_->setBackgroundColor(kit::Color::white());
  mobileMacTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeRegistrationButtonBackground();
  };
  root->addSubview(mobileMacTextField_);
  root->addSubview(account::makeLine({159, 100, 1, 48}));

  refetchVerificationCodeLabel_ = kit::Label::make({160, 100, w - 158, 48}, "     重新发送");
  refetchVerificationCodeLabel_->setTextColor(account::kGrey);
  refetchVerificationCodeLabel_->setBackgroundColor(kit::Color::white());
  refetchVerificationCodeLabel_->setUserInteractionEnabled(true);
  refetchVerificationCodeLabel_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->refetchVerificationCode();
  }));
  root->addSubview(refetchVerificationCodeLabel_);
  root->addSubview(account::makeLine({0, 148, w, 1}));

  auto hint = kit::Label::make({(w - 291) / 2, 149 + d, 280, 25}, kSentHint);
  hint->setTextColor(account::kGrey);
  hint->setBackgroundColor(kit::Color::clear());
  hint->setTextAlignment(kit::TextAlignment::Left);
  hint->setFont(kit::Font::named("ArialMT", 15));
  hint->setTag(3);
  hint->setUserInteractionEnabled(true);
  root->addSubview(hint);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, hint->frame().maxY() + d};
  button->setFrame(frame);
  button->setTitle("下一步", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->doRegister();
  };
  registrationButton_ = button;
  root->addSubview(registrationButton_);

  // Needs both the field and the button, so it comes after they are made; it gives the button its
  // colour for an empty field.
  changeRegistrationButtonBackground();
  mobileMacTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  mobileMacTextField_->becomeFirstResponder();
  // The first step has just sent the code.
  countdown_ = TWLVerificationCodeCountdown::make(refetchVerificationCodeLabel_);
  countdown_->startVerificationCodeTimer();
}

void TWLRegistrationStepForVerificationCodeViewController::changeRegistrationButtonBackground() {
  account::colourMainButton(*registrationButton_, !mobileMacTextField_->text().empty());
}

void TWLRegistrationStepForVerificationCodeViewController::refetchVerificationCode() {
  if (countdown_->isCounting()) return;
  mobileMacTextField_->resignFirstResponder();
  // The countdown starts before the request and runs whatever the service answers.
  countdown_->startVerificationCodeTimer();
  showWaitView("发送中");
  interface().fetchMobileMac({{"application", "GetMobileMac"},
                              {"mobileNo", mobileNo_},
                              {"appType", "UserRegister"},
                              {"token", "0002"},
                              {"phone", mobileNo_}});
}

void TWLRegistrationStepForVerificationCodeViewController::doRegister() {
  // Checked before the code, so a tap without a connection reports that even when the field is
  // empty; an empty field with a connection is passed over in silence.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  const std::string& code = mobileMacTextField_->text();
  if (code.empty()) return;
  auto next = std::make_shared<TWLRegistrationStepForPasswordViewController>();
  next->setMobileNo(mobileNo_);
  // The setter takes its string by value, so the next screen has its own copy and later edits here
  // do not reach it.
  next->setMobileMac(code);
  if (auto stack = navigationStack()) stack->push(next, false);
}

void TWLRegistrationStepForVerificationCodeViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                              const std::string& purpose) {
  // Before the purpose test, so whatever reply comes in takes down the wait view.
  hideWaitView();
  account::logReply("GetMobileMac", reply);
  if (purpose != "GetMobileMac") return;
  account::showToast(account::codeReplyText(reply, mobileNo_));
}

}  // namespace tarnwel
