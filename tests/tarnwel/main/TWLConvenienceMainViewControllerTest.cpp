// The home screen: its banner and grid, what it keeps of the payment service's answers
// (update offer, help pages, notices, pictures), and the page-tag dispatch behind its
// tiles with the network and login checks first.
#include "kit/core/Defaults.h"
#include "kit/core/Directories.h"
#include "kit/core/Files.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/Ui.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQContext.h"
#include "stock/shell/JQMainSlotController.h"
#include "stock/views/JQWaitView.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/account/TWLUserMesasgeViewController.h"
#include "tarnwel/auth/TWLUserAuthenticationTypeViewController.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLTransfer_Scene_Home.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/controls/KKScrollView.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"
#include "tarnwel/partners/TWLServicePXHVStartViewController.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceBoKeBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceGuangYuBiRechargeViewController.h"
#include "tarnwel/topup/TWLServiceJDRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceNO1RechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShengDaDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShiJiTianChengRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"
#include "tarnwel/topup/TWLServiceSuningRechargeViewController.h"
#include "tarnwel/topup/TWLServiceWanMeiDianQuanRechargeViewController.h"
#include "tarnwel/topup/TWLServiceYMXRechargeViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"

#include "../../stock/support/ScriptedTransport.h"
#include "../support/HomeScreenApp.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeLogin;
using testing::Opened;
using testing::opens;
using testing::Page;

// The application with the live home screen, a fake login screen, and the first-run
// guide already seen unless a test wants it.
struct HomeApp : testing::HomeScreenApp<TWLConvenienceMainViewController> {
  using HomeScreenApp::HomeScreenApp;
  // Looks only at the direct children of the menu view, since the tiles sit straight under it. The
  // dynamic cast skips whatever else lives there, such as the title labels. Answers null when no
  // tile carries the tag, which the dispatch test uses to tell tiles from tags that have none.
  std::shared_ptr<kit::Button> tile(int tag) {
    for (const auto& view : home()->mainMenuView()->subviews())
      if (auto button = std::dynamic_pointer_cast<kit::Button>(view); button && button->tag() == tag) return button;
    return nullptr;
  }
  // Scrolls the grid to the tile and taps it, then lets what it started end.
  bool tapTile(int tag, bool settleAfter = true) {
    auto button = tile(tag);
    if (!button) return false;
    // The grid holds more than its frame shows: on the tall phone the frame is 326 high while the
    // last row starts at about 477. The tap goes to a place on the screen, so the tile has to be
    // scrolled into view first, without animation so that its position is final at once.
    home()->menuScrollView()->scrollRectToVisible(button->frame(), false);
    bool tapped = static_cast<bool>(driver.tap(*button));
    // Callers that check the state themselves pass false. The others find screens, alerts and
    // replies already in place when this returns.
    if (settleAfter) settle();
    return tapped;
  }
  // Turns the run loop (network replies arrive) until done, for at most ten seconds.
  bool waitFor(const std::function<bool()>& done) { return app.runtime.runLoop().runUntil(done, 10s); }
};

// ---- Layout.

TEST(TWLConvenienceMainViewControllerTest, BannerIconAndGridFollowTheScreen) {
  struct Case {
    kit::ScreenProfile profile;
    double bannerY, iconY, gridHeight;
  };
  // The grid starts where the banner ends: 64 + 129 = 193. On the 568 phone 193 + 326 = 519 and on
  // the 480 phone 193 + 238 = 431, so both leave 49 points below the grid. Under system 6.1 the
  // banner and the icon sit 20 points higher, yet the grid keeps its height of 326.
  const Case cases[] = {
      {kit::ScreenProfile::phone568("7.0"), 64, 24, 326},
      {kit::ScreenProfile::phone480("7.0"), 64, 24, 238},
      {kit::ScreenProfile::phone568("6.1"), 44, 0, 326},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile.systemVersion + " " + std::to_string(c.profile.size.height));
    HomeApp app(c.profile);
    app.start();
    auto home = app.home();
    ASSERT_TRUE(home);
    EXPECT_TRUE(app.driver.find<kit::Label>("Tarnwel")) << "the application's name in the top bar";
    EXPECT_TRUE(home->backButton()->isHidden());
    EXPECT_EQ(home->bannerScrollView()->frame(), (kit::Rect{0, c.bannerY, 320, 129}));
    EXPECT_EQ(home->bannerScrollView()->defaultImageName(), "main_banner_defalut");
    EXPECT_EQ(home->message()->frame(), (kit::Rect{270, c.iconY, 30, 30}));
    EXPECT_EQ(home->message()->imageName(), "account_message");
    EXPECT_EQ(home->menuScrollView()->frame(), (kit::Rect{0, c.bannerY + 129, 320, c.gridHeight}));
    // The scrolled height comes from the grid's top edge and not from the number of rows: 3.2 *
    // 193 = 617.6 with the banner at 64, and 3.2 * 173 = 553.6 with it at 44. The last row ends
    // near 525, so either height reaches it. Moving the banner changes this value too.
    EXPECT_DOUBLE_EQ(home->menuScrollView()->contentSize().height, 3.2 * (c.bannerY + 129));
  }
}

// The partner tile's "new" badge turns once about its vertical axis: seen from the
// front it shows its back (mirrored) from a third of the way, and stands as before at
// the end of the two seconds.
TEST(TWLConvenienceMainViewControllerTest, NewBadgeTurnsOnceAboutItsVerticalAxis) {
  HomeApp app;
  app.start();
  auto badge = kit::ImageView::make({10, 10, 20, 20}, "pellix_new");
  app.home()->view()->addSubview(badge);
  TWLConvenienceMainViewController::turnNewBadge(badge);
  // The advances add up, so the checks fall at 0.5, 0.8, 1.4 and 2.1 seconds. The first is before
  // a third of the two seconds (about 0.67), where the badge must still be untouched, and the last
  // is just past the end.
  app.advance(0.5);
  EXPECT_TRUE(badge->transform().isIdentity());
  app.advance(0.3);
  // In the transform, a scales across and d scales down. A half turn about the vertical axis gives
  // a = -1 and leaves d at 1, while a turn in the plane of the screen would make both negative.
  // That is why d is checked as well.
  EXPECT_LT(badge->transform().a, -0.99);
  EXPECT_DOUBLE_EQ(badge->transform().d, 1);
  app.advance(0.6);
  EXPECT_LT(badge->transform().a, -0.99) << "held at the half turn";
  app.advance(0.7);
  EXPECT_TRUE(badge->transform().isIdentity());
  EXPECT_EQ(badge->frame(), (kit::Rect{10, 10, 20, 20}));
}

