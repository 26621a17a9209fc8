/*
 * Closes a finished payment and leads the person on from it. The opener sets the payment type and
 * the message first: viewDidLoad reads them once to choose the picture, the text and the buttons,
 * so a later change leaves the built views as they are. The toast text, in contrast, is read at
 * each appearance and is not cleared. Each button refers to the screen weakly and hands its tap to
 * a public method that rearranges the navigation stack; the two credit-card returns fall back to
 * the root screen.
 */
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel {

namespace {

constexpr const char* kDefaultMessage = "恭喜你交易成功，随心支付，享受移动支付！";
constexpr const char* kFeeMessage = "你的申请已提交，我们会及时处理。预计需要1－3工作日，请耐心等待！";
constexpr kit::Color kGrey = kit::Color::white(0.5);
constexpr double kButtonTop = 250;

std::shared_ptr<kit::Button> makeButton(kit::Rect frame, std::string title, kit::Color normal, kit::Color pressed,
                                        kit::Color titleColour) {
  auto button = kit::Button::make(frame);
  button->setTitle(std::move(title), kit::ControlState::Normal);
  button->setTitleColor(titleColour, kit::ControlState::Normal);
  button->titleLabel()->setFont(kit::Font::named("ArialMT", 19));
  button->setCornerRadius(2);
  button->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(normal)), kit::ControlState::Normal);
  button->setBackgroundImage(toImageRef(TWLCommon::imageWithColor(pressed)), kit::ControlState::Highlighted);
  return button;
}

}  // namespace

TWLServicePaymentCompletionViewController::TWLServicePaymentCompletionViewController() {
  setModuleName("Service");
  setTitleText("交易成功");
}

void TWLServicePaymentCompletionViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  // Type 1 alone gets the fee picture and text; type 2 differs from the ordinary screen only in
  // its button.
  const bool fee = paySuccessfulType_ == 1;

  pictureView_ = fee ? kit::ImageView::make({30, 98, 74, 74}, "user_authentication_tip")
                     : kit::ImageView::make({30, 98, 57.5, 59}, "registration_completion");
  view()->addSubview(pictureView_);

  std::string message = successfulMessage_;
  if (message.empty()) message = fee ? kFeeMessage : kDefaultMessage;
  const kit::Font font = kit::Font::named("Arial-BoldMT", 15);
  // Height and line count are measured with the width and font the label gets below. Changing one
  // of the 210s or the font alone would make the frame disagree with the text.
  const double height = TWLCommon::getLabelHeightByString(message, 210, font);
  const int lines = TWLCommon::getLabelNumberlinesByString(message, 210, font);
  // Starts 10 points right of the picture, so x follows its width: 30 + 74 + 10 = 114 for the fee
  // picture, 30 + 57.5 + 10 = 97.5 for the other.
  messageLabel_ = kit::Label::make({pictureView_->frame().maxX() + 10, pictureView_->frame().y(), 210, height});
  messageLabel_->setFont(font);
  messageLabel_->setTextColor(kit::Color::rgb(43, 50, 58));
  messageLabel_->setTextAlignment(kit::TextAlignment::Left);
  messageLabel_->setNumberOfLines(lines);
  if (fee) {
    // The measuring call above is given no line spacing, so the frame grows by 20 points to make
    // room for the 2 points added between lines. With the picture's top at 98, the text frame
    // starts at 103.
    kit::Rect frame = messageLabel_->frame();
    frame.origin.y += 5;
    frame.size.height += 20;
    messageLabel_->setFrame(frame);
    kit::AttributedText spaced;
    spaced.append(message);
    spaced.lineSpacing = 2;
    messageLabel_->setAttributedText(std::move(spaced));
  } else {
    messageLabel_->setText(message);
  }
  view()->addSubview(messageLabel_);

  switch (paySuccessfulType_) {
    case 1: initBackToCreditCardListPageButton(); break;
    case 2: initBackToCreditCardPayPageButton(); break;
    default: initNormalButton(); break;
  }

  // The screen is left only through its buttons.
  if (backButton()) backButton()->setHidden(true);
}

