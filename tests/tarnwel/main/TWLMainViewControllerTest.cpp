// The older home screen: its two panels and the switch between them, the grid of
// selected services with removal and addition of tiles, both dispatchers, the start-up
// chain on the clock, and what it makes of the service's replies (help pages, update
// offer, notices, permission, power flag, balances).
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/auth/TWLUserIndividualAuthenticationDetailViewController.h"
#include "tarnwel/auth/TWLUserIndividualRegisterViewController.h"
#include "tarnwel/auth/TWLUserMerchantAuthenticationDetailViewController.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/main/TWLMainMoreViewController.h"
#include "tarnwel/main/TWLMainTarnwelIntroductionViewController.h"
#include "tarnwel/main/TWLMainViewController.h"
#include "tarnwel/partners/TWLGoodFarmingShopViewController.h"
#include "tarnwel/partners/TWLServiceCreditCardManagementViewController.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/partners/TWLServiceViewController.h"
#include "tarnwel/payment/TWLCollectionViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/settings/TWLSettingViewController.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/shop/TWLSellMainViewController.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolState.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"

#include "../support/HomeScreenApp.h"

#include <gtest/gtest.h>

#include <filesystem>

using nlohmann::json;

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeLogin;
using testing::Opened;
using testing::opens;
using testing::Page;

// The defaults describe an individual whose flag "3" earns the approved mark. The name and the
// mobile number are what the home's labels show, and customerId becomes part of the avatar's file
// name.
Dictionary user(const std::string& authenFlag = "3", const std::string& userType = "00") {
  return {{"realName", "王五"},          {"mobileNo", "13800138000"}, {"authenFlag", authenFlag},
          {"userType", userType},        {"customerId", "C0042"}};
}

// The application with the older home screen at the root of its stack, a fake login
// screen, and the first-run overlay already seen.
struct OldHomeApp : testing::HomeScreenApp<TWLMainViewController> {
  using HomeScreenApp::HomeScreenApp;
  // Signs in before the screen first appears.
  void startSignedIn(Dictionary info = user()) {
    // Login flag and user go in before start(), so the first appearance already finds somebody
    // signed in and sends that user's requests. Tests that sign in later have to call initAction()
    // or let the home appear again.
    TWLTool::hasLogin(true);
    TWLTool::userInfo(std::move(info));
    start();
  }
  // Codes are listed in the order of sending, which lets a test compare a whole chain and not just
  // the number of requests.
  std::vector<std::string> sentCodes() {
    std::vector<std::string> codes;
    for (const auto& request : app.service->requests()) codes.push_back(request.code);
    return codes;
  }
  // Reads the grid's direct subviews afresh on each call and keeps the buttons. A rebuild replaces
  // the buttons, so a tile fetched earlier may no longer be on the grid.
  std::vector<std::shared_ptr<kit::Button>> tiles() {
    std::vector<std::shared_ptr<kit::Button>> out;
    for (const auto& view : home()->mainMenuView()->subviews())
      if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) out.push_back(button);
    return out;
  }
  std::vector<int> tileTags() {
    std::vector<int> tags;
    for (const auto& tile : tiles()) tags.push_back(tile->tag());
    return tags;
  }
  // Gives null when no tile has the tag. Some tests rely on that to show that a service is absent,
  // so callers that need the tile check it first.
  std::shared_ptr<kit::Button> tile(int tag) {
    for (const auto& button : tiles())
      if (button->tag() == tag) return button;
    return nullptr;
  }
  // Holds a finger on the view for a second, then lifts it.
  void longPress(const kit::View& view) {
    // The touch is given to the window, so the view's centre has to be converted out of the view's
    // own coordinates first.
    const kit::Point at = view.convertTo(kit::Point{view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    ui.window()->touchDown(at);
    // The clock moves while the finger is down. This second is what turns the touch into a long
    // press; without it the same two calls would be a tap.
    advance(1);
    ui.window()->touchUp(at);
    settle();
  }
  // A panel counts as showing from the moment it is attached to the home's view, even while it is
  // still sliding in. Tests that need its final place advance the clock as well.
  bool gridShows() { return home()->mainMenuView()->superview() == home()->view(); }
  bool panelShows() { return home()->userMenuView()->superview() == home()->view(); }
};

// ---- Layout.

TEST(TWLMainViewControllerTest, PanelsFollowTheScreenSize) {
  struct Case {
    // The strip and its icon are placed from top, the height of the upper picture. With top 253
    // the strip begins at 253 - 53 = 200 and the icon at 253 - 34.5 = 218.5. rowStep is the
    // distance from one tile row to the next, so a grid of two rows is 2 * 139 = 278 high.
    kit::ScreenProfile profile;
    double top, ringY, gridY, tileHeight, rowStep, panelTileHeight, panelGap, logoutInset;
  };
  // The two 480 profiles differ only in system version. On 6.1 the grid starts 10 points higher,
  // the panel's tiles are 10 points shorter, their gap is 5 instead of 10, and the logout button
  // keeps 30 points from the bottom instead of 15.
  const Case cases[] = {
      {kit::ScreenProfile::phone568("7.0"), 253, 36, 282, 118, 139, 108, 20, 15},
      {kit::ScreenProfile::phone480("7.0"), 230, 23, 250, 98, 109, 88, 10, 15},
      {kit::ScreenProfile::phone480("6.1"), 230, 23, 240, 98, 109, 78, 5, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile.systemVersion + " " + std::to_string(c.profile.size.height));
    OldHomeApp app(c.profile);
    app.start();
    auto home = app.home();
    ASSERT_TRUE(home);
    const double h = c.profile.size.height;
    EXPECT_FALSE(home->topBarView()) << "no top bar";
    EXPECT_EQ(home->topbgImageView()->frame(), (kit::Rect{0, 0, 320, c.top}));
    EXPECT_EQ(home->glowImageView()->frame(), (kit::Rect{108, c.ringY, 100, 100}));
    EXPECT_EQ(home->propertyView()->frame(), (kit::Rect{0, c.top - 53, 320, 53}));
    EXPECT_EQ(home->propertyImageView()->frame(), (kit::Rect{35, c.top - 34.5, 18, 18}));
    EXPECT_EQ(home->mainMenuView()->frame(), (kit::Rect{0, c.gridY, 320, 2 * c.rowStep}));
    auto tiles = app.tiles();
    ASSERT_EQ(tiles.size(), 6u);
    // Three tiles to a row. Tile 4 on the tall phone is in column 4 % 3 = 1 and row 4 / 3 = 1, so
    // it sits at x 14 + 102 = 116 and y 139. The step of 102 leaves 15 points between tiles 87
    // wide.
    for (size_t i = 0; i < tiles.size(); ++i)
      EXPECT_EQ(tiles[i]->frame(), (kit::Rect{14 + 102.0 * static_cast<double>(i % 3),
                                               c.rowStep * static_cast<double>(i / 3), 87, c.tileHeight}))
          << i;

    auto panel = home->userMenuView();
    EXPECT_EQ(panel->frame(), (kit::Rect{0, c.top + 5, 320, h - c.top}));
    auto panelTile = panel->viewWithTag(1014);
    ASSERT_TRUE(panelTile);
    // 218 is 14 + 2 * 102, so this tile stands in the third column, on the same column positions
    // as the grid.
    EXPECT_EQ(panelTile->frame(), (kit::Rect{218, c.panelGap, 87, c.panelTileHeight}));
    // Takes the first direct subview that is a button as the logout button. Another button placed
    // before it in the panel would be measured in its place.
    auto logout = std::find_if(panel->subviews().begin(), panel->subviews().end(),
                               [](const auto& v) { return std::dynamic_pointer_cast<kit::Button>(v) != nullptr; });
    ASSERT_NE(logout, panel->subviews().end());
    // Measured from the panel's bottom edge in the panel's own coordinates. On the tall phone the
    // panel is 568 - 253 = 315 high, so the button ends at 300.
    EXPECT_DOUBLE_EQ((*logout)->frame().maxY(), panel->frame().height() - c.logoutInset);
  }
}

TEST(TWLMainViewControllerTest, GridShowsTheSelectedServicesWithTheMoreTileDashed) {
  OldHomeApp app;
  app.start();
  // The order matters as well as the content: the selected services come first in menu order and
  // "更 多" closes the grid.
  EXPECT_EQ(app.tileTags(), (std::vector<int>{1000, 1053, 1002, 1049, 1004, kTWLMenuTagMore}));
  auto collection = app.tile(1000);
  EXPECT_EQ(collection->backgroundColor(), kit::Color::rgb(0x7c, 0xce, 0xff));
  auto title = app.driver.find<kit::Label>("当面收款", kit::TextMatch::Exact, collection.get());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textColor(), kit::Color::white());
  EXPECT_EQ(title->font(), kit::Font::named("ArialMT", 16));

  auto more = app.tile(kTWLMenuTagMore);
  auto outline = app.driver.find<TWLDashedOutlineView>(more.get());
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->frame(), more->bounds());
  EXPECT_EQ(outline->dashPattern(), (std::vector<double>{1, 4}));
  // As drawn: one dashed stroke in the outline's colour, and no solid line under it.
  kit::RecordingCanvas drawn;
  // The tile is drawn onto a canvas that records commands, so the check covers what is really
  // painted and not only what the outline view says about itself.
  kit::drawView(*more, drawn);
  int dashed = 0;
  for (const auto& command : drawn.commands()) {
    // Anything but a stroke is passed over. A solid border would carry no dash pattern and fail
    // the comparison below, and the final count of 1 fails if nothing was stroked or the outline
    // was drawn twice.
    if (!command.as<kit::draw::StrokeRect>() && !command.as<kit::draw::StrokePath>()) continue;
    EXPECT_EQ(command.state.dash, (std::vector<double>{1, 4})) << command.describe();
    EXPECT_EQ(command.state.strokeColor, kit::Color::rgb(67, 37, 83)) << command.describe();
    ++dashed;
  }
  EXPECT_EQ(dashed, 1);
  EXPECT_EQ(app.driver.find<kit::Label>("更 多", kit::TextMatch::Exact, more.get())->textColor(),
            kit::Color::rgb(188, 190, 196));

  // A colour written without "0x" is the same colour.
  TWLTool::removeMenuListSelected(1004);
  TWLTool::addMenuListSelected(1009);  // "6ec0f6"
  // Changing the selection through TWLTool is followed by showMainMenu(), which lays the grid out
  // from the new selection, so that the tile for 1009 is there to look at.
  app.home()->showMainMenu();
  EXPECT_EQ(app.tile(1009)->backgroundColor(), kit::Color::rgb(0x6e, 0xc0, 0xf6));
}

