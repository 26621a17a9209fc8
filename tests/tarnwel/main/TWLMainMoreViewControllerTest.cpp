// The older home's side screens: the more-services list (what it offers, what a row
// does) and the introduction page.
#include "kit/core/Defaults.h"
#include "kit/ui/Ui.h"
#include "tarnwel/main/TWLMainMoreViewController.h"
#include "tarnwel/main/TWLMainTarnwelIntroductionViewController.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/HomeScreenApp.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwel {
namespace {

using testing::ScreenApp;
using testing::ScreenAppOptions;

// A bare stack with a root screen under the screen being tried.
struct SideApp : ScreenApp {
  // Static because the base class takes the options in the constructor call, before a SideApp
  // object exists to ask.
  static ScreenAppOptions options() {
    ScreenAppOptions o;
    o.installScreens = false;
    return o;
  }
  SideApp() : ScreenApp(options()) {}
  // The root goes in and settles first, then the tried screen is pushed without animation. That
  // leaves a screen beneath it, so a row that went back would show as a changed top screen.
  void open(std::shared_ptr<kit::Screen> screen) {
    ui.window()->setRootScreen(kit::NavigationStack::make(root));
    settle();
    root->navigationStack()->push(std::move(screen), false);
    settle();
  }
  std::shared_ptr<kit::Screen> root = std::make_shared<kit::Screen>();
};

// Keeps the order of the unselected list, so an index found here also serves as the row number for
// selectRow.
std::vector<int> tags(const TWLMainMoreViewController& more) {
  std::vector<int> out;
  for (const auto& item : more.menuUnselectedList()) out.push_back(item.tag);
  return out;
}

TEST(TWLMainMoreViewControllerTest, StockEntryIsOfferedOnlyWithPermission) {
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed);
    SideApp app;
    auto more = std::make_shared<TWLMainMoreViewController>();
    more->setHasPXHVAuthority(allowed);
    app.open(more);
    const std::vector<int> offered = tags(*more);
    // Comparing with exactly 1 also catches the entry being listed twice.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), 1052), allowed ? 1 : 0);
    EXPECT_EQ(more->tableView()->frame(), (kit::Rect{0, 64, 320, 568 - 64}));
    const auto cells = app.driver.visibleCells(*more->tableView());
    ASSERT_FALSE(cells.empty());
    // Row 0 must carry the title of the list's first item. The search is confined to that cell, so
    // the same words elsewhere do not count.
    EXPECT_TRUE(app.driver.find<kit::Label>(more->menuUnselectedList()[0].title, kit::TextMatch::Exact,
                                            cells[0].get()));
    EXPECT_DOUBLE_EQ(cells[0]->frame().height(), 48);
  }
}

TEST(TWLMainMoreViewControllerTest, ListIsTakenAtCreationAndAnAnnouncedRowStays) {
  SideApp app;
  // A menu with an item that is only announced.
  std::vector<TWLHomeMenuItem> menu = TWLTool::fetchMenuList();
  menu.push_back({"即将上线", "more_soon", "", "index_soon", "0x888888", 1013, ""});
  // The changed menu has to be stored and refreshed before the controller is made, because the
  // controller takes its list at creation.
  TWLTool::menuList(menu);
  TWLTool::refreshMenuList();
  auto more = std::make_shared<TWLMainMoreViewController>();
  TWLTool::addMenuListSelected(1005);  // changed elsewhere after the list was taken
  app.open(more);
  const std::vector<int> offered = tags(*more);
  // Selecting 1005 would normally take it off the offer. It is still there once, since the
  // selection changed after the list was taken.
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 1005), 1);

  const auto soon = std::find(offered.begin(), offered.end(), 1013);
  ASSERT_NE(soon, offered.end());
  ASSERT_TRUE(app.driver.selectRow(*more->tableView(), {0, static_cast<int>(soon - offered.begin())}));
  EXPECT_TRUE(testing::developingShown(app.driver));
  // Settling first gives a delayed departure time to happen before the top screen is compared.
  app.settle();
  EXPECT_EQ(app.driver.topScreen(), more) << "the announced row does not leave";
  // Tapping the announced row must not add it to the grid's selection either.
  for (const auto& item : TWLTool::fetchMenuListSelected()) EXPECT_NE(item.tag, 1013);
}

TEST(TWLMainMoreViewControllerTest, IntroductionShowsTheStoredHelpPage) {
  for (bool stored : {true, false}) {
    SCOPED_TRACE(stored);
    SideApp app;
    // The page address is looked up under this key. It is stored before the screen is made, and
    // left out in the second round to get the empty page.
    if (stored)
      app.app.runtime.defaults().setDictionary(kTWLHelpInfoList,
                                               {{"korvessaIndex.info", "https://help.tarnwel.net/index.html"}});
    auto intro = std::make_shared<TWLMainTarnwelIntroductionViewController>();
    app.open(intro);
    EXPECT_TRUE(app.driver.find<kit::Label>("掌柜入门"));
    EXPECT_EQ(intro->view()->backgroundColor(), kit::Color::rgb(240, 240, 240));
    EXPECT_EQ(intro->webView()->frame(), (kit::Rect{0, 64, 320, 568 - 64}));
    if (stored) {
      ASSERT_EQ(intro->webView()->loads().size(), 1u);
      EXPECT_EQ(intro->webView()->loads()[0].request.url, "https://help.tarnwel.net/index.html");
    } else {
      EXPECT_TRUE(intro->webView()->loads().empty()) << "an empty page, no message";
      EXPECT_FALSE(app.driver.alert());
    }
  }
}

}  // namespace
}  // namespace tarnwel