// The expected tags are read from the same menu list the screen is built from, so this proves
// order and completeness, not the tags themselves. The fixed count of 17 catches an entry added to
// or dropped from the list, and the row positions further down depend on it.
TEST(TWLConvenienceMainViewControllerTest, GridHoldsTheSeventeenServiceTilesThreeToARow) {
  HomeApp app;
  app.start();
  auto home = app.home();
  std::vector<int> tags;
  std::vector<std::shared_ptr<kit::Button>> tiles;
  for (const auto& view : home->mainMenuView()->subviews())
    if (auto button = std::dynamic_pointer_cast<kit::Button>(view))
      tiles.push_back(button), tags.push_back(button->tag());
  std::vector<int> expected;
  for (const auto& entry : TWLTool::fetchServiceMenuList()) expected.push_back(entry.tag);
  ASSERT_EQ(tags.size(), 17u);
  EXPECT_EQ(tags, expected);

  // Each column is a third of the 320 points, 106.667 wide, with the 48 point tile centred in it:
  // (106.667 - 48) / 2 = 29.333 for the first, then 136 and 242.667. The comparison is NEAR
  // because these thirds have no exact value.
  const double columns[] = {29.333, 136, 242.667};
  for (size_t i = 0; i < tiles.size(); ++i) {
    const kit::Rect frame = tiles[i]->frame();
    EXPECT_NEAR(frame.x(), columns[i % 3], 0.001) << i;
    // The division i / 3 is done on whole numbers before the cast, so it gives the row. For the
    // last tile, i = 16 gives row 5 and 10.1667 + 5 * 93.3333 = 476.833, in column 16 % 3 = 1.
    EXPECT_NEAR(frame.y(), 10.1667 + 93.3333 * static_cast<double>(i / 3), 0.001) << i;
    EXPECT_EQ(frame.size, (kit::Size{48, 48}));
  }
  // Row six holds the last two tiles.
  EXPECT_NEAR(tiles[16]->frame().y(), 476.833, 0.001);
  EXPECT_EQ(tiles[0]->backgroundImage().name, "service_menu_payment_person");
  auto title = app.driver.find<kit::Label>("我要付款", kit::TextMatch::Exact, home->menuScrollView().get());
  ASSERT_TRUE(title);
  // The title is centred under its tile. The tile reaches 24 points below its centre, so 36.5 puts
  // the middle of the title 12.5 points under the tile's lower edge.
  EXPECT_EQ(title->center(), (kit::Point{tiles[0]->center().x, tiles[0]->center().y + 36.5}));
  EXPECT_EQ(title->font(), kit::Font::named("ArialMT", 12));
}

// ---- Dispatch.

Opened withdrawal(int type) {
  // Two page tags lead to this same class, so the class alone would not tell them apart. The
  // predicate also compares the type the screen was opened with: tag 0 must give 100000 and tag
  // 1034 must give 100001.
  return opens<TWLWithdrawalViewController>([type](auto& s) { return s.withdrawalType() == type; });
}

// Tags 1029 to 1032 share one screen class and differ only in the type, 200000 to 200003 in the
// same order. Checking the class alone would let two swapped tags pass.
Opened payment(int type) {
  return opens<TWLServicePaymentViewController>([type](auto& s) { return s.paymentType() == type; });
}

// One row for each page tag, with the screen it must open. Rows with empty braces name no screen,
// and 4711 stands for a tag the dispatch does not know. A new page tag needs a row here, since
// nothing in the loop notices one that is left out.
TEST(TWLConvenienceMainViewControllerTest, EachPageTagOpensItsScreen) {
  const Page pages[] = {
      {0, withdrawal(100000)},
      {5, opens<TWLUserCenterViewController>()},
      {1000, opens<TWLUserMesasgeViewController>()},
      {1003, opens<TWLTransactionViewController>()},
      {1006, opens<TWLCreditCardRepayment_Scene_Home>()},
      {1007, opens<TWLTransfer_Scene_Home>()},
      {1008, opens<TWLServiceAlipayRechargeViewController>()},
      {1009, opens<TWLServiceFlowCardViewController>()},
      {1010, opens<TWLServiceQcoinRechargeViewController>()},
      {1012, opens<TWLServiceMobileRechargeViewController>()},
      {1013, {}, false, true},
      {1023, {}},
      {1027, opens<TWLServiceJDRechargeViewController>()},
      {1028, {}, false, true},
      {1029, payment(200000), true},
      {1030, payment(200001), true},
      {1031, payment(200002), true},
      {1032, payment(200003), true},
      {1033, opens<TWLServiceMobilePaymentViewController>(), true},
      {1034, withdrawal(100001)},
      {1035, opens<TWLServicePersonPaymentViewController>()},
      {1036, opens<TWLServiceYMXRechargeViewController>()},
      {1037, opens<TWLServiceNO1RechargeViewController>()},
      {1038, opens<TWLServiceSuningRechargeViewController>()},
      {1039, opens<TWLServiceWanMeiDianQuanRechargeViewController>()},
      {1040, opens<TWLServiceShiJiTianChengRechargeViewController>()},
      {1041, opens<TWLServiceShengDaDianQuanRechargeViewController>()},
      {1042, opens<TWLServiceGuangYuBiRechargeViewController>()},
      {1043, opens<TWLServiceBoKeBiRechargeViewController>()},
      {1044, opens<TWLServiceRefuelRechargeViewController>()},
      {1045, {}, false, true},  // red envelopes are not part of this build
      {1046, opens<TWLServicePublicPaymentChooseViewController>(), true},
      {1047, opens<TWLServiceShoppingCardRechargeViewController>(), true},
      {1048, opens<TWLServiceGameCoinsRechargeViewController>(), true},
      {1049, opens<TWLFinancialManagementViewController>(), true},
      {1050, {}},
      {1051, opens<TWLServiceBuyMovieTicketsViewController>(), true},
      {4711, {}},
  };
  HomeApp app;
  app.start();
  // Signed in before the loop, because a signed-out tap stops at the login screen and would hide
  // which page the tag leads to.
  TWLTool::hasLogin(true);
  auto home = app.home();
  for (const Page& page : pages) {
    SCOPED_TRACE(page.tag);
    // Tiles and the message icon are tapped; the other tags come as the login hands them back.
    if (page.tag == kTWLPageMessages) {
      ASSERT_TRUE(app.driver.tap(*home->message()));
    } else if (app.tile(page.tag)) {
      ASSERT_TRUE(app.tapTile(page.tag, false));
    } else {
      home->navigateToPage(page.tag);
    }
    testing::expectPageOpened(app, home, page, app.developingShown());
  }
}