// Every tile's title, on the grid and on the user panel, is ArialMT 16 on its tile and
// shows whole at that size, the widest ("Varkelo挣财", 86.25 points in 87) as well.
TEST(TWLMainViewControllerTest, TileTitlesAreSetInOneSize) {
  OldHomeApp app;
  app.startSignedIn();
  auto home = app.home();
  auto wide = app.driver.find<kit::Label>("Varkelo挣财", kit::TextMatch::Exact, app.tile(1049).get());
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->font(), kit::Font::named("ArialMT", 16));
  ASSERT_TRUE(app.driver.tap(*home->glowImageView()));
  // Longer than the slide, so both panels are measured with the user panel at rest.
  app.advance(0.6);
  size_t titles = 0;
  // The grid has left the home's view by now, but it keeps its tiles, so their titles can be
  // checked along with the panel's.
  for (const auto& panel : {home->mainMenuView(), home->userMenuView()}) {
    for (const auto& tile : panel->subviews()) {
      if (tile->tag() == 0) continue;  // the logout button
      for (const auto& view : tile->subviews()) {
        auto title = std::dynamic_pointer_cast<kit::Label>(view);
        // Other views inside a tile, and labels without text, have no title to measure.
        if (!title || title->text().empty()) continue;
        ++titles;
        EXPECT_EQ(title->font(), kit::Font::named("ArialMT", 16)) << title->text();
        // A title could miss being whole at its size in three ways: by reaching past the tile's
        // edge, by being cut short, or by being shrunk to fit. Each is ruled out on its own line,
        // since a shrunk title would pass the first two.
        EXPECT_LE(title->frame().maxX(), tile->bounds().width()) << title->text();
        EXPECT_FALSE(title->shown().cut) << title->text();
        EXPECT_EQ(title->shown().scale, 1) << title->text();
      }
    }
  }
  // Guards the loop itself: had it found no titles, the checks inside would all have passed
  // without looking at anything. The grid has six tiles, so more than six means the panel
  // contributed too.
  EXPECT_GT(titles, 6u) << "the grid's and the panel's";
}

TEST(TWLMainViewControllerTest, PartnerStockTileNeedsLoginAndPermission) {
  OldHomeApp app;
  // The stock entry takes the place of 1004 in the selection and stays selected throughout.
  // Whether its tile is built then depends only on login and permission.
  TWLTool::removeMenuListSelected(1004);
  TWLTool::addMenuListSelected(1052);
  app.answerData("WhetherAccessToFunction", {{"resultBean", {{"gpFlag", "1"}}}});
  app.start();
  EXPECT_EQ(app.tile(1052), nullptr) << "signed out";
  TWLTool::hasLogin(true);
  TWLTool::userInfo(user());
  // The login state was changed behind the screen's back, so initAction() stands in for another
  // appearance. It asks for the permission, and the reply to that request is what rebuilds the
  // grid.
  app.home()->initAction();
  app.settle();
  EXPECT_TRUE(app.home()->hasPXHVAuthority());
  EXPECT_TRUE(app.tile(1052)) << "the permission reply rebuilt the grid";

  // The permission can also be withdrawn: a later "0" takes the tile off although 1052 is still
  // among the selected services.
  app.answerData("WhetherAccessToFunction", {{"resultBean", {{"gpFlag", "0"}}}});
  app.home()->initAction();
  app.settle();
  EXPECT_EQ(app.tile(1052), nullptr);
}

// ---- Panels.

