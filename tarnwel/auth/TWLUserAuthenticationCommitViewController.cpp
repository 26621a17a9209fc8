#include "tarnwel/auth/TWLUserAuthenticationCommitViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/auth/TWLAuthenticationSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"

namespace tarnwel {

TWLUserAuthenticationCommitViewController::TWLUserAuthenticationCommitViewController() {
  setTitleText("实名认证");
  setModuleName("Authentication");
}

void TWLUserAuthenticationCommitViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(auth::kBackgroundGrey);
  if (backButton()) backButton()->setHidden(true);
  auto picture = kit::ImageView::make({48 - 37, 127 - 37, 74, 74}, "user_authentication_tip");
  view()->addSubview(picture);
  auto message = kit::Label::make({93, 96, 212, 68});
  message->setFont(kit::Font::named("ArialMT", 16));
  message->setTextColor(auth::kTextDarkGrey);
  message->setNumberOfLines(0);
  kit::AttributedText spaced;
  spaced.append(kMessage);
  spaced.lineSpacing = 2;
  message->setAttributedText(spaced);
  view()->addSubview(message);
  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(screenWidth() - frame.size.width) / 2, 197};
  button->setFrame(frame);
  button->setTitle("我知道了", kit::ControlState::Normal);
  std::weak_ptr<TWLUserAuthenticationCommitViewController> weak = weakAs<TWLUserAuthenticationCommitViewController>();
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->nextStep();
  };
  view()->addSubview(button);
}

void TWLUserAuthenticationCommitViewController::nextStep() {
  auto stack = navigationStack();
  if (!stack) return;
  if (authenticationFlag_ == kTWLAuthenticationReturnInvestment) {
    // The first confirmation in the stack orders again and is shown; the search stops
    // there. The chain is entered from one confirmation, so the stack holds no second
    // one, and stopping keeps a single order from a single tap even if it did.
    for (const auto& screen : stack->screens()) {
      if (auto* order = dynamic_cast<TWLAuthenticationOrderStep*>(screen.get())) {
        // The confirmation orders again with the amount still entered, then shows.
        auto target = screen;
        order->createOrder();
        stack->popTo(*target, false);
        return;
      }
    }
    return;
  }
  if (authenticationFlag_ == kTWLAuthenticationReturnWealthList) {
    TWLScreenRegistry::current().popToFirst(*stack, kTWLScreenWealth);
    return;
  }
  if (TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks()) {
    if (const auto& root = tabs->mainNavigationController(); root && !root->screens().empty())
      if (auto* home = dynamic_cast<TWLHomeMainPage*>(root->screens().front().get())) home->setMainPage(false);
  }
  stack->popToRoot(true);
}

}  // namespace tarnwel
