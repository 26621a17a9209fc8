/*
 * Lets the user choose which kind of red envelope to send. Two pictures and two help links report
 * a tag to one handler, buttonClicked, which pushes the matching form or opens a help page.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_WantSend.h"

#include "kit/ui/Button.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"

namespace tarnwel {

TWLRedEnvelope_Scene_WantSend::TWLRedEnvelope_Scene_WantSend() {
  setModuleName("Service");
  setTitleText("我要发红包");
}

void TWLRedEnvelope_Scene_WantSend::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  auto root = view();
  root->setBackgroundColor(kTWLRedEnvelopeBackground);
  auto weak = weakAs<TWLRedEnvelope_Scene_WantSend>();
  // Each picture and the help links get this handler, which holds the screen weakly: a tap after
  // the screen is gone does nothing.
  auto tapped = [weak](int tag) {
    if (auto self = weak.lock()) self->buttonClicked(tag);
  };
  const double half = kit::UiContext::current().profile().size.width / 2;
  // The screen reader calls each picture by the words drawn on it: the envelope it sends.
  struct Picture {
    const char* image;
    const char* called;
    int tag;
  };
  const Picture pictures[] = {{"redenvelope_send_general", "普通红包", kNormal},
                              {"redenvelope_send_lucky", "拼手气红包", kLucky}};
  // Each picture is centred in its half of the screen: at a width of 320 the half is 160, so the
  // first starts at 14 and the second at 174.
  double x = (half - 132) / 2;
  for (const auto& [image, called, tag] : pictures) {
    auto button = kit::Button::make({x, 140, 132, 173});
    button->setImage(kit::ImageRef(image));
    button->setAccessibilityLabel(called);
    button->setTag(tag);
    button->onTap = [tapped](kit::Button& b) { tapped(b.tag()); };
    root->addSubview(button);
    x = half + (half - 132) / 2;
  }
  // The links start 30 points below the pictures, at y = 343.
  twlRedEnvelopeAddHelpLinks(*root, 140 + 173 + 30, kRules, kQuestions, tapped);
}

void TWLRedEnvelope_Scene_WantSend::buttonClicked(int tag) {
  // Without a navigation stack the two forms cannot be pushed and their taps do nothing; the help
  // pages are opened from the screen itself.
  auto stack = navigationStack();
  switch (tag) {
    case kNormal:
      if (stack) stack->push(std::make_shared<TWLRedEnvelope_Scene_NormalPackage>(), true);
      break;
    case kLucky:
      if (stack) stack->push(std::make_shared<TWLRedEnvelope_Scene_LuckyPackage>(), true);
      break;
    case kRules: twlRedEnvelopeOpenRules(*this, "gift.info", "玩法规则"); break;
    case kQuestions: twlRedEnvelopeOpenRules(*this, "qagift.info", "常见问题"); break;
    default: break;
  }
}

}  // namespace tarnwel