TEST(TWLMainViewControllerTest, AvatarOpensTheUserPanelAndTheBackArrowTheGrid) {
  OldHomeApp app;
  app.startSignedIn();
  auto home = app.home();
  ASSERT_TRUE(app.driver.tap(*home->glowImageView()));
  EXPECT_TRUE(app.panelShows());
  EXPECT_FALSE(app.gridShows());
  // mainPage() is the record of which panel is up; it is false while the user panel shows.
  EXPECT_FALSE(home->mainPage());
  EXPECT_EQ(home->barcodeOrBackToMainImageView()->imageName(), "registration_nav_back");
  // The corner icon and the avatar each serve both panels, and their tags decide what a tap does.
  // On the grid the icon is the code and the avatar opens the user panel; on the panel the icon
  // leads back and the avatar changes the picture. Image and tag have to change together.
  EXPECT_EQ(home->barcodeOrBackToMainImageView()->tag(), kTWLMainPageBackToGrid);
  EXPECT_EQ(home->glowImageView()->tag(), kTWLMainPageChangePicture);
  // It slides in from the right.
  EXPECT_DOUBLE_EQ(home->userMenuView()->center().x, 480);
  // The panel starts with its centre at 480, one screen width of 320 to the right of its resting
  // centre at 160. After 0.6 seconds the slide is over and its left edge is at 0.
  app.advance(0.6);
  EXPECT_EQ(home->userMenuView()->frame().x(), 0);
  EXPECT_TRUE(app.driver.find<kit::Button>("安全退出"));

  ASSERT_TRUE(app.driver.tap(*home->barcodeOrBackToMainImageView()));
  EXPECT_TRUE(app.gridShows());
  EXPECT_FALSE(app.panelShows());
  EXPECT_EQ(home->barcodeOrBackToMainImageView()->imageName(), "main_barcode_ZZZ");
  EXPECT_EQ(home->barcodeOrBackToMainImageView()->tag(), kTWLMainPageCode);
  EXPECT_EQ(home->glowImageView()->tag(), kTWLMainPageUserPanel);
  // The mirror image of the panel's entry: 160 - 320 = -160, one width to the left of the resting
  // place.
  EXPECT_DOUBLE_EQ(home->mainMenuView()->center().x, -160) << "it slides in from the left";
  app.advance(0.6);
  EXPECT_EQ(home->mainMenuView()->frame().x(), 0);
}

TEST(TWLMainViewControllerTest, SignedOutTheAvatarAsksForLoginAndOfflineNothingSwitches) {
  OldHomeApp app;
  app.start();
  auto home = app.home();
  // Both labels are built from white-label texts, so the expected strings are put together the
  // same way instead of being written out.
  EXPECT_EQ(home->userNameLabel()->text(), "点此登录" + TWLTool::whiteLabelText(kTWLIPAppName));
  EXPECT_EQ(home->userMobileLabel()->text(), "Welcome to " + TWLTool::whiteLabelText(kTWLEnglish));
  ASSERT_TRUE(app.driver.tap(*home->glowImageView()));
  app.settle();
  auto login = app.topAs<FakeLogin>();
  ASSERT_TRUE(login);
  // The login is told which page was asked for. What becomes of that page afterwards is decided by
  // whoever hears of the success.
  EXPECT_EQ(login->pageId, kTWLMainPageUserPanel);
  // The login screen hands 1019 back to nobody: it only closes.
  TWLTool::hasLogin(true);
  TWLTool::userInfo(user());
  // The login is popped by hand after the user has been stored, without succeed(). The new name
  // and number on the labels therefore come from the home appearing again, not from a login
  // callback.
  app.stack().pop(false);
  app.settle();
  EXPECT_TRUE(app.gridShows());
  EXPECT_EQ(home->userNameLabel()->text(), "王五");
  EXPECT_EQ(home->userMobileLabel()->text(), "13800138000");

  ASSERT_TRUE(app.driver.tap(*home->glowImageView()));
  ASSERT_TRUE(app.panelShows());
  // The network is lost only once the panel is open, because the tap on the avatar would not have
  // switched panels offline.
  app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(app.driver.tap(*home->barcodeOrBackToMainImageView()));
  ASSERT_EQ(app.app.alerts->shown.size(), 1u);
  EXPECT_EQ(app.app.alerts->shown[0], (testing::ShownAlert{"提示", "请检查您的网络是否可用，然后重试！", "确定"}));
  EXPECT_TRUE(app.panelShows()) << "even the back arrow needs the network";
}

// ---- Tiles.

// A long press marks a tile for removal while signed in, except the first three and
// "更 多". The farm shop takes the mark, but the menu keeps it: the mark's tap only
// rebuilds the grid.
TEST(TWLMainViewControllerTest, LongPressOffersToRemoveTiles) {
  struct Case {
    // marked tells whether the long press puts the remove mark on the tile, removed whether
    // tapping that mark then takes the service out. For 1053 the two differ.
    int tag;
    bool signedIn, marked, removed;
  };
  const Case cases[] = {
      {1000, true, false, false}, {1002, true, false, false}, {kTWLMenuTagMore, true, false, false},
      {1053, true, true, false},  {1049, true, true, true},   {1004, true, true, true},
      {1053, false, false, false}, {1004, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag) + (c.signedIn ? " signed in" : " signed out"));
    OldHomeApp app;
    if (c.signedIn) app.startSignedIn();
    else app.start();
    // One mark view serves the whole grid and is moved onto the tile that was pressed. Its
    // superview therefore tells which tile is marked, and no superview means none is.
    auto mark = app.home()->menuClearImageView();
    const auto before = app.tileTags();
    // Holding this pointer keeps the old button alive after the rebuild, so the later comparison
    // by address cannot be fooled by a new button reusing the same memory.
    auto tile = app.tile(c.tag);
    ASSERT_TRUE(tile);
    app.longPress(*tile);
    // A tile that dims under the finger has to be back at full opacity once the finger is lifted.
    EXPECT_DOUBLE_EQ(tile->alpha(), 1.0);
    EXPECT_EQ(app.stack().screens().size(), 1u) << "a long press is no tap";
    EXPECT_EQ(mark->superview() == tile, c.marked);
    if (!c.marked) continue;
    EXPECT_EQ(mark->frame(), (kit::Rect{0, 0, 30, 30}));
    EXPECT_EQ(mark->imageName(), "sell_bag_clear");
    ASSERT_TRUE(app.driver.tap(*mark));
    EXPECT_FALSE(mark->superview());
    EXPECT_NE(app.tile(c.tag), tile) << "the grid is built anew";
    // Only the removed tag goes; the others keep their order. Taking out 1049 leaves 1000, 1053,
    // 1002, 1004 and "更 多".
    auto expected = before;
    if (c.removed) std::erase(expected, c.tag);
    EXPECT_EQ(app.tileTags(), expected);
    // The mark lies on top of its tile, so its tap must not also reach the tile and open the
    // service.
    EXPECT_EQ(app.stack().screens().size(), 1u);
  }
}

