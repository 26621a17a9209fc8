/*
 * Lays out the red-envelope menu in code and sends every tap through one integer tag. The buttons,
 * the bottom bar and the help links share a single handler made in viewDidLoad, which passes the
 * tag to buttonClicked, where the next screen is chosen. The two send and exchange buttons push
 * onto the current navigation stack, while the bar's three entries go through presentInOwnStack.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_HomePage.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeLook.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"

namespace tarnwel {

namespace {

// One entry of the bottom bar; the tag is what buttonClicked later switches on, so it must be one
// of the Tag values.
struct RehMenuItem {
  const char* title;
  const char* image;
  const char* pressedImage;
  int tag;
};
// The order here is the order from left to right. The bar has room for three entries at its fixed
// button width, so a fourth needs a new layout.
constexpr RehMenuItem kRehMenu[] = {
    {"收到的红包", "redenvelope_index_menu_receive", "redenvelope_index_menu_receive_a",
     TWLRedEnvelope_Scene_HomePage::kReceived},
    {"发出的红包", "redenvelope_index_menu_send", "redenvelope_index_menu_send_a", TWLRedEnvelope_Scene_HomePage::kSent},
    {"账户充值", "redenvelope_index_menu_recharge", "redenvelope_index_menu_recharge_a",
     TWLRedEnvelope_Scene_HomePage::kRecharge},
};

}  // namespace

TWLRedEnvelope_Scene_HomePage::TWLRedEnvelope_Scene_HomePage() {
  setModuleName("Service");
  setTitleText("红包");
}

void TWLRedEnvelope_Scene_HomePage::viewDidLoad() {
  TWLBottomMenuBaseViewController::viewDidLoad();
  // The inherited bottom menu is hidden because this screen puts its own bar at the bottom edge.
  if (bottomMenuView()) bottomMenuView()->setHidden(true);
  const kit::Size screen = kit::UiContext::current().profile().size;
  auto root = view();
  root->setBackgroundPattern("redenvelope_index_bg");
  // The handler is kept by buttons inside this screen's own view, so it holds the screen weakly. A
  // strong pointer would make a cycle and keep the screen alive after it closed.
  auto weak = weakAs<TWLRedEnvelope_Scene_HomePage>();
  auto tapped = [weak](int tag) {
    if (auto self = weak.lock()) self->buttonClicked(tag);
  };

  auto picture = kit::ImageView::make({0, 0, 240, 200}, kit::ImageRef("redenvelope_index_pic"));
  picture->setCenter({160, 210});
  root->addSubview(picture);
  // The buttons hang from the picture: centred at 210 and 200 high it ends at 310, so they start
  // at 336. Moving the picture moves them and the help links too.
  const double buttonsY = picture->frame().maxY() + 26;
  const std::pair<const char*, int> buttons[] = {{"我要发红包", kSend}, {"我要兑换红包", kExchange}};
  double x = 23;
  for (const auto& [title, tag] : buttons) {
    auto button = twlRedEnvelopeMenuButton({x, buttonsY, 130, 44}, title);
    button->setTag(tag);
    button->onTap = [tapped](kit::Button& b) { tapped(b.tag()); };
    root->addSubview(button);
    // The first button covers 23 to 153 and the second 167 to 297, which leaves the same margin of
    // 23 at both sides of a 320-point width. A third entry would land on the second.
    x = 167;
  }
  twlRedEnvelopeAddHelpLinks(*root, buttonsY + 44 + 20, kRules, kQuestions, tapped);

  // Attached to the bottom by the real screen height, while its width is fixed at 320 points.
  auto bar = kit::View::make({0, screen.height - 50, 320, 50});
  bar->setBackgroundColor(kit::Color::rgb(51, 51, 51));
  root->addSubview(bar);
  double itemX = 0;
  for (const RehMenuItem& item : kRehMenu) {
    auto button = kit::Button::make({itemX, 0, 106, 50});
    button->setImage(kit::ImageRef(item.image));
    button->setImage(kit::ImageRef(item.pressedImage), kit::ControlState::Highlighted);
    button->setTitle(item.title);
    button->titleLabel()->setFont(kit::Font::system(10));
    button->setTitleColor(kit::Color::rgb(145, 145, 145));
    button->setTitleColor(kit::Color::white(), kit::ControlState::Highlighted);
    // The icon above the title.
    button->setImageInsets({0, 0, 16, 0});
    // The image inset keeps the bottom 16 points free and the title inset the top 30, so the two
    // stack within the 50-point button instead of standing side by side.
    button->setTitleInsets({30, 0, 0, 0});
    button->setTag(item.tag);
    button->onTap = [tapped](kit::Button& b) { tapped(b.tag()); };
    bar->addSubview(button);
    // A step of 107 for a width of 106 leaves a one-point gap; the items start at 0, 107 and 214,
    // and the last ends at 320.
    itemX += 107;
  }
}

// Wraps the screen in a new stack with its navigation bar hidden. The current stack presents it
// when there is one, otherwise this screen does so itself.
void TWLRedEnvelope_Scene_HomePage::presentInOwnStack(std::shared_ptr<kit::Screen> root) {
  auto stack = kit::NavigationStack::make(std::move(root));
  stack->setNavigationBarHidden(true);
  if (auto own = navigationStack())
    own->present(stack, true);
  else
    present(stack, true);
}

// The pushed screens need a navigation stack, and without one those taps do nothing. An unknown
// tag is ignored.
void TWLRedEnvelope_Scene_HomePage::buttonClicked(int tag) {
  switch (tag) {
    case kReceived: presentInOwnStack(std::make_shared<TWLRedEnvelope_Scene_Receive>()); break;
    case kSent: presentInOwnStack(std::make_shared<TWLRedEnvelope_Scene_Send>()); break;
    case kRecharge: presentInOwnStack(std::make_shared<TWLRedEnvelope_Scene_Recharge>()); break;
    case kSend:
      if (auto stack = navigationStack()) stack->push(std::make_shared<TWLRedEnvelope_Scene_WantSend>(), true);
      break;
    case kExchange:
      if (auto stack = navigationStack()) stack->push(std::make_shared<TWLRedEnvelope_Scene_WantExchange>(), true);
      break;
    case kRules: twlRedEnvelopeOpenRules(*this, "gift.info", "玩法规则"); break;
    case kQuestions: twlRedEnvelopeOpenRules(*this, "qagift.info", "常见问题"); break;
    default: break;
  }
}

}  // namespace tarnwel
