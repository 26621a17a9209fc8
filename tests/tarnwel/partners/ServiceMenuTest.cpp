// "便民服务", the convenience menu: its tile pages on the small and the 4-inch screen, the
// stock tile by the service's answer (and without it when the answer fails), and the
// screen each tile's tag opens.
#include "kit/ui/Button.h"
#include "kit/ui/PageControl.h"
#include "tarnwel/cards/TWLCreditCardRepayment_Scene_Home.h"
#include "tarnwel/cards/TWLTransfer_Scene_Home.h"
#include "tarnwel/cards/TWLWithdrawalViewController.h"
#include "tarnwel/account/TWLUserCenterViewController.h"
#include "tarnwel/partners/TWLServiceAccountBalanceViewController.h"
#include "tarnwel/partners/TWLServiceBuyMovieTicketsViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/partners/TWLServicePublicPaymentChooseViewController.h"
#include "tarnwel/partners/TWLServiceViewController.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLHomeMainPage.h"
#include "tarnwel/tools/ToolState.h"
#include "tarnwel/topup/TWLServiceAlipayRechargeViewController.h"
#include "tarnwel/topup/TWLServiceFlowCardViewController.h"
#include "tarnwel/topup/TWLServiceGameCoinsRechargeViewController.h"
#include "tarnwel/topup/TWLServiceMobileRechargeViewController.h"
#include "tarnwel/topup/TWLServiceQcoinRechargeViewController.h"
#include "tarnwel/topup/TWLServiceRefuelRechargeViewController.h"
#include "tarnwel/topup/TWLServiceShoppingCardRechargeViewController.h"

#include "../support/HomeScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;

// Stands in for the home at the bottom of the stack and records what the menu tells it. The
// optional keeps "never called" apart from a call with false.
class ServiceMenuRoot final : public TWLBaseViewController, public TWLHomeMainPage {
public:
  ServiceMenuRoot() { setTitleText("首页"); }
  void setMainPage(bool mainPage) override { mainPage_ = mainPage; }
  std::optional<bool> mainPage_;
};

// Starts the app with the recording root on the stack. Tests script their answers after this
// constructor and before openMenu, which already puts the question to the service.
struct ServiceMenuApp : testing::HomeScreenApp<ServiceMenuRoot> {
  explicit ServiceMenuApp(kit::ScreenProfile profile = kit::ScreenProfile::phone568()) : HomeScreenApp(std::move(profile)) {
    start();
    TWLTool::hasLogin(true);
  }
  // The opener's authority is set before the push, because the service's answer may then replace
  // it. After settle the question has been answered or has failed, so the tiles can be counted at
  // once.
  std::shared_ptr<TWLServiceViewController> openMenu(bool authority = false) {
    auto menu = std::make_shared<TWLServiceViewController>();
    menu->setHasPXHVAuthority(authority);
    stack().push(menu, false);
    settle();
    return menu;
  }
  // "1" grants the authority and "0" takes it away; another value leaves what the opener set.
  void answerAccess(const std::string& gpFlag) {
    answerData("WhetherAccessToFunction", {{"resultBean", {{"gpFlag", gpFlag}}}});
  }
};