TEST(TWLMainViewControllerTest, ATapElsewhereTakesTheRemoveMarkAway) {
  OldHomeApp app;
  app.startSignedIn();
  auto mark = app.home()->menuClearImageView();
  app.longPress(*app.tile(1004));
  ASSERT_EQ(mark->superview(), app.tile(1004));
  // On the 568 high screen this point is below the avatar ring, which ends at 136, and above the
  // balance strip, which starts at 200. The tap thus meets neither the grid nor a control that
  // would switch panels.
  ASSERT_TRUE(app.driver.tapAt({160, 190}));
  EXPECT_FALSE(mark->superview());
  EXPECT_EQ(app.tileTags(), (std::vector<int>{1000, 1053, 1002, 1049, 1004, kTWLMenuTagMore}));
  // A removal is kept in the menu file.
  app.longPress(*app.tile(1049));
  // The earlier tap elsewhere only took the mark off. This one removes the service, and the menu
  // is then found written to its file in the temporary directory.
  ASSERT_TRUE(app.driver.tap(*mark));
  EXPECT_TRUE(std::filesystem::exists(app.app.runtime.directories().temporary() / kTWLMenuFile));
}

TEST(TWLMainViewControllerTest, MoreTileAddsAServiceToTheGrid) {
  OldHomeApp app;
  // A standing answer, because the home asks for the permission at each appearance and this test
  // returns to it from the list.
  app.app.service->answerAlways("WhetherAccessToFunction", Answer::ok({{"data", R"({"resultBean":{"gpFlag":"0"}})"}}));
  app.startSignedIn();
  // Takes 1004 off the grid, which should make the list offer it again; the count further down
  // checks that.
  TWLTool::removeMenuListSelected(1004);
  app.home()->showMainMenu();
  ASSERT_TRUE(app.driver.tap(*app.tile(kTWLMenuTagMore)));
  app.settle();
  auto more = app.topAs<TWLMainMoreViewController>();
  ASSERT_TRUE(more);
  EXPECT_FALSE(app.stack().lastOperation().animated);
  EXPECT_TRUE(app.driver.find<kit::Label>("更多"));
  std::vector<int> offered;
  for (const auto& item : more->menuUnselectedList()) offered.push_back(item.tag);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 1052), 0) << "no stock entry without permission";
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 1004), 1);
  const auto it = std::find(offered.begin(), offered.end(), 1003);
  ASSERT_NE(it, offered.end());

  // Rows follow menuUnselectedList(), so the distance from its beginning is the row to select.
  ASSERT_TRUE(app.driver.selectRow(*more->tableView(), {0, static_cast<int>(it - offered.begin())}));
  app.settle();
  EXPECT_EQ(app.top(), app.home()) << "the list goes back at once";
  // The new service goes to the end of the selection, just before "更 多", and the grid has been
  // rebuilt by the time the home is back on top.
  EXPECT_EQ(app.tileTags(), (std::vector<int>{1000, 1053, 1002, 1049, 1003, kTWLMenuTagMore}));

  // Opened again, the list no longer offers it.
  app.home()->navigateToPage(kTWLMenuTagMore);
  app.settle();
  more = app.topAs<TWLMainMoreViewController>();
  ASSERT_TRUE(more);
  for (const auto& item : more->menuUnselectedList()) EXPECT_NE(item.tag, 1003);
}

// ---- Dispatch.

TEST(TWLMainViewControllerTest, EachPageTagOpensItsScreen) {
  // Where a lambda is given, it checks what was handed to the opened screen as well as its type:
  // 1002 and "更 多" receive the permission, 1004 the normal kind of withdrawal. An entry with empty
  // braces names no screen to expect.
  const Page pages[] = {
      {1000, opens<TWLCollectionViewController>()},
      {1001, opens<TWLSellMainViewController>()},
      {1002, opens<TWLServiceViewController>([](auto& s) { return s.hasPXHVAuthority(); })},
      {1003, opens<TWLTransactionViewController>()},
      {1004, opens<TWLWithdrawalViewController>([](auto& s) { return s.withdrawalType() == kTWLWithdrawalTypeNormal; })},
      {1006, opens<TWLCreditCardRepayment_Scene_Home>()},
      {1010, opens<TWLServiceMobilePaymentViewController>()},
      {1011, opens<TWLServiceJDRechargeViewController>()},
      {1013, {}},
      {kTWLMainPageSettings, opens<TWLSettingViewController>()},
      {kTWLMainPageCode, {}},
      {1036, opens<TWLServiceYMXRechargeViewController>()},
      {1045, {}, false, true},
      {1046, opens<TWLServicePublicPaymentChooseViewController>(), true},
      {1049, opens<TWLFinancialManagementViewController>(), true},
      {1050, opens<TWLServiceCreditCardManagementViewController>(), true},
      {1053, opens<TWLGoodFarmingShopViewController>(), true},
      {kTWLMenuTagMore, opens<TWLMainMoreViewController>([](auto& s) { return s.hasPXHVAuthority(); })},
      {1054, {}},
      {4711, {}},
  };
  OldHomeApp app;
  app.startSignedIn();
  // The card manager stays open once it has its token.
  app.answerData("GetCreditManagerToken", {{"accessToken", "t"}});
  auto home = app.home();
  // Set by hand after sign-in, so there is a true value for 1002 and "更 多" to pass on; their
  // checks would fail if it were lost on the way.
  home->setHasPXHVAuthority(true);
  for (const Page& page : pages) {
    SCOPED_TRACE(page.tag);
    // A page that has a tile on the grid is opened by a real tap, which also tests that the tile
    // leads to the dispatcher. Tags without a tile are given to navigateToPage() directly.
    if (auto tile = app.tile(page.tag))
      ASSERT_TRUE(app.driver.tap(*tile));
    else
      home->navigateToPage(page.tag);
    // One application serves the whole table, so each entry starts from the stack as the previous
    // check left it.
    testing::expectPageOpened(app, home, page, app.developingShown());
  }
  // Kept out of the table because opening it begins with a request: one WhetherCertification must
  // have been sent.
  home->navigateToPage(1052);
  app.settle();
  EXPECT_EQ(app.sent("WhetherCertification"), 1u) << "the partner stock entry asks first";
}

TEST(TWLMainViewControllerTest, SignedOutPagesAskForLoginExceptSettingsAndCode) {
  OldHomeApp app;
  app.start();
  ASSERT_TRUE(app.driver.tap(*app.home()->settingImageView()));
  app.settle();
  EXPECT_TRUE(app.topAs<TWLSettingViewController>()) << "no login for the settings";
  // The home has to be on top again before its corner icon can be tapped.
  app.stack().popToRoot(false);
  app.settle();
  ASSERT_TRUE(app.driver.tap(*app.home()->barcodeOrBackToMainImageView()));
  app.settle();
  EXPECT_EQ(app.top(), app.home()) << "the code icon does nothing";

  ASSERT_TRUE(app.driver.tap(*app.tile(kTWLMenuTagMore)));
  app.settle();
  auto login = app.topAs<FakeLogin>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->pageId, kTWLMenuTagMore);
  // The home makes itself the login's delegate, so a success comes back to it together with the
  // page that was asked for. Both are needed for the list to open below.
  EXPECT_EQ(login->delegate(), app.home());
  login->succeed();
  app.settle();
  EXPECT_TRUE(app.topAs<TWLMainMoreViewController>()) << "after the login the list opens";
}

