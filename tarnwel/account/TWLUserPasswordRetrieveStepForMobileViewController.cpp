/*
 * Collects a mobile number, a name, an identity card number and an SMS code, and hands them to the
 * screen that sets the new password. viewDidLoad builds the controls, and from then on edits and
 * taps drive everything: each edit recomputes one completeness flag, which the next-step button's
 * handler consults. Asking for a code and moving on are separate paths that share only the fields,
 * so this screen itself never checks the code, only that something was typed. Nothing typed is
 * sent from here except the number, when a code is requested.
 */
#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLUserPasswordRetrieveStepForMobileViewController::TWLUserPasswordRetrieveStepForMobileViewController() {
  setModuleName("Registration");
  setTitleText("找回密码");
}

TWLUserPasswordRetrieveStepForMobileViewController::~TWLUserPasswordRetrieveStepForMobileViewController() = default;

uint32_t TWLUserPasswordRetrieveStepForMobileViewController::secondsCountDown() const {
  // countdown_ is made in showViews, so before the view has loaded this answers 0 instead of
  // dereferencing null.
  return countdown_ ? countdown_->secondsCountDown() : 0;
}

void TWLUserPasswordRetrieveStepForMobileViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  showViews();
}

void TWLUserPasswordRetrieveStepForMobileViewController::showViews() {
  const double w = screenWidth();
  // The handlers below are stored in controls this screen owns. A strong pointer in them would
  // form a cycle and keep the screen alive after it is popped, so each handler locks the weak one
  // and does nothing once the screen is gone.
  std::weak_ptr<TWLUserPasswordRetrieveStepForMobileViewController> weak =
      weakAs<TWLUserPasswordRetrieveStepForMobileViewController>();
  auto changed = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeSaveButtonBackground();
  };

  // The rows are placed by hand and must add up to this height: the last field starts at 181 and
  // is 48 high, so it ends at 229, and the closing line of 1 brings the panel to 230. A taller row
  // means moving every row below it and this height too.
  loginView_ = kit::View::make({0, 99, w, 230});
  loginView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(loginView_);
  auto& panel = *loginView_;

  panel.addSubview(account::makeLine({0, 0, w, 1}));
  mobileNoTextField_ = account::makeInputField({25, 1, w - 25, 45}, "请输入手机号", 5);
  mobileNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  panel.addSubview(mobileNoTextField_);
  panel.addSubview(account::makeLine({0, 46, w, 1}));
  panel.addSubview(account::makeBand({0, 47, w, 20}));
  panel.addSubview(account::makeLine({0, 67, w, 1}));
  realNameTextField_ = account::makeInputField({25, 68, w - 25, 45}, "请输入姓名", 5);
  panel.addSubview(realNameTextField_);
  panel.addSubview(account::makeLine({25, 113, w - 25, 1}));
  // The default keyboard, so that an X can be typed.
  certPidTextField_ = account::makeInputField({25, 114, w - 25, 45}, "请输入身份证号码", 5);
  panel.addSubview(certPidTextField_);
  panel.addSubview(account::makeLine({0, 159, w, 1}));
  panel.addSubview(account::makeBand({0, 160, w, 20}));
  panel.addSubview(account::makeLine({0, 180, w, 1}));
  mobileMacTextField_ = account::makeInputField({0, 181, 159, 48}, "请输入短信验证码", 8);
  mobileMacTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  panel.addSubview(mobileMacTextField_);
  panel.addSubview(account::makeLine({159, 181, 1, 48}));

  refetchVerificationCodeLabel_ = kit::Label::make({160, 181, w - 158, 48}, account::kSendCodeText);
  refetchVerificationCodeLabel_->setBackgroundColor(kit::Color::white());
  refetchVerificationCodeLabel_->setTextColor(account::kBlue);
  refetchVerificationCodeLabel_->setUserInteractionEnabled(true);
  refetchVerificationCodeLabel_->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->refetchVerificationCode();
  }));
  panel.addSubview(refetchVerificationCodeLabel_);
  panel.addSubview(account::makeLine({0, 229, w, 1}));
  for (const auto& field : {mobileNoTextField_, realNameTextField_, certPidTextField_, mobileMacTextField_})
    field->onEditingChanged = changed;
  countdown_ = TWLVerificationCodeCountdown::make(refetchVerificationCodeLabel_);

  auto button = TWLCompletionButton::make();
  // The button keeps the size it was made with and only its origin moves: centred across, 21 below
  // the panel. The panel ends at 99 + 230 = 329, so the button starts at 350.
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, loginView_->frame().maxY() + 21};
  button->setFrame(frame);
  button->setTitle("下一步", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  nextPasswordButton_ = button;
  view()->addSubview(nextPasswordButton_);

  // This has to come after the button and all four fields exist, since it dereferences each of
  // them. It gives the button its colour for the still empty form.
  changeSaveButtonBackground();
  mobileNoTextField_->becomeFirstResponder();
}

