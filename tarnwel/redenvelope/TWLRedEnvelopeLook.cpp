/*
 * Supplies the shared look of the red envelope screens as free functions: two button styles, a
 * pair of help links and the opening of the rules page. The button makers return a button without
 * an action or a parent, so the caller attaches both. The help links are added to the given view
 * directly and report taps by tag through one callback, from which a caller can open the rules
 * page.
 */
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Rule.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

std::shared_ptr<kit::Button> twlRedEnvelopeMenuButton(kit::Rect frame, std::string title, bool white) {
  auto button = kit::Button::make(frame);
  // Without white, the button keeps the background it was made with.
  if (white) button->setBackgroundColor(kit::Color::white());
  button->setTitle(std::move(title));
  button->setTitleColor(kit::Color::black());
  button->titleLabel()->setFont(kit::Font::system(14));
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(253, 243, 243))),
                             kit::ControlState::Highlighted);
  button->setBorderWidth(0.5);
  button->setBorderColor(kit::Color::rgb(191, 195, 204));
  button->setCornerRadius(5);
  // Clipping cuts the rectangular highlight image to the rounded corners.
  button->setClipsToBounds(true);
  return button;
}

std::shared_ptr<kit::Button> twlRedEnvelopeYellowButton(kit::Rect frame, std::string title, kit::Color border) {
  auto button = kit::Button::make(frame);
  button->setTitle(std::move(title));
  button->setTitleColor(kit::Color::black());
  button->titleLabel()->setFont(kit::Font::system(14));
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(254, 221, 63))));
  button->setBackgroundImage(kit::ImageRef(TWLCommon::imageWithColor(kit::Color::rgb(246, 209, 35))),
                             kit::ControlState::Highlighted);
  button->setBorderWidth(0.5);
  button->setBorderColor(border);
  button->setCornerRadius(3);
  button->setClipsToBounds(true);
  return button;
}

void twlRedEnvelopeAddHelpLinks(kit::View& view, double y, int rulesTag, int questionsTag,
                                std::function<void(int tag)> onTap) {
  // Both buttons share this one callback, which stays alive as long as either button's handler
  // does.
  auto shared = std::make_shared<std::function<void(int)>>(std::move(onTap));
  auto link = [&](double x, const char* title, int tag) {
    auto button = kit::Button::make({x, y, 67, 12});
    button->setTitle(title);
    button->setTitleColor(kTWLRedEnvelopeLinkBlue);
    button->setTitleColor(kit::Color::rgb(0, 122, 255), kit::ControlState::Highlighted);
    button->titleLabel()->setFont(kit::Font::system(14));
    button->setTag(tag);
    // Captures only the shared pointer, by value: the handler runs after this function has
    // returned, when references to its locals would dangle.
    button->onTap = [shared](kit::Button& tapped) { (*shared)(tapped.tag()); };
    view.addSubview(button);
  };
  link(88, "玩法规则", rulesTag);
  // The first link spans 88 to 155 and the second starts at 165, so the divider at 160 stands
  // midway.
  auto line = kit::View::make({160, y, 1, 12});
  line->setBackgroundColor(kTWLRedEnvelopeLinkBlue);
  view.addSubview(line);
  link(165, "常见问题", questionsTag);
}

void twlRedEnvelopeOpenRules(kit::Screen& over, const std::string& pageId, const std::string& title) {
  auto rule = std::make_shared<TWLRedEnvelope_Scene_Rule>();
  // When no address comes back for pageId, the url is set to empty text and the page is still
  // presented.
  rule->setUrl(TWLTool::fetchUserInstruction(pageId).value_or(""));
  rule->setTitleStr(title);
  // Presented by the navigation stack the screen is on, without one of its own.
  if (auto stack = over.navigationStack())
    stack->present(rule, true);
  else
    over.present(rule, true);
}

}  // namespace tarnwel
