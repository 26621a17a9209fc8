/*
 * Takes a mobile number and the acceptance of the agreement, then requests an SMS code for that
 * number. Control runs from doRegister through the alert to alertViewClickedButtonAtIndex, which
 * sends the request, and on to twlNetworkResponse, which opens the code step or shows a toast. The
 * acceptance is stored as the tick box's tag, which the tap routing reads as well. The number is
 * fixed in confirmedMobileNo_ before the alert appears, so later edits of the field do not change
 * what is sent.
 */
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"

#include "kit/ui/Alert.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/account/TWLRegistrationAgreementViewController.h"
#include "tarnwel/account/TWLRegistrationStepForVerificationCodeViewController.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr const char* kDisagreementImage = "registration_disagreement";
constexpr const char* kAgreementImage = "registration_agreement";

std::shared_ptr<kit::Label> makeLabel(kit::Rect frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setFont(kit::Font::named("ArialMT", 15));
  // The labels made here carry tap recognisers, so they have to accept touches.
  label->setUserInteractionEnabled(true);
  return label;
}

}  // namespace

TWLRegistrationStepForMobileViewController::TWLRegistrationStepForMobileViewController() {
  setModuleName("Registration");
  setTitleText("注册新账号");
}

bool TWLRegistrationStepForMobileViewController::isAgreementAccepted() const {
  // Before viewDidLoad has made the image view, the answer is false.
  return agreementImageView_ && agreementImageView_->tag() == 1;
}

void TWLRegistrationStepForMobileViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  auto root = view();

  root->addSubview(account::makeLine({0, 99, w, 1}));
  auto country = kit::Label::make({0, 100, 106, 48}, "中国  +86");
  country->setTextColor(kit::Color::black());
  country->setBackgroundColor(kit::Color::white());
  country->setTextAlignment(kit::TextAlignment::Center);
  root->addSubview(country);
  root->addSubview(account::makeLine({106, 100, 1, 48}));

  mobileNoTextField_ = account::makeInputField({107, 100, w - 125, 48}, "请输入手机号码", 21);
  mobileNoTextField_->setBackgroundColor(kit::Color::white());
  // Shared by the field's and the button's closures. The controller owns both controls, so a
  // strong pointer in either would form a cycle.
  std::weak_ptr<TWLRegistrationStepForMobileViewController> weak =
      weakAs<TWLRegistrationStepForMobileViewController>();
  mobileNoTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeRegistrationButtonBackground();
  };
  root->addSubview(mobileNoTextField_);

  // Continues the white row from where the number field ends: 107 + (w - 125) = w - 18. With w =
  // 320 the field covers 107 to 302 and the filler 302 to 322, just past the screen's edge.
  auto filler = kit::Label::make({w - 18, 100, 20, 48});
  filler->setBackgroundColor(kit::Color::white());
  root->addSubview(filler);
  root->addSubview(account::makeLine({0, 148, w, 1}));

  agreementImageView_ = kit::ImageView::make({35, 170, 25, 25}, kDisagreementImage);
  // The tag is the acceptance state itself and has to agree with the picture. Since responseToTap
  // also routes by tag, 0 and 1 are reserved for this box, and the other tappable views need
  // different values.
  agreementImageView_->setTag(0);
  agreementImageView_->setUserInteractionEnabled(true);
  agreementImageView_->addGestureRecognizer(getTapGesture());
  root->addSubview(agreementImageView_);

  auto agreeText = makeLabel({69, 170, 120, 25}, "我已阅读并同意");
  agreeText->setTextColor(account::kGrey);
  agreeText->setTag(kAgreementTextTag);
  agreeText->addGestureRecognizer(getTapGesture());
  root->addSubview(agreeText);

  // Starts at 69 + 120 = 189, where the text before it ends, so the two read as one sentence while
  // their taps lead to different actions.
  auto link = makeLabel({189, 170, 120, 25}, TWLTool::whiteLabelText(kTWLIPAppName) + "服务协议");
  link->setTextColor(kit::Color::rgb(17, 127, 250));
  link->setTag(kAgreementLinkTag);
  link->addGestureRecognizer(getTapGesture());
  root->addSubview(link);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, 170 + 25 + 25.5};
  button->setFrame(frame);
  button->setTitle("下一步", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->doRegister();
  };
  registrationButton_ = button;
  root->addSubview(registrationButton_);

  mobileNoTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  mobileNoTextField_->becomeFirstResponder();
  // Gives the button its first colour. It has to come after both the field and the button exist,
  // because the method dereferences both without a check.
  changeRegistrationButtonBackground();
}

void TWLRegistrationStepForMobileViewController::changeRegistrationButtonBackground() {
  account::colourMainButton(*registrationButton_, !mobileNoTextField_->text().empty());
}