void TWLUserPasswordRetrieveStepForMobileViewController::changeSaveButtonBackground() {
  // Only emptiness is tested, so a malformed number still completes the form; nextStep checks the
  // formats.
  infomationCompleted_ = !mobileNoTextField_->text().empty() && !realNameTextField_->text().empty() &&
                         !certPidTextField_->text().empty() && !mobileMacTextField_->text().empty();
  account::colourMainButton(*nextPasswordButton_, infomationCompleted_);
}

void TWLUserPasswordRetrieveStepForMobileViewController::refetchVerificationCode() {
  // Tested first, so a tap during the countdown changes nothing, not even the keyboard focus.
  if (countdown_->isCounting()) return;
  mobileMacTextField_->resignFirstResponder();
  const std::string mobileNo = mobileNoTextField_->text();
  if (mobileNo.empty()) {
    account::showToast("请输入手机号码！");
    return;
  }
  if (!TWLTool::isValidateMobile(mobileNo)) {
    account::showToast(account::kInvalidMobileText);
    return;
  }
  // An earlier reset (or change) of this number's password whose answer was lost may
  // still be carried out: no code goes until it can no longer arrive, and the person is
  // told until when. A code sent now would start a second reset blind, one that cannot
  // be saved until then. Kept under the number: nobody is signed in here.
  if (std::optional<TWLKeptWrite> earlier = TWLKeptWrites::stillOpen(account::kPasswordWrites, "password", mobileNo)) {
    twlTellOpenWriteHeld(*earlier);
    return;
  }
  refetchVerificationCodeLabel_->setText("     重新发送");
  // The countdown starts only after every check has passed, so a mistyped number costs no waiting.
  // It does not wait for the reply, and twlNetworkResponse leaves it running, so a refused request
  // also has to be waited out.
  countdown_->startVerificationCodeTimer();
  interface().getMobileMacWithType("RetrievePassword", mobileNo);
}

void TWLUserPasswordRetrieveStepForMobileViewController::nextStep() {
  // The handler tests the flag itself and so does not rely on the button's colour to stop an
  // incomplete form.
  if (!infomationCompleted_) return;
  if (!TWLTool::isValidateMobile(mobileNoTextField_->text())) {
    account::showToast(account::kInvalidMobileText);
    return;
  }
  if (!TWLTool::isValidateIdentityCard(certPidTextField_->text())) {
    account::showToast("请输入有效的身份证号码！");
    return;
  }
  // The next screen keeps these four values until its own save. It also files its reset under this
  // number, the same key refetchVerificationCode looks up here, so the text must be passed
  // unaltered for an open reset to be found again.
  auto next = std::make_shared<TWLUserPasswordRetrieveStepForPasswordViewController>();
  next->setMobileMac(mobileMacTextField_->text());
  // The number as it stands: the service checks the code against it.
  next->setMobileNo(mobileNoTextField_->text());
  next->setCertPid(certPidTextField_->text());
  next->setRealName(realNameTextField_->text());
  if (auto stack = navigationStack()) stack->push(next, false);
}

void TWLUserPasswordRetrieveStepForMobileViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                           const std::string& purpose) {
  // Only the reply to a code request concerns this screen. It just shows a message, and the fields
  // and the flag stay as they are.
  if (purpose != "GetMobileMac") return;
  account::showToast(account::codeReplyText(reply, mobileNoTextField_->text()));
}

}  // namespace tarnwel
