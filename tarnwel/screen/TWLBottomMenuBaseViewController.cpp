#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLTabStacks.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"

#include <string>

namespace tarnwel {

void TWLBottomMenuBaseViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const kit::Size screen = kit::UiContext::current().profile().size;
  const double w = screen.width, h = screen.height;
  const double barY = TWLCommon::OSVersionIsAtLeastIOS7() ? h - 49.5 : h - 20 - 49.5;
  bottomMenuView_ = kit::View::make({0, barY, w, 49.5});
  bottomMenuView_->setBackgroundPattern("bottomMenuBG");
  view()->addSubview(bottomMenuView_);

  auto line = kit::View::make({0, 0, w, 0.5});
  line->setBackgroundColor(kit::Color::rgb(128, 128, 137));
  bottomMenuView_->addSubview(line);

  const auto& entries = TWLTool::fetchBottomMenuList();
  const double n = static_cast<double>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TWLBottomMenuEntry& entry = entries[i];
    const bool selected = static_cast<int>(i) == selectedBottomMenuIndex_;
    auto icon = kit::ImageView::make({0, 0.5, w / n, 34}, selected ? entry.selectedImage : entry.image);
    icon->setContentMode(kit::ContentMode::Center);
    icon->setTag(entry.index);
    icon->setCenter({w * (2.0 * static_cast<double>(i) + 1) / (2 * n), 23.5});
    icon->setUserInteractionEnabled(true);
    icon->addGestureRecognizer(getTapGesture());
    bottomMenuView_->addSubview(icon);
  }
}

std::shared_ptr<kit::TapGesture> TWLBottomMenuBaseViewController::getTapGesture() {
  return tagTapGesture(weakAs<TWLBottomMenuBaseViewController>(), &TWLBottomMenuBaseViewController::navigateToSelect);
}

std::shared_ptr<kit::TapGesture> TWLBottomMenuBaseViewController::pageTapGesture() {
  return tagTapGesture(weakAs<TWLBottomMenuBaseViewController>(), &TWLBottomMenuBaseViewController::navigateToPage);
}

void TWLBottomMenuBaseViewController::navigateToSelect(int tag) {
  ServiceContext::current().log("tagId==" + std::to_string(tag));
  if (!TWLTool::hasLogin()) {
    login(tag);
    return;
  }
  if (tag == selectedBottomMenuIndex_) return;

  TWLTabStacks* tabs = TWLScreenRegistry::current().tabStacks();
  auto stack = tabs ? tabs->mainNavigationController() : nullptr;
  if (!stack) return;
  // The farm shop and the user centre keep no stack of their own.
  if (selectedBottomMenuIndex_ != kTWLBottomMenuGoodFarm)
    if (TWLTabStacks::ScreenStack* saved = tabs->tabStack(selectedBottomMenuIndex_)) *saved = stack->screens();
  install(*tabs, tag);
}

void TWLBottomMenuBaseViewController::install(TWLTabStacks& tabs, int tab) {
  const TWLScreenRegistry& registry = TWLScreenRegistry::current();
  TWLTabStacks::ScreenStack* screens = tabs.tabStack(tab);
  if (!screens) return;
  if (tab == kTWLBottomMenuMain) {
    if (screens->empty())
      if (auto home = registry.make(kTWLScreenHome)) screens->push_back(home);
  } else if (tab == kTWLBottomMenuSell || screens->size() == 1) {
    // The shop gets a new shop screen on top of whatever its stack holds on every
    // visit; the other tabs put their root on the home screen on their first visit.
    if (auto root = registry.make(kTWLScreenTabRoot, tab)) {
      if (auto menu = std::dynamic_pointer_cast<TWLBottomMenuBaseViewController>(root)) menu->installedAsTabRoot_ = true;
      screens->push_back(root);
    }
  }
  if (auto stack = tabs.mainNavigationController()) stack->setScreens(*screens, false);
}

void TWLBottomMenuBaseViewController::showBackButtonWhenPushed() {
  auto stack = navigationStack();
  const bool pushed = stack && stack->rootScreen().get() != this && !installedAsTabRoot_;
  if (backButton()) backButton()->setHidden(!pushed);
}

void TWLBottomMenuBaseViewController::login(int tab) { openLoginScreen(loginPageForTab(tab)); }

void TWLBottomMenuBaseViewController::navigateToPage(int page) {
  // A login a tab asked for comes back with the tab's own page id: the user stays on
  // this screen, signed in, and the tab is not switched. (Handed to the screen's page
  // tags, tab 0 would open the withdrawal list of page tag 0.)
  const int tab = page - kTWLLoginPageTab;
  if (tab >= kTWLBottomMenuMain && tab <= kTWLBottomMenuAccount) return;
  navigateToPageTag(page);
}

}  // namespace tarnwel