// The checks stop at the first failure: no network, an empty field (silently), a malformed number,
// then an agreement not accepted. Until all have passed, confirmedMobileNo_ keeps its earlier
// value and no alert is shown.
void TWLRegistrationStepForMobileViewController::doRegister() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  const std::string mobileNo = mobileNoTextField_->text();
  if (mobileNo.empty()) return;
  if (!TWLTool::isValidateMobile(mobileNo)) {
    account::showToast(account::kInvalidMobileText);
    return;
  }
  if (!isAgreementAccepted()) {
    account::showToast("您已选择不同意该协议，不能注册！");
    return;
  }
  confirmedMobileNo_ = mobileNo;
  auto alert = kit::Alert::make("确认手机号码", "我们将发送验证码短信到此号码:\r" + mobileNo);
  // The order of the buttons matters: "取消" is added first and gets index 0, "好" gets index 1, the
  // one the handler acts on.
  alert->addButton("取消", kit::DialogButtonStyle::Cancel);
  alert->addButton("好");
  std::weak_ptr<TWLRegistrationStepForMobileViewController> weak =
      weakAs<TWLRegistrationStepForMobileViewController>();
  alert->onDismiss = [weak](int index) {
    if (auto self = weak.lock()) self->alertViewClickedButtonAtIndex(index);
  };
  alert->show();
}

void TWLRegistrationStepForMobileViewController::alertViewClickedButtonAtIndex(int buttonIndex) {
  if (buttonIndex != 1) return;
  // Tested again because the connection may have gone while the alert was open.
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  // Stays up until twlNetworkResponse hides it.
  showWaitView("发送中");
  // The number the user confirmed; the reply carries it back with the request.
  interface().fetchMobileMac({{"application", "GetMobileMac"},
                              {"mobileNo", confirmedMobileNo_},
                              {"appType", "UserRegister"},
                              {"token", "0002"},
                              {"phone", confirmedMobileNo_}});
}

// Makes a new recogniser on each call, so the box, the text and the link each have their own, and
// gesture.view() tells which of them was tapped.
std::shared_ptr<kit::TapGesture> TWLRegistrationStepForMobileViewController::getTapGesture() {
  std::weak_ptr<TWLRegistrationStepForMobileViewController> weak =
      weakAs<TWLRegistrationStepForMobileViewController>();
  return kit::TapGesture::make([weak](kit::TapGesture& gesture) {
    if (auto self = weak.lock()) self->responseToTap(gesture);
  });
}

void TWLRegistrationStepForMobileViewController::responseToTap(kit::TapGesture& gesture) {
  auto tapped = gesture.view();
  if (!tapped) return;
  switch (tapped->tag()) {
    // 0 and 1 are the box in its two states; the text beside it acts as part of the box, which
    // gives the user a larger target.
    case 0:
    case 1:
    case kAgreementTextTag:
      makeAgreement();
      break;
    case kAgreementLinkTag:
      if (auto stack = navigationStack()) stack->push(std::make_shared<TWLRegistrationAgreementViewController>(), true);
      break;
    default:
      break;
  }
}

void TWLRegistrationStepForMobileViewController::makeAgreement() {
  // Reads the box's tag even when the text was tapped. Tag and picture change together in each
  // branch; changing one alone would show a state that doRegister does not see.
  switch (agreementImageView_->tag()) {
    case 1:
      agreementImageView_->setTag(0);
      agreementImageView_->setImage(kDisagreementImage);
      break;
    case 0:
      agreementImageView_->setTag(1);
      agreementImageView_->setImage(kAgreementImage);
      mobileNoTextField_->resignFirstResponder();
      break;
    default:
      break;
  }
}

void TWLRegistrationStepForMobileViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                    const std::string& purpose) {
  // Comes before the purpose is looked at, so a reply to some other request also takes the wait
  // view down.
  hideWaitView();
  account::logReply("GetMobileMac", reply);
  if (purpose != "GetMobileMac") return;
  // A code whose answer was lost may have been sent, so it is told as not known (not as
  // failed); the screen stays and "下一步" asks again.
  if (twlReplyLost(reply)) {
    account::showToast(account::kCodeUnknownText);
    return;
  }
  // Reached once a lost reply has been ruled out, so a code other than "0000" is a real refusal
  // and falls through to the failure toast with the service's description.
  if (reply.value("respCode") == "0000") {
    auto next = std::make_shared<TWLRegistrationStepForVerificationCodeViewController>();
    // The number this code was sent to, not what the field holds by now.
    next->setMobileNo(reply.request.value("mobileNo"));
    if (auto stack = navigationStack()) stack->push(next, false);
    return;
  }
  account::showToast(account::kCodeFailedPrefix + respDesc());
}

}  // namespace tarnwel