// The alert has to come before any login, although nobody is signed in here: the network check
// runs first in the dispatch. Were the two checks swapped, the stack would hold a second screen.
TEST(TWLConvenienceMainViewControllerTest, OfflineATileShowsTheNetworkAlertAndNoLogin) {
  HomeApp app;
  app.start();
  app.app.network->setStatus(kit::ReachabilityStatus::None);
  for (int tag : {1009, 0}) {
    // The list of shown alerts grows over the loop, so it is emptied for each tag. Otherwise the
    // second tag would find two entries, and entry 0 would be the first tag's alert.
    app.app.alerts->shown.clear();
    ASSERT_TRUE(app.tapTile(tag));
    ASSERT_EQ(app.app.alerts->shown.size(), 1u);
    EXPECT_EQ(app.app.alerts->shown[0], (testing::ShownAlert{"提示", "请检查您的网络是否可用，然后重试！", "确定"}));
    EXPECT_EQ(app.stack().screens().size(), 1u) << "no login screen";
  }
}

// Covers the way through the login: the login screen is given the tapped page's tag and the home
// as its delegate, and on success it hands the tag back so that the home can go on to that page.
TEST(TWLConvenienceMainViewControllerTest, SignedOutATileAsksForLoginThenOpensItsScreen) {
  HomeApp app;
  app.start();
  ASSERT_TRUE(app.tapTile(1009));
  auto login = app.topAs<FakeLogin>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->pageId, 1009);
  EXPECT_EQ(login->delegate(), app.home());
  login->succeed();
  app.settle();
  EXPECT_TRUE(app.topAs<TWLServiceFlowCardViewController>());
  // Two screens, the home and the flow card page: the login screen must be gone from the stack, or
  // going back from the page would lead to it.
  EXPECT_EQ(app.stack().screens().size(), 2u);

  // A tile dragged off before release opens nothing and is opaque again.
  app.stack().popToRoot(false);
  app.settle();
  auto tile = app.tile(1012);
  app.home()->menuScrollView()->scrollRectToVisible(tile->frame(), false);
  // The point (24, 24) is the middle of a 48 point tile. Converting to null gives window
  // coordinates, which the raw touch calls need because the grid has been scrolled.
  kit::Point inside = tile->convertTo(kit::Point{24, 24}, nullptr);
  app.ui.window()->touchDown(inside);
  EXPECT_DOUBLE_EQ(tile->alpha(), 0.5);
  // Moving 200 points to the right leaves the tile, which is only 48 wide, so the release happens
  // outside it. The half opacity from the touch down must be undone on this path too, not only
  // after a proper tap.
  app.ui.window()->touchMove({inside.x + 200, inside.y});
  app.ui.window()->touchUp({inside.x + 200, inside.y});
  app.settle();
  EXPECT_DOUBLE_EQ(tile->alpha(), 1.0);
  EXPECT_EQ(app.stack().screens().size(), 1u);
}

// ---- The update offer.

json updateOffer(const std::string& version, const std::string& must) {
  // Builds the reply the update check reads: version, force flag and address under summary, and
  // one entry per line of the release text under resultBean. The alert joins those lines under a
  // heading, in the order given here.
  return {{"summary", {{"version", version}, {"must", must}, {"updateUrl", "https://update.tarnwel.net/app"}}},
          {"resultBean", json::array({{{"updateContent", "修复已知问题"}}, {{"updateContent", "新增缴费服务"}}})}};
}

TEST(TWLConvenienceMainViewControllerTest, UpdateAlertIsForcedOnlyWhenMustIsY) {
  for (const char* must : {"y", "n"}) {
    SCOPED_TRACE(must);
    const bool forced = std::string(must) == "y";
    HomeApp app;
    // The reply has to be scripted before the start, because the request goes out while the
    // application starts.
    app.answerData("ClientUpdate2", updateOffer("3.0.0", must));
    app.start();
    auto alert = app.driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "已发现新版本，请更新");
    EXPECT_EQ(alert->message(), "更新说明\n修复已知问题\n新增缴费服务");
    EXPECT_EQ(alert->tag(), kTWLUpdateAlertTag);
    EXPECT_EQ(alert->buttonCount(), forced ? 1 : 2);
    // Button 1 exists only when the update may be put off. Asking a forced alert, which has a
    // single button, for its title would go past the end.
    if (!forced) {
      EXPECT_EQ(alert->buttonTitle(1), "以后再说");
    }
    EXPECT_EQ(app.home()->isMustUpdateApp(), forced);
    EXPECT_EQ(app.defaults().string(kTWLUpdateUrl), "https://update.tarnwel.net/app");

    // The second round shows that a forced alert returns after every press and not just once. An
    // offer that is not forced leaves no alert to press again, so its loop ends after the first
    // round.
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(app.driver.pressAlertButton("确定"));
      app.settle();
      EXPECT_EQ(app.device.urlOpener().openings().back().url, "https://update.tarnwel.net/app");
      // A forced update cannot be passed: the alert comes back.
      EXPECT_EQ(app.driver.alert() != nullptr, forced);
      if (!forced) break;
    }
  }
}