// Right after the login that "更 多" asked for, the list waits for the stock entry's
// permission that the home asks for as it appears again, and offers what it allows; an
// answer that does not come through leaves the permission as it was.
TEST(TWLMainViewControllerTest, MoreAfterItsLoginOpensWithTheAnsweredPermission) {
  struct Case {
    const char* name;
    // The answer to the permission request, and whether the stock entry is then expected in the
    // list.
    Answer answer;
    bool offered;
  };
  const Case cases[] = {
      {"allowed", Answer::ok({{"data", R"({"resultBean":{"gpFlag":"1"}})"}}), true},
      {"not allowed", Answer::ok({{"data", R"({"resultBean":{"gpFlag":"0"}})"}}), false},
      {"lost", Answer::failure(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OldHomeApp app;
    app.start();
    ASSERT_TRUE(app.driver.tap(*app.tile(kTWLMenuTagMore)));
    app.settle();
    auto login = app.topAs<FakeLogin>();
    ASSERT_TRUE(login);
    // The answer is scripted and the service put on hold before the login succeeds, because the
    // home sends the request as soon as it appears again. Holding opens the gap in which the
    // waiting can be seen.
    app.app.service->answer("WhetherAccessToFunction", c.answer);
    app.app.service->hold(true);
    login->succeed();
    app.settle();
    EXPECT_EQ(app.top(), app.home()) << "the list waits for the permission";
    // While the answer is out, the home remembers the tag of the page it owes the user. One tag is
    // remembered, and 0 stands for none.
    EXPECT_EQ(app.home()->pageAwaitingAuthority(), kTWLMenuTagMore);
    // Delivers the held answers. In the lost case the failure must still open the list, or the
    // user would wait for good; the permission keeps its starting value, false.
    app.app.service->releaseAll();
    app.settle();
    auto more = app.topAs<TWLMainMoreViewController>();
    ASSERT_TRUE(more);
    EXPECT_EQ(more->hasPXHVAuthority(), c.offered);
    const auto& offered = more->menuUnselectedList();
    // The list itself has to agree with the flag: the entry is there once with the permission and
    // not at all without it.
    EXPECT_EQ(std::count_if(offered.begin(), offered.end(), [](const auto& item) { return item.tag == 1052; }),
              c.offered ? 1 : 0);
    EXPECT_EQ(app.home()->pageAwaitingAuthority(), 0);
  }
}

// A page waiting for the permission does not open over a screen opened meanwhile.
TEST(TWLMainViewControllerTest, APageWaitingForThePermissionStaysShutBehindAnotherScreen) {
  OldHomeApp app;
  app.startSignedIn();
  app.app.service->answer("WhetherAccessToFunction", Answer::ok({{"data", R"({"resultBean":{"gpFlag":"1"}})"}}));
  app.app.service->hold(true);
  // Sends the permission request, which stays on hold. Page 1002 needs the answer and is put off,
  // while the settings below do not need it and open at once.
  app.home()->initAction();
  app.home()->navigateToPage(1002);
  EXPECT_EQ(app.home()->pageAwaitingAuthority(), 1002);
  app.home()->navigateToPage(kTWLMainPageSettings);
  app.settle();
  ASSERT_TRUE(app.topAs<TWLSettingViewController>());
  app.app.service->releaseAll();
  app.settle();
  EXPECT_TRUE(app.topAs<TWLSettingViewController>());
  // The waiting page is dropped, not postponed: its tag is cleared, so it cannot open later when
  // the settings are closed.
  EXPECT_EQ(app.home()->pageAwaitingAuthority(), 0);
}

// A panel entry with the two user fields that decide where tag 1016 leads.
struct UserPage {
  std::string authenFlag, userType;
  Page page;
};

TEST(TWLMainViewControllerTest, EachUserPanelTileOpensItsScreen) {
  // For 1016 the screen depends on the user: flag "0" leads to the choice of type, "5" to the
  // individual registration, "4" to the individual details with the power flag, and "2" with type
  // "01" to the merchant details. Tag 1049 opens another screen here than it does from the grid.
  const UserPage pages[] = {
      {"3", "00", {1003, opens<TWLTransactionViewController>()}},
      {"3", "00", {1004, opens<TWLWithdrawalViewController>()}},
      {"3", "00", {1014, opens<TWLUserMesasgeViewController>()}},
      {"3", "00", {1015, opens<TWLUserPasswordTypeViewController>()}},
      {"3", "00", {1017, opens<TWLMainTarnwelIntroductionViewController>()}},
      {"3", "00", {1049, opens<TWLMyManageFinancialViewController>(), true}},
      {"0", "00", {1016, opens<TWLUserAuthenticationTypeViewController>()}},
      {"5", "00", {1016, opens<TWLUserIndividualRegisterViewController>(), true}},
      {"4", "00",
       {1016,
        opens<TWLUserIndividualAuthenticationDetailViewController>([](auto& s) { return s.powerFlag() == "0"; })}},
      {"2", "01", {1016, opens<TWLUserMerchantAuthenticationDetailViewController>()}},
      {"3", "02", {1016, {}}},
      {"3", "00", {4711, {}}},
  };
  for (const UserPage& entry : pages) {
    SCOPED_TRACE(std::to_string(entry.page.tag) + " " + entry.authenFlag + " " + entry.userType);
    OldHomeApp app;
    app.answerData("GetPowerMessage", {{"FLAG", "0"}});
    // Signs in as flag "3" and type "00", for which the power flag is asked, and only then puts
    // the entry's user in place. Starting as, say, "2" and "00" would send no such request, and
    // powerFlag() would not be known to be "0".
    app.startSignedIn(user("3"));
    TWLTool::userInfo(user(entry.authenFlag, entry.userType));
    auto home = app.home();
    ASSERT_EQ(home->powerFlag(), "0");
    home->navigateToPage(kTWLMainPageUserPanel);
    app.settle();
    // Uses the real tile where the panel has one; a tag without a tile goes to the panel's own
    // dispatcher, which is separate from navigateToPage().
    if (auto tile = home->userMenuView()->viewWithTag(entry.page.tag))
      ASSERT_TRUE(app.driver.tap(*tile));
    else
      home->navigateToUserMenu(entry.page.tag);
    testing::expectPageOpened(app, home, entry.page, false);
  }
}

// ---- Start-up chain.

TEST(TWLMainViewControllerTest, ActivityPictureShowsThreeSecondsBeforeTheUpdateCheckAndHelpPages) {
  OldHomeApp app;
  // The picture is already kept under its goodname with .png added, so the chain can show it from
  // disk and the address in the reply does not have to answer.
  const auto folder = app.app.runtime.directories().library() / "ActivePic";
  std::filesystem::create_directories(folder);
  kit::Bytes png = kit::encodePng(kit::Image::solid({32, 57}, kit::Color::rgb(250, 200, 0)));
  ASSERT_TRUE(kit::writeFileAtomically(folder / "spring.png", std::string(png.begin(), png.end())));
  app.answerData("GetActivePictures",
                 {{"resultBean", json::array({{{"goodpic", "http://127.0.0.1:9/spring.png"}, {"goodname", "spring"}}})}});
  app.start();  // two seconds of launch picture
  auto home = app.home();
  EXPECT_EQ(app.app.service->requestsFor("GetActivePictures")[0].field("flag"), "activePic");
  // Finds the picture as an image view that holds an actual image and sits directly on the home's
  // view. Exactly one is expected.
  auto layers = app.driver.findAll([&](const kit::View& v) {
    auto* image = dynamic_cast<const kit::ImageView*>(&v);
    return image && image->image().image && v.superview() == home->view();
  });
  ASSERT_EQ(layers.size(), 1u);
  // The screen takes no touches while the picture covers it, so this must be undone when the
  // picture goes, as checked below.
  EXPECT_FALSE(home->view()->isUserInteractionEnabled());
  EXPECT_EQ(app.sent("ClientUpdate2"), 0u) << "the update check waits for the picture";

  // Its three seconds began when the launch picture went, not under it.
  app.advance(1.5);
  EXPECT_TRUE(layers[0]->superview());
  // Together with the 1.5 seconds before, this makes 3.5, past the three the picture is meant to
  // stay.
  app.advance(2.0);
  EXPECT_FALSE(layers[0]->superview());
  EXPECT_TRUE(home->view()->isUserInteractionEnabled());
  // The complete list of requests for a signed-out start: the update check comes before the help
  // pages, and nothing tied to a user is sent.
  EXPECT_EQ(app.sentCodes(), (std::vector<std::string>{"GetActivePictures", "ClientUpdate2", "GetUserNote"}));
}

// A kept file that is no picture is not shown from the cache but fetched again; an answer
// that is no picture is never kept.
TEST(TWLMainViewControllerTest, OnlyAPictureIsKeptAsTheActivityPicture) {
  OldHomeApp app;
  const auto folder = app.app.runtime.directories().library() / "ActivePic";
  std::filesystem::create_directories(folder);
  // The name is that of a picture but the content is not, so the file's existence alone must not
  // be enough for it to be shown.
  ASSERT_TRUE(kit::writeFileAtomically(folder / "spring.png", "<html>portal</html>"));
  app.answerData("GetActivePictures",
                 {{"resultBean", json::array({{{"goodpic", "http://127.0.0.1:9/spring.png"}, {"goodname", "spring"}}})}});
  app.start();
  // Leaves time for the fetch to end. The address gives no picture, so the file stays away.
  app.advance(4);
  EXPECT_FALSE(std::filesystem::exists(folder / "spring.png")) << "dropped and asked for again";
  // With no picture to show, the screen must not be left without touches.
  EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
}

// A first picture without its address or name (or with a name that cannot be kept) lets
// the chain go on at once; an empty list ends it: no update check, no help pages.
TEST(TWLMainViewControllerTest, WithoutAPictureTheChainGoesOnAtOnceAndAnEmptyListEndsIt) {
  // sentOn holds for both later requests, since the update check and the help pages are sent or
  // left out together.
  struct Case {
    json reply;
    size_t sentOn;
  };
  const Case cases[] = {
      {{{"resultBean", json::array()}}, 0},
      {{{"resultBean", json::array({{{"goodpic", "http://127.0.0.1:9/x.png"}}})}}, 1},
      {{{"resultBean", json::array({{{"goodpic", "http://127.0.0.1:9/x.png"}, {"goodname", "../x"}}})}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    OldHomeApp app;
    app.answerData("GetActivePictures", c.reply);
    // The clock is not advanced after this, so the counts below show that the chain went on
    // without waiting out the picture's three seconds.
    app.start();
    EXPECT_EQ(app.sent("ClientUpdate2"), c.sentOn);
    EXPECT_EQ(app.sent("GetUserNote"), c.sentOn);
    EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
  }
}

// ---- Replies.

json updateOffer(const std::string& version, const std::string& must) {
  // A must of "y" makes the offer a forced one. The address sits beside the version in the
  // summary, while the text for the message comes from the list in resultBean.
  return {{"summary", {{"version", version}, {"must", must}, {"updateUrl", "https://update.tarnwel.net/app"}}},
          {"resultBean", json::array({{{"updateContent", "修复已知问题"}}})}};
}

// An activity-picture answer whose first entry names no picture: the start-up chain goes
// on at once to the update check and the help pages.
json noActivityPicture() {
  json list = json::array();
  list.push_back({{"goodpic", ""}});
  return {{"resultBean", list}};
}

TEST(TWLMainViewControllerTest, UpdateOfferComparesVersionsAsNumbersAndForcedComesBack) {
  struct Case {
    const char* version;
    const char* must;
    bool offered;
  };
  // As text, "2.10.0" would sort before "2.9.9"; as numbers, 10 is above 9. The first being
  // offered and the third not puts the running version at 2.9.9 or above and below 2.10.0. The
  // third case also shows that a "y" does not force a version that is not newer.
  const Case cases[] = {{"2.10.0", "n", true}, {"3.0.0", "y", true}, {"2.9.9", "y", false}, {"2.9", "n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    OldHomeApp app;
    app.answerData("GetActivePictures", noActivityPicture());
    app.answerData("ClientUpdate2", updateOffer(c.version, c.must));
    app.start();
    auto alert = app.driver.alert();
    ASSERT_EQ(alert != nullptr, c.offered);
    if (!alert) continue;
    EXPECT_EQ(alert->title(), "已发现新版本，请更新");
    EXPECT_EQ(alert->message(), "更新说明\n修复已知问题");
    // A forced offer has the one button only, so there is no way to decline it.
    const bool forced = std::string(c.must) == "y";
    EXPECT_EQ(alert->buttonCount(), forced ? 1 : 2);
    ASSERT_TRUE(app.driver.pressAlertButton("确定"));
    app.settle();
    EXPECT_EQ(app.device.urlOpener().openings().back().url, "https://update.tarnwel.net/app");
    // Confirming opens the address in both cases, but only the forced offer is up again
    // afterwards.
    EXPECT_EQ(app.driver.alert() != nullptr, forced);
    if (!forced) continue;
    // Every appearance shows it again, once.
    app.home()->initAction();
    // The forced offer is still up when the home appears again, so this counts the alerts to see
    // that a second one was not stacked on the first.
    EXPECT_EQ(kit::Alert::allShown().size(), 1u);
  }
}

// Every help-list reply counts, whatever its code: one without a list (a lost answer)
// keeps the pages, puts the white-label phone back and forgets the help version; an
// error reply that carries a list is read as any other.
TEST(TWLMainViewControllerTest, HelpPagesAreReadFromEveryReply) {
  OldHomeApp app;
  // The state from an earlier run: two stored pages, help version "7" and a phone number. Each has
  // its own rule in the replies that follow.
  app.defaults().setDictionary(kTWLHelpInfoList, {{"aboutUs.info", "https://help.tarnwel.net/old-about"},
                                                  {"korvessaIndex.info", "https://help.tarnwel.net/index.html"}});
  app.defaults().setString(kTWLHelpInfoVersion, "7");
  app.defaults().setString(kTWLServicePhone, "95566");
  const json names = {{"summary", {{"version", "8"}, {"appPhone", "96666"}}},
                      {"resultBean", json::array({{{"paramId", "aboutUs.info"}, {"insUrl", "https://x.example/a"}}})}};
  // Three replies are queued for three requests: this failure meets the start-up chain, the error
  // with a list the first call by hand, and the reply without a list the second.
  app.app.service->answer("GetUserNote", Answer::failure());
  app.app.service->answer("GetUserNote", Answer::withFields({{"respCode", "9999"},
                                                             {"respDesc", "系统繁忙"},
                                                             {"data", names.dump()}}));
  app.answerData("GetUserNote", {{"summary", {{"version", "8"}, {"appPhone", ""}}}});
  app.answerData("GetActivePictures", noActivityPicture());
  app.start();
  EXPECT_EQ(TWLTool::fetchUserInstruction("aboutUs.info"), "https://help.tarnwel.net/old-about");
  EXPECT_EQ(app.defaults().string(kTWLServicePhone), TWLTool::whiteLabelText(kTWLDefaultServicePhone));
  EXPECT_FALSE(app.defaults().has(kTWLHelpInfoVersion));

  // Sends the pair of requests again without another start, which takes the next reply from the
  // queue.
  app.home()->requestClientUpdateAndHelpInfo();
  app.settle();
  EXPECT_EQ(TWLTool::fetchUserInstruction("aboutUs.info"), "https://x.example/a");
  // The reply named only aboutUs.info. The other page is still there, so new addresses are merged
  // into the stored ones by key and do not replace the whole set.
  EXPECT_EQ(TWLTool::fetchUserInstruction("korvessaIndex.info"), "https://help.tarnwel.net/index.html");
  EXPECT_EQ(app.defaults().string(kTWLHelpInfoVersion), "8");
  EXPECT_EQ(app.defaults().string(kTWLServicePhone), "96666");

  // The same version keeps the phone.
  app.home()->requestClientUpdateAndHelpInfo();
  app.settle();
  // This reply brings an empty phone and no list, yet both the phone and the page address stay.
  // The difference from the first, lost reply is that it names version "8", the one already
  // stored.
  EXPECT_EQ(app.defaults().string(kTWLServicePhone), "96666");
  EXPECT_EQ(TWLTool::fetchUserInstruction("aboutUs.info"), "https://x.example/a");
}

json notice(const std::string& code) {
  return {{"noticeCode", code}, {"title", "通知" + code}, {"noticeContent", "内容"}};
}

TEST(TWLMainViewControllerTest, NoticesBadgeCountsUnreadAndCodesCompareAsNumbers) {
  OldHomeApp app;
  // The highest notice code seen so far; it goes out with the request.
  app.defaults().setString(kTWLPublicMaxNoticeCodeNew, "4");
  // The highest code stands in the middle on purpose of the check: taking the first or the last of
  // the reply would give 5 or 6. As text, "12" would even sort below the stored "4".
  app.answerData("GetPublicNotice", {{"resultBean", json::array({notice("5"), notice("12"), notice("6")})}});
  app.answerData("GetPublicNotice", {{"resultBean", json::array()}});
  app.app.service->answer("GetPublicNotice", Answer::code("3001", "账户状态异常"));
  // The other requests of each appearance succeed, so the last toast is the refusal's
  // (a request with no reply would be told too).
  app.app.service->onUnscripted = [](const auto&) { return Answer::ok(); };
  app.startSignedIn();
  auto home = app.home();
  EXPECT_EQ(app.app.service->requestsFor("GetPublicNotice")[0].field("noticeCode"), "4");
  EXPECT_EQ(app.defaults().string(kTWLPublicMaxNoticeCodeNew), "12") << "12 is above 5";
  // Storage turns the reply around, so 6, which came last, is now first.
  EXPECT_EQ(app.defaults().array(kTWLPublicNoticeNew)[0]["noticeCode"], "6") << "the last of the reply first";
  EXPECT_FALSE(home->messageNumImageView()->isHidden());
  EXPECT_EQ(home->messageNumLabel()->text(), "3");

  // An empty reply still counts the stored unread notices.
  TWLNoticeStore::markRead("5");
  // The next reply in the queue is empty. Three stored notices less the one just marked as read
  // leave 2 on the badge.
  home->initAction();
  app.settle();
  EXPECT_EQ(home->messageNumLabel()->text(), "2");

  home->initAction();
  app.settle();
  // The toast joins a fixed opening with the description that came with the refusal.
  EXPECT_EQ(app.driver.toastText(), "获取消息列表失败！账户状态异常");
}

TEST(TWLMainViewControllerTest, AppearanceRefreshesTheUserAndItsPowerFlag) {
  struct Case {
    // approvedMark stands for the V image, tileMark for the OK image, senior for the flag kept in
    // the tools' shared state.
    Dictionary info;
    bool powerAsked, approvedMark, tileMark, senior;
  };
  Dictionary noName = user("3", "00");
  noName["realName"] = "";
  // The power flag is asked for only in the first case, flag "3" with type "00". Flag "3" earns
  // the approved mark with either type, and flag "2" shows the tile mark without any power
  // request.
  const Case cases[] = {
      {noName, true, true, true, true},  // FLAG "0" shows the tile mark
      {user("3", "01"), false, true, false, false},
      {user("2", "00"), false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.at("authenFlag") + c.info.at("userType"));
    OldHomeApp app;
    app.answerData("GetPowerMessage", {{"FLAG", "0"}});
    app.startSignedIn(c.info);
    auto home = app.home();
    // With an empty real name the label falls back to the white-label application name followed by
    // "用户".
    const std::string expectedName =
        c.info.at("realName").empty() ? TWLTool::whiteLabelText(kTWLIPAppName) + "用户" : c.info.at("realName");
    EXPECT_EQ(home->userNameLabel()->text(), expectedName);
    EXPECT_EQ(app.sent("GetPowerMessage"), c.powerAsked ? 1u : 0u);
    EXPECT_EQ(!home->userAuthenticationVImageView()->isHidden(), c.approvedMark);
    EXPECT_EQ(!home->userAuthenticationOKImageView()->isHidden(), c.tileMark);
    EXPECT_EQ(app.app.context->toolState().seniorAuthenticationFlag, c.senior);
    // The permission is asked once per appearance in each of these cases, unlike the power flag,
    // which depends on the kind of user.
    EXPECT_EQ(app.sent("WhetherAccessToFunction"), 1u);
  }
}

TEST(TWLMainViewControllerTest, AssetsStripShowsAndHidesTheBalances) {
  OldHomeApp app;
  // The first enquiry succeeds and the second is refused. They are used up in that order, so the
  // refusal is still waiting when the balances are asked for the second time.
  app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "12345"}, {"cashAvailableAmt", "5"}}));
  app.app.service->answer("KalvoAcctEnquiry", Answer::code("5001", "账户不存在"));
  app.startSignedIn();
  auto home = app.home();
  ASSERT_TRUE(app.driver.tap(*home->propertyView()));
  app.settle();
  const auto enquiry = app.app.service->requestsFor("KalvoAcctEnquiry");
  ASSERT_EQ(enquiry.size(), 1u);
  EXPECT_EQ(enquiry[0].field("acctType"), "00");
  auto assets = home->propertyDetailLabel();
  auto balance = home->userAvailablePropertyDetailLabel();
  ASSERT_TRUE(assets->superview());
  // Amounts arrive as whole hundredths: "12345" becomes 123.45, and "5" is padded to 0.05.
  EXPECT_EQ(assets->attributedText().value_or(kit::AttributedText{}).plainText(), "123.45\r\n我的资产");
  EXPECT_EQ(balance->attributedText().value_or(kit::AttributedText{}).plainText(), "0.05\r\n可提现余额");
  // The two amounts are centred on the halves of the 320 wide strip, at 80 and 240.
  EXPECT_DOUBLE_EQ(assets->center().x, 80);
  EXPECT_DOUBLE_EQ(balance->center().x, 240);
  EXPECT_DOUBLE_EQ(assets->center().y, home->propertyImageView()->center().y);
  EXPECT_FALSE(home->userPropertyLabel()->superview());
  // The strip's tag records what the next tap does, so it has to turn over together with the
  // labels.
  EXPECT_EQ(home->propertyView()->tag(), kTWLMainPageHideAmounts);

  // Hiding asks the service for nothing: the queued refusal is still there for the tap after this
  // one.
  ASSERT_TRUE(app.driver.tap(*home->propertyView()));
  EXPECT_FALSE(assets->superview());
  EXPECT_TRUE(home->userPropertyLabel()->superview());
  EXPECT_EQ(home->propertyView()->tag(), kTWLMainPageShowAmounts);

  ASSERT_TRUE(app.driver.tap(*home->propertyView()));
  app.settle();
  EXPECT_EQ(app.driver.toastText(), "获取我的资产信息失败！账户不存在");
  // A refused enquiry leaves the prompt in place, so no old amounts come back.
  EXPECT_TRUE(home->userPropertyLabel()->superview());
}

// On a shared phone the next person does not see the last user's money: signing out
// takes the balances off the strip.
TEST(TWLMainViewControllerTest, SigningOutTakesTheBalancesOffTheStrip) {
  OldHomeApp app;
  // In hundredths again, so the strip shows 1000.00, the text searched for after signing out.
  app.app.service->answer("KalvoAcctEnquiry", Answer::ok({{"availableAmt", "100000"}, {"cashAvailableAmt", "80000"}}));
  app.startSignedIn();
  auto home = app.home();
  ASSERT_TRUE(app.driver.tap(*home->propertyView()));
  app.settle();
  ASSERT_TRUE(home->propertyDetailLabel()->superview());
  home->logOut();
  // logOut() only puts up the confirmation; nothing is signed out until "确定" is pressed.
  ASSERT_TRUE(kit::ActionSheet::shown());
  kit::ActionSheet::shown()->press("确定");
  app.settle();
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_FALSE(home->propertyDetailLabel()->superview());
  EXPECT_FALSE(home->userAvailablePropertyDetailLabel()->superview());
  EXPECT_TRUE(home->userPropertyLabel()->superview());
  // Searches what is on the screen for the amount itself, so a copy left in some other label would
  // be found too.
  EXPECT_FALSE(app.driver.findText("1000.00", kit::TextMatch::Containing));
  // The strip is back to its starting state, so the next user's tap asks for that user's own
  // balances.
  EXPECT_EQ(home->propertyView()->tag(), kTWLMainPageShowAmounts);
}

TEST(TWLMainViewControllerTest, LogoutSignsOutLocallyAndShowsTheGrid) {
  OldHomeApp app;
  // Stored beforehand so that its removal at sign-out can be seen.
  app.defaults().setString(kTWLShareKey, "1");
  app.startSignedIn();
  auto home = app.home();
  home->navigateToPage(kTWLMainPageUserPanel);
  app.advance(0.6);
  // Counted after the sign-in requests have gone out. The same number at the end shows that
  // signing out, and the grid coming back after it, sends nothing.
  const size_t before = app.app.service->requests().size();
  ASSERT_TRUE(app.driver.tapText("安全退出"));
  auto sheet = app.driver.actionSheet();
  ASSERT_TRUE(sheet);
  testing::expectConfirmationSheet(*sheet, "安全退出");
  ASSERT_TRUE(app.driver.pressSheetButton("取消"));
  app.settle();
  // Cancelling must leave both the login and the open panel as they were.
  EXPECT_TRUE(TWLTool::hasLogin());
  EXPECT_TRUE(app.panelShows());

  ASSERT_TRUE(app.driver.tapText("安全退出"));
  ASSERT_TRUE(app.driver.pressSheetButton("确定"));
  app.settle();
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_FALSE(app.defaults().has(kTWLShareKey));
  EXPECT_EQ(app.app.service->requests().size(), before) << "no request";
  EXPECT_TRUE(app.gridShows());
  EXPECT_EQ(home->userNameLabel()->text(), "点此登录" + TWLTool::whiteLabelText(kTWLIPAppName));
  // The customer's own picture gives way to the stock one.
  EXPECT_EQ(home->userImageView()->imageName(), "user_pic");
}

TEST(TWLMainViewControllerTest, AvatarFromTheLibraryIsKeptForTheCustomer) {
  OldHomeApp app;
  app.startSignedIn();
  auto home = app.home();
  // The avatar changes the picture only while the user panel is up; on the grid the same tap would
  // open the panel.
  home->navigateToPage(kTWLMainPageUserPanel);
  app.settle();
  ASSERT_TRUE(app.driver.tap(*home->glowImageView()));
  ASSERT_TRUE(app.driver.pressSheetButton("从手机相册选择"));
  app.settle();
  ASSERT_TRUE(home->imagePicker());
  // The image is handed to the handler directly, in place of a choice made in the picker.
  home->handleUserPicture(kit::Image::solid({400, 400}, kit::Color::rgb(10, 120, 200)));
  // The picture is scaled from 400 to 200 wide before it is shown, and the kept file has the same
  // size.
  EXPECT_EQ(home->userImageView()->image().image->width(), 200);
  // The name contains the customerId "C0042" from user(), which keeps the pictures of different
  // customers apart on one phone.
  auto kept = TWLTool::getImageFromTempDirectory("userPictureC0042.png");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->width(), 200);
}

// ---- Screenshot.

TEST(TWLMainViewControllerTest, Screenshot) {
  OldHomeApp app;
  // Two unread notices, so that the badge appears in the picture.
  app.answerData("GetPublicNotice", {{"resultBean", json::array({notice("1"), notice("2")})}});
  app.startSignedIn();
  app.settle();
  // The pictures go into the build folder. The test checks that they could be saved and compares
  // them with nothing.
  const std::string folder = std::string(TARNWEL_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(app.driver.saveScreenshot(folder + "/older_home.png"));
  app.home()->navigateToPage(kTWLMainPageUserPanel);
  // Lets the slide end, so that the picture shows the panel at rest.
  app.advance(0.6);
  EXPECT_TRUE(app.driver.saveScreenshot(folder + "/older_home_user_panel.png"));
}

}  // namespace
}  // namespace tarnwel