TEST(ServiceMenuTest, SeventeenTilesOnPagesOfTheScreensSize) {
  struct Case {
    kit::ScreenProfile profile;
    int perPage;
    double rowPitch;
    std::vector<int> rowsOfSecondPage;  // the row of each tile of the second page
  };
  // 17 tiles leave 17 - 9 = 8 for the second page of the small screen and 17 - 12 = 5 for that of
  // the taller one. The pitch is the gap plus a tile height of 108, so 114 and 113.
  const Case cases[] = {
      {kit::ScreenProfile::phone480(), 9, 6 + 108, {0, 0, 0, 1, 1, 1, 2, 2}},
      {kit::ScreenProfile::phone568(), 12, 5 + 108, {0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perPage);
    ServiceMenuApp app(c.profile);
    app.answerAccess("1");
    auto menu = app.openMenu();
    EXPECT_EQ(menu->titleText(), "便民服务");
    // Asked of the class and not of the menu, so the value has to follow the profile of the app
    // made above.
    EXPECT_EQ(TWLServiceViewController::tilesPerPage(), c.perPage);
    const auto& tiles = menu->tileButtons();
    ASSERT_EQ(tiles.size(), 17u);
    EXPECT_EQ(menu->menuPageControl()->numberOfPages(), 2);
    EXPECT_EQ(menu->serviceMenuScrollView()->contentSize().width, 640);
    for (size_t i = 0; i < tiles.size(); ++i) {
      // The button lies inside its tile's view, so the place on the page is that of the superview.
      const kit::Rect tile = tiles[i]->superview()->frame();
      const int page = static_cast<int>(i) / c.perPage;
      // Both page sizes are multiples of 3, so i % 3 is the column on either page. Tile 13 with 12
      // per page: page 1, column 1, x = 320 + 14 + 102 = 436.
      EXPECT_EQ(tile.x(), 320 * page + 14 + 102 * (i % 3)) << i;
      if (page == 1) {
        // Rows start again at 0 on the second page. Tile 13 is entry 4 with 9 per page, so row 1
        // and y = 114; with 12 per page it is entry 1, so row 0 and y = 0.
        EXPECT_EQ(tile.y(), c.rowPitch * c.rowsOfSecondPage[i - static_cast<size_t>(c.perPage)]) << i;
      }
    }
    EXPECT_EQ(tiles[0]->tag(), 1035);
    EXPECT_EQ(tiles[16]->tag(), 1051);
    // The dots follow the pages.
    menu->serviceMenuScrollView()->setContentOffset({320, 0});
    // Pages count from 0, so an offset of one screen width, 320, is page 1.
    EXPECT_EQ(menu->menuPageControl()->currentPage(), 1);
  }
}

TEST(ServiceMenuTest, TilesComeByTheAnswerOnTheStockEntryAndNotWithoutOne) {
  struct Case {
    const char* name;
    std::function<void(ServiceMenuApp&)> answer;
    bool authority;  // as the opener hands it over
    bool after;
    size_t tiles;
  };
  // "allowed" and "refused" start from the opposite authority, so a menu that ignored the answer
  // would fail both. The last three start with true and must keep it.
  const Case cases[] = {
      {"allowed", [](ServiceMenuApp& app) { app.answerAccess("1"); }, false, true, 17},
      {"refused", [](ServiceMenuApp& app) { app.answerAccess("0"); }, true, false, 17},
      {"unknown flag keeps the opener's", [](ServiceMenuApp& app) { app.answerAccess("2"); }, true, true, 17},
      // A failed question shows its description and leaves the tile area empty.
      {"question failed",
       [](ServiceMenuApp& app) {
         app.app.service->answer("WhetherAccessToFunction", Answer::code("9999", "系统繁忙"));
       },
       true, true, 0},
      // Without a network the question does not go out, and no tiles come either.
      {"no network", [](ServiceMenuApp& app) { app.app.network->setStatus(kit::ReachabilityStatus::None); }, true,
       true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceMenuApp app;
    // Before the menu opens, since opening it sends the question.
    c.answer(app);
    auto menu = app.openMenu(c.authority);
    EXPECT_EQ(menu->hasPXHVAuthority(), c.after);
    // The shared list has no stock tile: all 17 show once the question is answered.
    EXPECT_EQ(menu->tileButtons().size(), c.tiles);
    if (c.tiles == 0) {
      // The scroll view itself is absent, not merely empty, so code that uses it must allow for
      // null until the question has been answered.
      EXPECT_FALSE(menu->serviceMenuScrollView());
      if (std::string(c.name) == "question failed") {
        EXPECT_EQ(app.driver.toastText(), "系统繁忙");
      }
    }
  }
}

// The menu's own stock entry asks for real-name authentication in its alert of tag 10000.
TEST(ServiceMenuTest, TheStockEntrysAuthenticationAlertHasTheMenusTag) {
  ServiceMenuApp app;
  app.answerAccess("1");
  auto menu = app.openMenu(true);
  app.answerData("WhetherCertification", {{"resultBean", {{"certificationFlag", "1"}}}});
  // Called directly, because no tile of the shared list leads to this question. Its answer is
  // scripted just above, and the flag "1" is the one that brings up the alert.
  menu->interface().whetherCertification();
  app.settle();
  auto alert = app.driver.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "抱歉，您尚未实名认证，请认证后再操作。");
  EXPECT_EQ(alert->tag(), kTWLServiceMenuAuthenticationAlertTag);
  // Pins the number too: the line above would still pass if the constant changed together with the
  // menu.
  EXPECT_EQ(kTWLServiceMenuAuthenticationAlertTag, 10000);
}

TEST(ServiceMenuTest, EachTileOpensItsScreen) {
  using testing::opens;
  // Matched to the tiles by position, so the order here is the order on the menu. Tags 1034 and 0
  // open the same class and differ only in the withdrawal type; the empty entry of 1045 stands for
  // a tile that opens no screen.
  const std::pair<int, testing::Opened> pages[] = {
      {1035, opens<TWLServicePersonPaymentViewController>()},
      {1034, opens<TWLWithdrawalViewController>([](auto& s) { return s.withdrawalType() == kTWLWithdrawalTypeRealTime; })},
      {0, opens<TWLWithdrawalViewController>([](auto& s) { return s.withdrawalType() == kTWLWithdrawalTypeNormal; })},
      {1005, opens<TWLSwipingCardViewController>([](auto& s) { return s.linkSource() == "balance"; })},
      {5, opens<TWLUserCenterViewController>()},
      {1007, opens<TWLTransfer_Scene_Home>()},
      {1006, opens<TWLCreditCardRepayment_Scene_Home>()},
      {1045, {}},
      {1009, opens<TWLServiceFlowCardViewController>()},
      {1012, opens<TWLServiceMobileRechargeViewController>()},
      {1046, opens<TWLServicePublicPaymentChooseViewController>()},
      {1010, opens<TWLServiceQcoinRechargeViewController>()},
      {1008, opens<TWLServiceAlipayRechargeViewController>()},
      {1047, opens<TWLServiceShoppingCardRechargeViewController>()},
      {1048, opens<TWLServiceGameCoinsRechargeViewController>()},
      {1044, opens<TWLServiceRefuelRechargeViewController>()},
      {1051, opens<TWLServiceBuyMovieTicketsViewController>()},
  };
  ServiceMenuApp app;
  // Refused on purpose: every tile below has to work without the stock authority.
  app.answerAccess("0");
  auto menu = app.openMenu();
  ASSERT_EQ(menu->tileButtons().size(), std::size(pages));
  for (size_t i = 0; i < std::size(pages); ++i) {
    const auto& [tag, opened] = pages[i];
    SCOPED_TRACE(tag);
    auto tile = menu->tileButtons()[i];
    ASSERT_EQ(tile->tag(), tag);
    // The page with the tile first.
    menu->serviceMenuScrollView()->setContentOffset({static_cast<double>(i / 12) * 320, 0});
    // Lays the views out at the new offset, so the tap goes to where the tile now is.
    app.driver.layout();
    ASSERT_TRUE(app.driver.tap(*tile));
    // Only a moment, so that the notice of a tile without a screen is still up when it is looked
    // for.
    app.advance(0.1);
    EXPECT_EQ(app.developingShown(), !opened);
    app.settle();
    if (!opened) {
      EXPECT_EQ(app.top(), menu);
      // Lets the notice go away, as the next tile expects none to be showing.
      app.advance(2);
      continue;
    }
    EXPECT_TRUE(opened(app.top()));
    // Pushed without animation (the balance enquiry's own screen lies under its card reading).
    EXPECT_FALSE(app.stack().lastOperation().animated);
    if (tag == 1005) {
      // Index 0 is the root and 1 the menu, so the balance screen is at 2 with the card reading
      // above it.
      EXPECT_TRUE(std::dynamic_pointer_cast<TWLServiceAccountBalanceViewController>(app.stack().screens()[2]));
    }
    // Pops to the menu and not by one, since tag 1005 leaves two screens to remove. The same menu
    // stays in use for the next tile.
    app.stack().popTo(*menu, false);
    app.settle();
  }
  // The back button leaves for the root, which comes back on its main page.
  app.home()->setMainPage(false);
  // The root was set to false just before, so the true found at the end can only come from this
  // way back.
  menu->backToParent();
  app.settle();
  EXPECT_EQ(app.stack().screens().size(), 1u);
  EXPECT_EQ(app.home()->mainPage_, std::optional<bool>(true));
}

}  // namespace
}  // namespace tarnwel