// The second button goes by each offer's own "must": a later offer that is not forced
// has "以后再说" again, though once an update was forced the alert still comes back.
TEST(TWLConvenienceMainViewControllerTest, ALaterOfferThatIsNotForcedCanBePutOff) {
  HomeApp app;
  app.answerData("ClientUpdate2", updateOffer("3.0.0", "y"));
  app.start();
  ASSERT_TRUE(app.driver.alert());
  EXPECT_EQ(app.driver.alert()->buttonCount(), 1);
  // Scripted only after the start has used up the first offer. The request below then gets version
  // 3.0.1 while the alert for 3.0.0 is still up, and the driver must find the newer alert.
  app.answerData("ClientUpdate2", updateOffer("3.0.1", "n"));
  app.home()->requestClientUpdateAndHelpInfo();
  app.settle();
  auto alert = app.driver.alert();
  ASSERT_TRUE(alert);
  ASSERT_EQ(alert->buttonCount(), 2);
  EXPECT_EQ(alert->buttonTitle(1), "以后再说");
  // The flag is sticky: the "n" of the second offer does not clear what the "y" of the first one
  // set. The buttons follow the latest offer, but the return of the alert follows this flag, so
  // putting the offer off does not end it.
  EXPECT_TRUE(app.home()->isMustUpdateApp());
  ASSERT_TRUE(app.driver.pressAlertButton("以后再说"));
  app.settle();
  EXPECT_TRUE(app.driver.alert()) << "the forced update still comes back";
}

// The parts are compared from left to right as numbers. Against 2.9.9, the server's 2.10.0 wins
// because 10 is above 9, where a text comparison would put "10" first and miss it. In 1.99.99 the
// first part already decides. A shorter version such as 2.9 and a word such as "latest" offer
// nothing.
TEST(TWLConvenienceMainViewControllerTest, VersionsAreComparedAsNumbers) {
  struct Case {
    const char* server;
    bool offered;
  };
  // The client is 2.9.9.
  const Case cases[] = {{"3.0.0", true}, {"2.10.0", true},   {"2.9.10", true}, {"2.9.9", false},
                        {"2.9", false},  {"1.99.99", false}, {"latest", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    HomeApp app;
    app.answerData("ClientUpdate2", updateOffer(c.server, "n"));
    app.start();
    EXPECT_EQ(app.driver.alert() != nullptr, c.offered);
    // The address is stored only together with an offer, so a reply that is not newer leaves no
    // update address behind.
    EXPECT_EQ(app.defaults().has(kTWLUpdateUrl), c.offered);
  }
}

// ---- Help pages and the service phone.

TEST(TWLConvenienceMainViewControllerTest, HelpPagesAreMergedAndThePhoneFollowsTheHelpVersion) {
  HomeApp app;
  // Pages kept from an earlier run. The reply replaces aboutUs.info, adds AuthTips.info and does
  // not mention instructionsAll.info, so the three lookups after the start show an update, an
  // addition and an entry left as it was.
  app.defaults().setDictionary(kTWLHelpInfoList, {{"instructionsAll.info", "https://help.tarnwel.net/all"},
                                                  {"aboutUs.info", "https://help.tarnwel.net/old-about"}});
  // The answers for one code are used in the order they are scripted, one per request. The start
  // takes the first, and the three rounds of the loop below take the repeat of version 3, version
  // 4 and the failure.
  app.answerData(
      "GetUserNote",
      {{"summary", {{"version", "3"}, {"appPhone", "95566"}}},
       {"resultBean", json::array({{{"paramId", "aboutUs.info"}, {"insUrl", "https://help.tarnwel.net/about"}},
                                   {{"paramId", "AuthTips.info"}, {"insUrl", "https://help.tarnwel.net/auth"}}})}});
  app.answerData("GetUserNote", {{"summary", {{"version", "3"}, {"appPhone", "11111"}}}});
  app.answerData("GetUserNote", {{"summary", {{"version", "4"}, {"appPhone", ""}}}});
  app.app.service->answer("GetUserNote", Answer::failure());
  app.start();
  EXPECT_EQ(TWLTool::fetchUserInstruction("aboutUs.info"), "https://help.tarnwel.net/about");
  EXPECT_EQ(TWLTool::fetchUserInstruction("AuthTips.info"), "https://help.tarnwel.net/auth");
  EXPECT_EQ(TWLTool::fetchUserInstruction("instructionsAll.info"), "https://help.tarnwel.net/all");
  EXPECT_EQ(app.defaults().string(kTWLServicePhone), "95566");
  EXPECT_EQ(app.defaults().string(kTWLHelpInfoVersion), "3");

  // With version 3 again, the reply's 11111 is ignored and 95566 stays. Version 4 is new but
  // brings an empty phone, so the default number takes its place. The failure changes nothing, and
  // the default stays.
  const char* phones[] = {"95566", "400-600-8866", "400-600-8866"};  // same version, new version, failure
  for (const char* phone : phones) {
    app.home()->initRequest();
    app.settle();
    EXPECT_EQ(app.defaults().string(kTWLServicePhone), phone);
  }
  EXPECT_EQ(app.defaults().string(kTWLHelpInfoVersion), "4");
  // The version 4 reply carried no pages at all, and the pages stored earlier must survive it: a
  // reply is merged into the list and never replaces it.
  EXPECT_EQ(TWLTool::fetchUserInstruction("AuthTips.info"), "https://help.tarnwel.net/auth");
}

// ---- Notices.

json notice(const std::string& code, const std::string& title, const std::string& content = "内容") {
  // Has no hasRead on purpose. The store adds that mark itself, and the test below expects "0" on
  // a notice that has just arrived.
  return {{"noticeCode", code}, {"title", title}, {"noticeContent", content}, {"effectTime", "20260301"}};
}

TEST(TWLConvenienceMainViewControllerTest, NoticesAreKeptOnceByCodeOverTwoFetches) {
  HomeApp app;
  const json notices = {{"resultBean", json::array({notice("9", "停机维护"), notice("10", "新功能上线")})}};
  app.answerData("GetPublicNotice", notices);
  app.answerData("GetPublicNotice", notices);
  app.start();
  auto home = app.home();
  // The codes arrive as text, where "9" sorts after "10". The highest code has to be found by
  // number, because the next request sends it along; with 9 kept instead, notice 10 would be asked
  // for again.
  EXPECT_EQ(app.defaults().string(kTWLPublicMaxNoticeCodeNew), "10") << "10 is above 9";
  json kept = app.defaults().array(kTWLPublicNoticeNew);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["noticeCode"], "10") << "newest first";
  EXPECT_EQ(kept[1]["hasRead"], "0");
  EXPECT_EQ(home->messagecount()->text(), "2");
  EXPECT_EQ(home->message()->imageName(), "account_message_a");
  if (auto sheet = app.driver.actionSheet()) sheet->dismiss(0);

  // The messages screen opens notice 9.
  kept[1]["hasRead"] = "1";
  // Writes the read mark straight into the defaults, standing in for the messages screen. The home
  // holds no copy of its own that could bring the old mark back.
  app.defaults().setArray(kTWLPublicNoticeNew, kept);
  home->initRequest();
  app.settle();
  ASSERT_EQ(app.sent("GetPublicNotice"), 2u);
  // The second request sends the highest code kept so far. The scripted reply ignores it and
  // returns both notices again, so what keeps them from being stored twice is the comparison by
  // code in the store.
  EXPECT_EQ(app.app.service->requestsFor("GetPublicNotice")[1].field("noticeCode"), "10");
  kept = app.defaults().array(kTWLPublicNoticeNew);
  ASSERT_EQ(kept.size(), 2u) << "the same notices are not kept again";
  // A notice that comes again must not overwrite the stored one, or its mark would fall back to
  // "0" and the user would see it as unread. One of the two stays unread, hence the count of 1.
  EXPECT_EQ(kept[1]["hasRead"], "1");
  EXPECT_EQ(TWLNoticeStore::unreadCount(), 1);
  EXPECT_EQ(home->messagecount()->text(), "1");

  // Every notice read: the plain icon and no count.
  kept[0]["hasRead"] = "1";
  app.defaults().setArray(kTWLPublicNoticeNew, kept);
  // Needs no request: the count and the icon are worked out again from what is stored. With
  // nothing unread the label holds an empty text and not "0".
  home->refreshNoticeUI();
  EXPECT_EQ(home->messagecount()->text(), "");
  EXPECT_EQ(home->message()->imageName(), "account_message");
}