void TWLServicePaymentCompletionViewController::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  // Tests whether a value is held, not whether it is true: a first appearance without animation
  // stores false, and a later animated one does not replace it.
  if (!openedAnimated_) openedAnimated_ = animated;
  if (!icTransactionCompletedMessage_.empty()) showToast(icTransactionCompletedMessage_);
}

// The view gets its copy of the pointer before the move into buttons_; in the other order
// addSubview would be given a null pointer.
void TWLServicePaymentCompletionViewController::addButton(std::shared_ptr<kit::Button> button) {
  view()->addSubview(button);
  buttons_.push_back(std::move(button));
}

void TWLServicePaymentCompletionViewController::initNormalButton() {
  // The screen owns the button through buttons_ and the button owns its tap handler, so a strong
  // capture would form a cycle that keeps both alive.
  auto weak = weakAs<TWLServicePaymentCompletionViewController>();
  auto detail =
      makeButton({25, kButtonTop, 128, 43}, "查看明细", kit::Color::white(), kit::Color::white(), kGrey);
  detail->setBorderWidth(1);
  detail->setBorderColor(kGrey);
  detail->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->showDetail();
  };
  addButton(std::move(detail));

  // 153 is the width of 128 plus the 25-point margin, mirroring the left button: on a 320-point
  // screen this one spans 167 to 295.
  auto home = makeButton({screenWidth() - 153, kButtonTop, 128, 43}, "返回首页", kit::Color::rgb(144, 100, 207),
                         kit::Color::rgb(131, 88, 193), kit::Color::white());
  home->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->returnHome();
  };
  addButton(std::move(home));
}

void TWLServicePaymentCompletionViewController::initBackToCreditCardPayPageButton() {
  auto weak = weakAs<TWLServicePaymentCompletionViewController>();
  auto done = makeButton({25, kButtonTop, 270, 43}, "完成", kit::Color::rgb(100, 192, 252),
                         kit::Color::rgb(86, 171, 244), kit::Color::white());
  done->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->returnToCreditCardPayPage();
  };
  addButton(std::move(done));
}

void TWLServicePaymentCompletionViewController::initBackToCreditCardListPageButton() {
  auto weak = weakAs<TWLServicePaymentCompletionViewController>();
  auto known = makeButton({25, kButtonTop, 270, 43}, "我知道了", kit::Color::rgb(100, 192, 252),
                          kit::Color::rgb(86, 171, 244), kit::Color::white());
  known->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->returnToCreditCardListPage();
  };
  addButton(std::move(known));
}

void TWLServicePaymentCompletionViewController::showDetail() {
  auto stack = navigationStack();
  if (!stack || !stack->rootScreen()) return;
  // The stack is replaced only once the records screen exists; if the registry makes none, the tap
  // changes nothing. The new list leaves this screen out, so going back from the records leads to
  // the root.
  if (auto records = TWLScreenRegistry::current().make(kTWLScreenTransactions))
    stack->setScreens({stack->rootScreen(), records}, true);
}

void TWLServicePaymentCompletionViewController::returnHome() {
  if (auto stack = navigationStack()) stack->popToRoot(false);
}

// The screen has no back button: where the screen a button leads back to is not on the
// stack, it leads home, so that the person is never left on it.
void TWLServicePaymentCompletionViewController::returnToCreditCardPayPage() {
  auto stack = navigationStack();
  if (!stack) return;
  const auto& screens = TWLScreenRegistry::current();
  if (auto pay = screens.firstOnStack(*stack, kTWLScreenCreditCardAuthenticationAccountPay))
    stack->popTo(*pay, false);
  else
    returnHome();
}

void TWLServicePaymentCompletionViewController::returnToCreditCardListPage() {
  // After a deletion the stack can hold two credit-card lists; the topmost is the one
  // the fee was paid from.
  auto stack = navigationStack();
  if (!stack) return;
  const auto& screens = stack->screens();
  // Walks from the top down: with the root, list A, list B and this screen on the stack, it passes
  // this screen and stops at B. The return directly after popTo matters, as the pop changes the
  // stack being walked.
  for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
    if (TWLScreenRegistry::current().plays(it->get(), kTWLScreenCreditCardAuthentication)) {
      stack->popTo(**it, false);
      return;
    }
  }
  returnHome();
}

}  // namespace tarnwel
