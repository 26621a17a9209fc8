// The bottom menu: its bar, the login it asks for first, and the per-tab stacks it
// saves and installs on the application's one navigation stack.
#include "kit/ui/Ui.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/tools/TWLMenuTables.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/FakeLogin.h"
#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::FakeLogin;
using testing::ScreenApp;
using testing::ScreenAppOptions;

class TabScreen final : public TWLBottomMenuBaseViewController {
public:
  explicit TabScreen(int tab) { setSelectedBottomMenuIndex(tab); }
  void navigateToPageTag(int tag) override { pages.push_back(tag); }
  void viewWillAppear(bool animated) override {
    TWLBottomMenuBaseViewController::viewWillAppear(animated);
    showBackButtonWhenPushed();
  }
  std::vector<int> pages;
};

struct MenuApp : ScreenApp {
  static ScreenAppOptions options(kit::ScreenProfile profile) {
    ScreenAppOptions o;
    o.installScreens = false;
    o.profile = std::move(profile);
    return o;
  }
  explicit MenuApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568()) : ScreenApp(options(std::move(profile))) {
    screens().add(kTWLScreenHome, [] { return std::make_shared<TabScreen>(kTWLBottomMenuMain); });
    screens().add(kTWLScreenTabRoot, [](int tab) { return std::make_shared<TabScreen>(tab); });
    screens().add<FakeLogin>(kTWLScreenLogin);
    EXPECT_TRUE(launch());
  }
  std::shared_ptr<TabScreen> tabOnTop() { return topAs<TabScreen>(); }
  // Taps the icon of the tab in the bar of the screen on top.
  void tapTab(int tab) {
    auto screen = std::dynamic_pointer_cast<TWLBottomMenuBaseViewController>(top());
    ASSERT_TRUE(screen);
    auto icon = driver.findTag(tab, screen->bottomMenuView().get());
    ASSERT_TRUE(icon) << "no icon " << tab;
    ASSERT_TRUE(driver.tap(*icon));
    settle();
  }
  std::vector<int> stackTabs() {
    std::vector<int> tabs;
    for (auto& s : stack().screens())
      if (auto t = std::dynamic_pointer_cast<TabScreen>(s)) tabs.push_back(t->selectedBottomMenuIndex());
    return tabs;
  }
};

TEST(TWLBottomMenuTest, BarShowsOneIconPerTabAtTheMiddleOfItsColumn) {
  for (const char* version : {"7.0", "6.1"}) {
    SCOPED_TRACE(version);
    MenuApp app(kit::ScreenProfile::phone568(version));
    auto home = app.tabOnTop();
    ASSERT_TRUE(home);
    auto bar = home->bottomMenuView();
    ASSERT_TRUE(bar);
    const double barY = std::string(version) == "7.0" ? 568 - 49.5 : 568 - 20 - 49.5;
    EXPECT_EQ(bar->frame(), (kit::Rect{0, barY, 320, 49.5}));
    EXPECT_EQ(bar->backgroundPattern(), "bottomMenuBG");
    const auto& entries = TWLTool::fetchBottomMenuList();
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < entries.size(); ++i) {
      auto icon = std::dynamic_pointer_cast<kit::ImageView>(app.driver.findTag(entries[i].index, bar.get()));
      ASSERT_TRUE(icon);
      EXPECT_EQ(icon->center().x, 320.0 * (2 * i + 1) / 10);
      EXPECT_EQ(icon->center().y, 23.5);
      EXPECT_EQ(icon->image().name, i == 0 ? entries[i].selectedImage : entries[i].image);
    }
  }
}

TEST(TWLBottomMenuTest, SignedOutEveryTabAsksForLoginAndTheUserStaysWhereHeWas) {
  MenuApp app;
  for (int tab : {kTWLBottomMenuMain, kTWLBottomMenuSetting}) {
    SCOPED_TRACE(tab);
    app.tapTab(tab);
    auto login = app.topAs<FakeLogin>();
    ASSERT_TRUE(login);
    // The tab comes back as a page id of its own, never as a home page tag (tab 0
    // would open the withdrawal list of page tag 0).
    EXPECT_EQ(login->pageId, loginPageForTab(tab));
    EXPECT_EQ(app.stack().screens().size(), 2u);
    login->succeed();
    app.settle();
    TWLTool::hasLogin(false);
    EXPECT_EQ(app.stackTabs(), std::vector<int>{kTWLBottomMenuMain});
    auto home = std::dynamic_pointer_cast<TabScreen>(app.stack().rootScreen());
    EXPECT_TRUE(home->pages.empty());
  }
}

TEST(TWLBottomMenuTest, TabsKeepTheirStacksAndTheShopGetsANewScreenOnEachVisit) {
  MenuApp app;
  TWLTool::hasLogin(true);
  app.tapTab(kTWLBottomMenuMain);  // its own tab: nothing changes
  EXPECT_EQ(app.stackTabs(), std::vector<int>{kTWLBottomMenuMain});

  app.tapTab(kTWLBottomMenuSetting);
  EXPECT_EQ(app.stackTabs(), (std::vector<int>{kTWLBottomMenuMain, kTWLBottomMenuSetting}));
  // The tab's root shows no back button; the same screen pushed over it does.
  EXPECT_TRUE(app.tabOnTop()->backButton()->isHidden());
  auto extra = std::make_shared<TabScreen>(kTWLBottomMenuSetting);
  app.stack().push(extra, false);
  app.settle();
  EXPECT_FALSE(extra->backButton()->isHidden());

  // The shop gets a new shop screen on top of its saved stack on every visit.
  std::vector<int> shop{kTWLBottomMenuMain};
  for (int round = 0; round < 3; ++round) {
    app.tapTab(kTWLBottomMenuSell);
    shop.push_back(kTWLBottomMenuSell);
    EXPECT_EQ(app.stackTabs(), shop);
    app.tapTab(kTWLBottomMenuMain);
    EXPECT_EQ(app.stackTabs(), std::vector<int>{kTWLBottomMenuMain});
  }
  // The settings stack was saved as it was left.
  app.tapTab(kTWLBottomMenuSetting);
  EXPECT_EQ(app.top(), extra);
  EXPECT_EQ(app.stack().screens().size(), 3u);

  // From the user centre any tab switches, and the user centre's stack is not kept.
  app.stack().push(std::make_shared<TabScreen>(kTWLBottomMenuAccount), false);
  app.settle();
  app.tapTab(kTWLBottomMenuFinancial);
  EXPECT_EQ(app.stackTabs(), (std::vector<int>{kTWLBottomMenuMain, kTWLBottomMenuFinancial}));
  app.tapTab(kTWLBottomMenuSetting);
  EXPECT_EQ(app.top(), extra);
}

}  // namespace
}  // namespace tarnwel