// The first reply with new notices raises the sheet, and later replies in the same run only change
// the count. The sheet lists the notices in the order of the reply, unlike the store, which keeps
// the newest first.
TEST(TWLConvenienceMainViewControllerTest, NewNoticesShowOneSheetPerRun) {
  HomeApp app;
  app.answerData("GetPublicNotice",
                 {{"resultBean", json::array({notice("1", "甲", "第一条"), notice("2", "乙"), notice("3", "丙")})}});
  app.answerData("GetPublicNotice", {{"resultBean", json::array({notice("4", "丁")})}});
  app.start();
  auto sheet = app.driver.actionSheet();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(sheet->buttonCount(), 6);
  // Three notices still give six buttons: the places without a notice are there with empty titles.
  // The index of a button is therefore the index of its notice, and pressing 0 shows the content
  // of the first one.
  const char* titles[] = {"●    甲", "●    乙", "●    丙", "", "", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sheet->buttonTitle(i), titles[i]);
  ASSERT_TRUE(app.driver.pressSheetButton(0));
  app.settle();
  auto alert = app.driver.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "");
  EXPECT_EQ(alert->message(), "第一条");
  ASSERT_TRUE(app.driver.pressAlertButton("确定"));

  app.home()->initRequest();
  // Two seconds give a second sheet time to appear, so its absence means something. The count of 4
  // shows that notice 4 was stored without one, and that reading the first notice from the sheet
  // did not mark it as read.
  app.advance(2);
  EXPECT_FALSE(app.driver.actionSheet()) << "one sheet per run";
  EXPECT_EQ(app.home()->messagecount()->text(), "4");
}

// ---- Failures.

