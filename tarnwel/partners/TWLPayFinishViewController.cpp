/*
 * Shows the success text with one button and leaves the way the concrete screen's nextStep
 * decides. The shared base builds the views and ties the button to that virtual method. The farm
 * version goes back down the stack to a shop already open, while the movie version pushes a new
 * shop on top of itself. Without a navigation stack either one just writes its log lines.
 */
#include "tarnwel/partners/TWLPayFinishViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLPayCommitViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/service/ServiceContext.h"

namespace tarnwel {

TWLPayFinishedScreen::TWLPayFinishedScreen() { setTitleText("支付完成"); }

void TWLPayFinishedScreen::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));

  auto picture = kit::ImageView::make({0, 0, 57, 59}, "registration_completion");
  picture->setCenter({48, 127});
  view()->addSubview(picture);

  messageLabel_ = kit::Label::make({96, 70, 212, 100});
  messageLabel_->setNumberOfLines(0);
  messageLabel_->setFont(kit::Font::named("ArialMT", 16));
  messageLabel_->setTextColor(kit::Color::rgb(43, 50, 58));
  kit::AttributedText text;
  text.append("恭喜你交易成功， \n\r随心支付，享受移动生活！");
  text.lineSpacing = 0;
  messageLabel_->setAttributedText(std::move(text));
  view()->addSubview(messageLabel_);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(screenWidth() - frame.width()) / 2, 208};
  button->setFrame(frame);
  button->setTitle("支付完成", kit::ControlState::Normal);
  // The screen owns the button and the button owns its handler, so a strong pointer here would
  // keep both alive for good. The locked self holds the screen while nextStep pops it.
  auto weak = weakAs<TWLPayFinishedScreen>();
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  nextStepButton_ = button;
  view()->addSubview(nextStepButton_);
}

void TWLPayFinishedScreen::viewWillAppear(bool animated) {
  TWLBaseViewController::viewWillAppear(animated);
  // This tests whether a value is stored, not whether it is true: a first false stays even if a
  // later appearance is animated.
  if (!openedAnimated_) openedAnimated_ = animated;
}

void TWLPayFinishViewController::nextStep() {
  ServiceContext& context = ServiceContext::current();
  context.log("已跳转");
  auto stack = navigationStack();
  // The stack, one screen a line by its title.
  std::string screens;
  if (stack)
    for (const auto& screen : stack->screens()) {
      auto* titled = dynamic_cast<const TWLBaseViewController*>(screen.get());
      screens += "\n    " + (titled ? titled->titleText() : screen->title());
    }
  context.log("controlers  ==(" + screens + "\n)");
  if (!stack) return;
  // The pop drops every screen above the shop found, this one included.
  if (auto shop = stack->firstOfType<TWLGoodFarmingShopViewController>()) {
    shop->refeshWebView();
    stack->popTo(*shop, false);
  }
}

void TWLPayCommitViewController::nextStep() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLServiceBuyMovieTicketsViewController>(), true);
  ServiceContext::current().log("已跳转");
}

}  // namespace tarnwel