TEST(TWLConvenienceMainViewControllerTest, FailedRepliesShowTheirToasts) {
  struct Case {
    const char* code;
    const char* toast;
  };
  // The first two requests put their own text before the message of the reply, and the picture
  // request shows the message alone.
  const Case cases[] = {
      {"KalvoAcctEnquiry", "获取我的资产信息失败！账户状态异常"},
      {"GetPublicNotice", "获取消息列表失败！账户状态异常"},
      {"SelectPublicPic", "账户状态异常"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    HomeApp app;
    // Signed in, the account enquiry goes out (last) on every appearance.
    TWLTool::hasLogin(std::string(c.code) == "KalvoAcctEnquiry");
    // The other requests of the start succeed, so the toast is this refusal's alone
    // (a request with no reply would be told too).
    app.app.service->onUnscripted = [](const auto&) { return Answer::ok(); };
    app.app.service->answer(c.code, Answer::code("3001", "账户状态异常"));
    app.delegate().didFinishLaunchingWithOptions();
    app.settle();
    EXPECT_EQ(app.driver.toastText(), c.toast);
  }
}

// ---- Pictures from the network.

// A plain HTTP server on loopback with PNG pictures by path, counting each fetch.
class PictureServer final {
public:
  // The handler runs on the server's own threads while the test adds pictures and reads counts, so
  // both maps are used only under the mutex. The pattern takes names of letters, digits and
  // underscores; any other path gets the library's own 404 and is not counted.
  PictureServer() {
    server_.Get(R"(/(\w+)\.png)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Counted before the lookup, so a fetch that ends in 404 counts as well.
      ++fetched_[req.path];
      auto it = pictures_.find(req.path);
      if (it == pictures_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(it->second, "image/png");
    });
    // Binding is separate from listening so that the port is known before the thread starts.
    // Letting the system choose a free port keeps tests that run side by side from colliding.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The constructor returns only once the server is running, so an address from add() can be
    // fetched at once and the destructor stops a server that has really started. The limit keeps a
    // failed start from hanging the whole run.
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~PictureServer() {
    // Stopping makes the listening call return, which ends the thread, so the join has to come
    // second. The join cannot be left out: destroying a std::thread that is still joinable ends
    // the program.
    server_.stop();
    thread_.join();
  }
  // Serves a solid picture of the size and colour under /<name>.png; answers its address.
  std::string add(const std::string& name, kit::Size size, kit::Color color) {
    // Encoded before the lock is taken, so the handler is held up only for the store into the map.
    kit::Bytes png = kit::encodePng(kit::Image::solid(size, color));
    std::lock_guard lock(mutex_);
    pictures_["/" + name + ".png"] = std::string(png.begin(), png.end());
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + name + ".png";
  }
  int fetched(const std::string& name) {
    std::lock_guard lock(mutex_);
    // The index operator gives 0 for a path that was never asked for. It also inserts the entry,
    // which is why this method is not const.
    return fetched_["/" + name + ".png"];
  }

private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::map<std::string, std::string> pictures_;
  std::map<std::string, int> fetched_;
};

// Pictures are told apart by their size alone, so a test that uses this must give each picture its
// own size. Answers false while the picture has not arrived yet.
bool shows(const kit::ImageView& page, kit::Size size) {
  return page.image().image && page.image().image->size() == size;
}

TEST(TWLConvenienceMainViewControllerTest, BannerShowsTheServicePicturesFetchedOnce) {
  // Declared before the application so that it is destroyed after it: a fetch still under way when
  // the test ends finds the server alive.
  PictureServer server;
  const std::string first = server.add("spring", {64, 26}, kit::Color::rgb(200, 40, 40));
  const std::string second = server.add("summer", {32, 13}, kit::Color::rgb(40, 40, 200));
  HomeApp app;
  app.answerData("SelectPublicPic", {{"listGoods", json::array({{{"goodpic", first}}, {{"goodpic", second}}})}});
  app.start();
  ASSERT_EQ(app.app.service->requestsFor("SelectPublicPic")[0].field("flag"), "1");
  auto banner = app.home()->bannerScrollView();
  EXPECT_EQ(banner->imagesArray(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(banner->pageControl()->numberOfPages(), 2);
  // The three views hold the previous, the current and the next picture, wrapping around. With two
  // pictures and the first one current, both neighbours are the second, so the first and third
  // views show 32 by 13. The replies come over a real socket, so this waits on the run loop and
  // not on the test clock.
  ASSERT_TRUE(app.waitFor([&] {
    return shows(*banner->secondImageView(), {64, 26}) && shows(*banner->thirdImageView(), {32, 13}) &&
           shows(*banner->firstImageView(), {32, 13});
  }));

  // The banner moves on by itself and shows the kept pictures without fetching again.
  app.advance(3.5);
  // After one step the second picture is the current one, and the next wraps back to the first.
  // The fetch counts stay at 1 although each picture has now been shown in more than one view.
  EXPECT_EQ(banner->secondImageIndex(), 1u);
  EXPECT_TRUE(shows(*banner->secondImageView(), {32, 13}));
  EXPECT_TRUE(shows(*banner->thirdImageView(), {64, 26}));
  EXPECT_EQ(server.fetched("spring"), 1);
  EXPECT_EQ(server.fetched("summer"), 1);
}

TEST(TWLConvenienceMainViewControllerTest, ActivityPictureIsFetchedWithoutBlockingAndSlidesAway) {
  PictureServer server;
  const std::string address = server.add("festival", {320, 568}, kit::Color::rgb(250, 200, 0));
  HomeApp app;
  app.answerData("GetActivePictures",
                 {{"resultBean", json::array({{{"goodpic", address}, {"goodname", "festival"}}})}});
  app.start();
  ASSERT_EQ(app.sent("GetActivePictures"), 1u);
  EXPECT_EQ(app.app.service->requestsFor("GetActivePictures")[0].field("flag"), "activePic");
  auto home = app.home();
  // Finds the activity layer as the first image view directly under the home's view that has a
  // loaded picture. It is searched for anew on each call, so it answers null before the picture
  // has arrived and again once the layer is gone.
  auto layer = [&]() -> std::shared_ptr<kit::ImageView> {
    for (const auto& view : home->view()->subviews())
      if (auto image = std::dynamic_pointer_cast<kit::ImageView>(view); image && image->image().image) return image;
    return nullptr;
  };
  ASSERT_TRUE(app.waitFor([&] { return layer() != nullptr; }));
  EXPECT_EQ(layer()->frame(), home->view()->frame());
  EXPECT_FALSE(home->view()->isUserInteractionEnabled()) << "the picture takes the screen";
  const auto cached = app.app.runtime.directories().library() / "ActivePic" / "festival.png";
  ASSERT_TRUE(std::filesystem::exists(cached));
  auto bytes = kit::readFile(cached);
  ASSERT_TRUE(bytes);
  // Decoding proves that the file is a whole picture and not merely present. The cast is needed
  // because the bytes are read as characters while the decoder takes unsigned ones.
  EXPECT_TRUE(kit::decodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size())));
  // While the picture is up, the update request has gone out just once, at the start. The second
  // round of the four requests waits until the layer has gone, as the counts of 2 further down
  // show.
  EXPECT_EQ(app.sent("ClientUpdate2"), 1u);

  app.advance(3.5);
  EXPECT_FALSE(layer());
  EXPECT_TRUE(home->view()->isUserInteractionEnabled());
  for (const char* code : {"ClientUpdate2", "GetUserNote", "GetPublicNotice", "SelectPublicPic"})
    EXPECT_EQ(app.sent(code), 2u) << code;
  EXPECT_EQ(server.fetched("festival"), 1);
}

// A first entry with an empty address or an empty name is still an activity picture:
// what can be fetched shows (an empty name keeps it as ".png"), what cannot leaves an
// empty layer for the same time, and the chain goes on after it.
TEST(TWLConvenienceMainViewControllerTest, ActivityPictureWithAnEmptyAddressOrNameStillTakesItsTurn) {
  PictureServer server;
  const std::string address = server.add("blank", {320, 568}, kit::Color::rgb(250, 200, 0));
  struct Case {
    std::string address, name;
    int fetched;
  };
  // With an address and no name, the picture is fetched and kept under the bare extension. With a
  // name and no address there is nothing to fetch. Both must lock the screen and let it go again.
  const Case cases[] = {{address, "", 1}, {"", "festival", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + "|" + c.name);
    HomeApp app;
    app.answerData("GetActivePictures",
                   {{"resultBean", json::array({{{"goodpic", c.address}, {"goodname", c.name}}})}});
    app.start();
    // Waits for touches to be switched off and not for a picture, because the second case never
    // has one.
    ASSERT_TRUE(app.waitFor([&] { return !app.home()->view()->isUserInteractionEnabled(); }));
    app.advance(3.5);
    EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
    EXPECT_EQ(app.sent("ClientUpdate2"), 2u);
    if (c.fetched) {
      EXPECT_TRUE(std::filesystem::exists(app.app.runtime.directories().library() / "ActivePic" / ".png"));
    }
  }
  // Checked after the loop, so it covers both cases together: one fetch from the first and none
  // from the second.
  EXPECT_EQ(server.fetched("blank"), 1);
}

// A first entry that lacks the address or the name is no activity picture: nothing covers
// the home, touches stay on, and the four requests are not sent again.
TEST(TWLConvenienceMainViewControllerTest, ActivityEntryWithoutAnAddressOrANameShowsNothing) {
  // The three ways to be incomplete: no address, no name, and an address that is null. A null
  // counts as missing, unlike the empty text of the test before.
  const json entries[] = {{{"goodname", "festival"}}, {{"goodpic", "http://127.0.0.1:1/p.png"}},
                          {{"goodpic", nullptr}, {"goodname", "festival"}}};
  for (const json& entry : entries) {
    SCOPED_TRACE(entry.dump());
    HomeApp app;
    app.answerData("GetActivePictures", {{"resultBean", json::array({entry})}});
    app.start();
    EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
    app.advance(3.5);
    EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
    for (const char* code : {"ClientUpdate2", "GetUserNote", "GetPublicNotice", "SelectPublicPic"})
      EXPECT_EQ(app.sent(code), 1u) << code;
    EXPECT_FALSE(std::filesystem::exists(app.app.runtime.directories().library() / "ActivePic"));
  }
}

// The name becomes part of the file path, so "../escape" under ActivePic would land in the library
// folder as escape.png. The entry is dropped before anything is sent: the server sees no fetch, no
// file appears beside the folder, and the home stays usable.
TEST(TWLConvenienceMainViewControllerTest, ActivityPictureNameCannotReachOutOfItsFolder) {
  PictureServer server;
  const std::string address = server.add("escape", {10, 10}, kit::Color::black());
  HomeApp app;
  app.answerData("GetActivePictures",
                 {{"resultBean", json::array({{{"goodpic", address}, {"goodname", "../escape"}}})}});
  app.start();
  app.advance(4);
  EXPECT_EQ(server.fetched("escape"), 0);
  EXPECT_FALSE(std::filesystem::exists(app.app.runtime.directories().library() / "escape.png"));
  EXPECT_TRUE(app.home()->view()->isUserInteractionEnabled());
}

// ---- First-run guide.

TEST(TWLConvenienceMainViewControllerTest, FirstLaunchShowsTheGuideUntilATap) {
  HomeApp app(kit::ScreenProfile::phone568(), /*guideSeen=*/false);
  app.start();
  auto home = app.home();
  auto guide = app.driver.findAll([](const kit::View& v) {
    auto* image = dynamic_cast<const kit::ImageView*>(&v);
    return image && image->imageName() == "financial_bm_bg_goodfarm";
  });
  ASSERT_EQ(guide.size(), 1u);
  EXPECT_DOUBLE_EQ(home->view()->alpha(), 0.9);
  // The guide is marked as seen when it appears and not when it is tapped away, so leaving the
  // application with the guide still up does not bring it back.
  EXPECT_TRUE(app.defaults().boolean(kTWLFirstImageKey));
  // The point lies over a tile as well: with the grid starting at 193, the second row runs from
  // 296.5 to 344.5 and the middle column from 136 to 184. A tap that passed through the guide
  // would start that tile's page, which the stack check at the end would notice.
  ASSERT_TRUE(app.driver.tapAt({160, 300}));
  app.settle();
  // The list from findAll still holds the view, so it can be asked after its removal; having no
  // superview is what shows that it is gone.
  EXPECT_FALSE(guide[0]->superview());
  EXPECT_DOUBLE_EQ(home->view()->alpha(), 1.0);
  EXPECT_EQ(app.stack().screens().size(), 1u) << "the tap only removed the guide";
}

// ---- Position.

TEST(TWLConvenienceMainViewControllerTest, EnvelopesCarryTheLastPositionOrZerosWhenDenied) {
  {
    HomeApp app;
    app.device.location().setAuthorisation(kit::LocationAuthorisation::Denied);
    app.start();
    // The requests of the start are too early to judge, so one more round is sent and the last
    // request is read. In the second block this round must come after the position has been
    // supplied.
    app.home()->initRequest();
    app.settle();
    const auto& last = app.app.service->last();
    EXPECT_EQ(last.attribute("latitude"), "0");
    EXPECT_EQ(last.attribute("longitude"), "0");
  }
  {
    HomeApp app;
    app.device.location().setAuthorisation(kit::LocationAuthorisation::Authorised);
    app.start();
    ASSERT_TRUE(app.device.location().supply({31.2304, 121.4737, 10}));
    app.settle();
    app.home()->initRequest();
    app.settle();
    const auto& last = app.app.service->last();
    // A known position is written with six decimals, so 31.2304 becomes "31.230400". When the
    // position is denied, the value is a bare "0" without decimals.
    EXPECT_EQ(last.attribute("latitude"), "31.230400");
    EXPECT_EQ(last.attribute("longitude"), "121.473700");
  }
}

// ---- The partner stock entry.

TEST(TWLConvenienceMainViewControllerTest, PartnerStockEntryFollowsTheCertification) {
  struct Case {
    const char* name;
    Answer answer;
    std::function<void(HomeApp&)> check;
  };
  // The inner reply is dumped to text first, because data travels as a string that holds JSON and
  // not as a nested object.
  const auto certified = [](const char* flag) {
    return Answer::ok({{"data", json({{"resultBean", {{"certificationFlag", flag}}}}).dump()}});
  };
  const Case cases[] = {
      {"failure", Answer::code("2001", "查询认证状态失败"),
       [](HomeApp& app) {
         EXPECT_EQ(app.driver.toastText(), "查询认证状态失败");
         EXPECT_EQ(app.stack().screens().size(), 1u);
       }},
      {"not authenticated", certified("1"),
       [](HomeApp& app) {
         auto alert = app.driver.alert();
         ASSERT_TRUE(alert);
         EXPECT_EQ(alert->title(), "抱歉，您尚未实名认证，请认证后再操作。");
         EXPECT_EQ(alert->tag(), kTWLAuthenticationAlertTag);
         ASSERT_EQ(alert->buttonCount(), 2);
         EXPECT_EQ(alert->buttonTitle(0), "算了，下次在说");
         ASSERT_TRUE(app.driver.pressAlertButton("去认证"));
         app.settle();
         auto screen = app.topAs<TWLUserAuthenticationTypeViewController>();
         ASSERT_TRUE(screen);
         EXPECT_FALSE(app.stack().lastOperation().animated);
       }},
      {"no consent yet", certified("2"),
       [](HomeApp& app) {
         auto screen = app.topAs<TWLServicePXHVStartViewController>();
         ASSERT_TRUE(screen);
         EXPECT_TRUE(app.stack().lastOperation().animated);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HomeApp app;
    app.start();
    TWLTool::hasLogin(true);
    app.app.service->answer("WhetherCertification", c.answer);
    app.home()->navigateToPage(kTWLPagePartnerStock);
    app.settle();
    EXPECT_EQ(app.sent("WhetherCertification"), 1u);
    // The mark is set however the enquiry ends, the failure included: it records that the entry
    // was used, not that the module opened.
    EXPECT_EQ(app.defaults().string(kTWLHasEnteredPXHVKey), "Y");
    // The checks are functions returning void because the ASSERT macros return from the function
    // they stand in. A failed one ends only its own case, and the loop goes on with the next.
    c.check(app);
  }
}

TEST(TWLConvenienceMainViewControllerTest, PartnerStockEntryPresentsTheModuleOnceConfigured) {
  using stock::testing::ScriptedTransport;
  HomeApp app;
  app.start();
  TWLTool::hasLogin(true);

  auto transport = std::make_shared<ScriptedTransport>();
  transport->answer("POST", "/refresh/session",
                    ScriptedTransport::ok({{"token", "partner-token"}, {"user", {{"memberId", 1001}}}}, "登录成功"));
  transport->answer("GET", "/trading/day", ScriptedTransport::ok({{"isTradingDay", true}}));
  transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", json::array()}}));
  transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", json::array()}}));
  auto reachability = std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
  // Neither the context nor the facade is handed to the home. Having them alive is what makes the
  // module configured, so they must exist before the entry is used and stay until the module has
  // been shut down.
  stock::JQContext module(stock::JQContextOptions{transport, [reachability] { return reachability; }});
  stock::JQSdkFacade facade;

  app.answerData("WhetherCertification",
                 {{"resultBean", {{"certificationFlag", "3"}, {"token", "host-token"}, {"memberId", "1001"}}}});
  auto home = app.home();
  home->navigateToPage(kTWLPagePartnerStock);
  app.advance(0.1);
  app.settle();

  auto login = transport->requests("POST", "/refresh/session");
  ASSERT_EQ(login.size(), 1u);
  // The host's reply gives the member as the text "1001", while the module's own login sends it as
  // the number 1001. The token is passed on unchanged.
  EXPECT_EQ(login[0].data["memberId"], 1001);
  EXPECT_EQ(login[0].data["token"], "host-token");
  EXPECT_TRUE(std::dynamic_pointer_cast<stock::JQMainSlotController>(home->presentedScreen()));
  EXPECT_FALSE(home->wait());
  EXPECT_TRUE(app.driver.findAll<stock::JQWaitView>().empty()) << "the wait view closed";

  // The order matters: the presented module screen goes first, then whatever it left running ends,
  // and only then is the module shut down. The context and the transport are still alive at that
  // point, as they are destroyed when the test returns.
  home->dismiss(false);
  app.settle();
  stock::JQApi::shutdown();
}

// ---- Screenshot.

TEST(TWLConvenienceMainViewControllerTest, Screenshot) {
  HomeApp app;
  app.answerData("GetPublicNotice", {{"resultBean", json::array({notice("1", "甲"), notice("2", "乙")})}});
  app.start();
  // The two new notices raise the sheet, which would cover the home in the picture. Once it is
  // dismissed, the unread count and its icon are in view.
  if (auto sheet = app.driver.actionSheet()) sheet->dismiss(0);
  app.settle();
  const std::string folder = std::string(TARNWEL_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(app.driver.saveScreenshot(folder + "/home.png"));
}

}  // namespace
}  // namespace tarnwel
