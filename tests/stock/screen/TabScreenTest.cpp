// The tab screens' shared frame inside the module root: the settlement dot, the
// nickname prompt and the navigation bar buttons.
#include "stock/screen/JQMainViewController.h"

#include "kit/ui/Alert.h"
#include "kit/ui/NavigationBar.h"
#include "stock/account/JQUserAccount.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQUser.h"
#include "stock/market/JQSearch.h"
#include "stock/market/JQStockPriceCell.h"
#include "stock/market/JQSelectStockViewController.h"
#include "stock/trade/JQTrade.h"
#include "stock/views/BundleResourceLoader.h"
#include "stock/views/JQTabButton.h"
#include "stock/views/JQWaitView.h"

#include "../support/ModuleFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::ScriptedTransport;

// The member is logged in before the module opens; by default with a nickname, so no
// prompt covers the tabs.
class TabScreenTest : public testing::ModuleTest {
protected:
  void SetUp() override {
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", nlohmann::json{{"memberId", 1001}, {"nickName", nickName()}});
    testing::ModuleTest::SetUp();
  }
  virtual std::string nickName() const { return "老王"; }
  bool dotShown(const JQMainViewController& screen) const {
    auto& circle = screen.settlementBtn()->circle();
    return circle && !circle->isHidden();
  }
};

TEST_F(TabScreenTest, SettlementDotFollowsTheCountsAndATapFoldsTheUnreadInOnce) {
  // The trade module counted 13 settled orders while the member had seen 10.
  defaults().setInteger(kJQSettlementCount, 10);
  jqCountSettledOrders(JQPage{1, 15, 1, 13});
  EXPECT_EQ(defaults().integer(kJQSettlementUnReadedCount), 3);
  runtime.drain();
  auto selection = top();
  tap(*selection->tradeBtn());
  auto trade = top();
  ASSERT_NE(trade, selection);
  EXPECT_TRUE(dotShown(*selection)) << "a screen loaded with unread settlements shows the dot";
  EXPECT_TRUE(dotShown(*trade));

  tap(*trade->settlementBtn());
  EXPECT_TRUE(std::dynamic_pointer_cast<JQSettlementViewController>(top()));
  EXPECT_EQ(defaults().integer(kJQSettlementCount), 13);
  EXPECT_EQ(defaults().integer(kJQSettlementUnReadedCount), 0);
  EXPECT_FALSE(defaults().boolean(kJQSettlementHasUnReaded));
  for (auto& screen : {selection, trade, top()}) EXPECT_FALSE(dotShown(*screen));

  // Another tap before the next count adds nothing.
  tap(*top()->settlementBtn());
  EXPECT_EQ(defaults().integer(kJQSettlementCount), 13);

  // So the next count flags exactly the new ones, and a count that brings nothing new
  // changes nothing.
  jqCountSettledOrders(JQPage{1, 15, 1, 15});
  runtime.drain();
  EXPECT_EQ(defaults().integer(kJQSettlementUnReadedCount), 2);
  for (auto& screen : {selection, trade, top()}) EXPECT_TRUE(dotShown(*screen));
  tap(*top()->settlementBtn());
  jqCountSettledOrders(JQPage{1, 15, 1, 15});
  runtime.drain();
  EXPECT_EQ(defaults().integer(kJQSettlementCount), 15);
  EXPECT_FALSE(dotShown(*top()));

  // A count told as text lights the dot as the same number does; 0 and no count do not.
  const std::pair<nlohmann::json, bool> told[] = {
      {"3", true}, {2, true}, {"0", false}, {0, false}, {nullptr, false}};
  for (const auto& [count, lit] : told) {
    SCOPED_TRACE(count.dump());
    runtime.notifications().post(JQNoti_SettlementChanged, nullptr, {{"unReadCount", count}});
    runtime.drain();
    EXPECT_EQ(dotShown(*top()), lit);
  }
}

// The dot lit says settled orders came that the settlement list, kept since it was last
// shown, has not shown: the list asks for its first page as it is shown again, as a
// pull would. Without the dot it asks nothing.
TEST_F(TabScreenTest, TheSettlementListAsksAgainWhenItsDotIsLit) {
  auto pages = [this] {
    size_t n = 0;
    for (const auto& request : transport->requests("GET", "/stockOrderList/settlement"))
      if (request.data.value("pageSize", 0) > 0) ++n;
    return n;
  };
  auto settled = [](int count) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < count; ++i) items.push_back({{"orderId", 500 + i}, {"stockCode", "600000"}});
    return ScriptedTransport::ok({{"items", items}, {"pager", {{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 1},
                                                               {"totalCount", count}}}});
  };
  transport->answer("GET", "/stockOrderList/settlement", settled(0));
  tap(*top()->settlementBtn());
  runtime.drain();
  auto settlement = std::dynamic_pointer_cast<JQSettlementViewController>(top());
  ASSERT_TRUE(settlement);
  ASSERT_EQ(pages(), 1u);
  EXPECT_TRUE(settlement->eventHandler()->stockOrders().empty());

  tap(*settlement->tradeBtn());
  tap(*top()->settlementBtn());
  runtime.drain();
  EXPECT_EQ(pages(), 1u) << "nothing new, nothing asked";

  // A sale settled: the count lights the dot, and the list shows it once the tab is tapped.
  tap(*settlement->tradeBtn());
  defaults().setInteger(kJQSettlementCount, 0);
  jqCountSettledOrders(JQPage{1, 15, 1, 1});
  runtime.drain();
  ASSERT_TRUE(dotShown(*top()));
  transport->answer("GET", "/stockOrderList/settlement", settled(1));
  tap(*top()->settlementBtn());
  runtime.drain();
  ASSERT_EQ(top(), settlement);
  EXPECT_EQ(pages(), 2u);
  EXPECT_EQ(settlement->eventHandler()->stockOrders().size(), 1u);
  EXPECT_FALSE(dotShown(*settlement));
}

class NicknamePromptTest : public TabScreenTest {
protected:
  std::string nickName() const override { return ""; }
};

TEST_F(NicknamePromptTest, ShownUntilTheServerTakesANickname) {
  auto selection = top();
  auto prompt = selection->setNickNameView();
  ASSERT_TRUE(prompt) << "a member without a nickname is asked for one";
  EXPECT_EQ(prompt->superview(), selection->view());
  EXPECT_EQ(prompt->frame(), selection->view()->bounds());

  // The return key with nothing typed sends nothing; the button sends even that.
  EXPECT_FALSE(prompt->nickName()->pressReturn());
  EXPECT_EQ(transport->count("PUT", "/member/nickName/modification"), 0u);
  transport->answer("PUT", "/member/nickName/modification", ScriptedTransport::failure("PARAM_ERROR", "昵称不能为空"));
  tap(*prompt->okButton());
  auto sent = transport->requests("PUT", "/member/nickName/modification");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].data["newNickName"], "");
  EXPECT_EQ(prompt->errorMessage()->text(), "昵称不能为空");
  EXPECT_FALSE(prompt->errorMessage()->isHidden());
  EXPECT_EQ(selection->setNickNameView(), prompt) << "the prompt stays for another try";
  EXPECT_FALSE(selection->wait());

  // A name the server takes: the prompt goes and no other tab asks again.
  transport->answer("PUT", "/member/nickName/modification", ScriptedTransport::ok());
  prompt->nickName()->type("股神");
  EXPECT_TRUE(prompt->nickName()->pressReturn());
  EXPECT_TRUE(selection->wait()) << "the wait overlay shows while the request runs";
  runtime.advance(std::chrono::seconds(1));
  EXPECT_FALSE(prompt->superview());
  EXPECT_FALSE(selection->setNickNameView());
  EXPECT_FALSE(selection->wait());
  EXPECT_EQ(JQUser::currentUser()->nickName, "股神");
  tap(*selection->informationBtn());
  EXPECT_FALSE(top()->setNickNameView());
}

TEST_F(TabScreenTest, BarButtonsSearchAndAccount) {
  auto selection = top();
  const auto& item = selection->navigationItem();
  ASSERT_EQ(item.rightItems.size(), 3u);
  EXPECT_EQ(item.rightItems[0].customView, selection->closeButton()) << "close stands rightmost";
  EXPECT_EQ(item.rightItems[1].customView->frame().size, (kit::Size{1, 18}));
  EXPECT_EQ(item.rightItems[2].customView, selection->accountButton());
  EXPECT_EQ(selection->accountButton()->contentHorizontalAlignment(), kit::HorizontalAlignment::Left);
  ASSERT_EQ(item.leftItems.size(), 1u);
  EXPECT_EQ(item.leftItems[0].customView, selection->searchButton());
  EXPECT_EQ(selection->tabBar()->frame().width() / 4, selection->tradeBtn()->frame().width());

  // Search: presented over the module; closing it comes back to the same tab.
  tap(*selection->searchButton());
  auto searchStack = std::dynamic_pointer_cast<kit::NavigationStack>(slot->presentedScreen());
  ASSERT_TRUE(searchStack);
  auto search = std::dynamic_pointer_cast<JQStockSearchViewController>(searchStack->topScreen());
  ASSERT_TRUE(search);
  EXPECT_EQ(search->presentedFrom(), selection);
  search->cancel();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_FALSE(slot->presentedScreen());
  EXPECT_EQ(top(), selection);

  // Account: the profile screen is pushed; its back button pops it.
  tap(*selection->accountButton());
  auto profile = std::dynamic_pointer_cast<JQUserProfileController>(slot->topScreen());
  ASSERT_TRUE(profile);
  int closeCalls = 0;
  profile->setCloseBlock([&closeCalls] { ++closeCalls; });
  tap(*profile->button());
  EXPECT_EQ(closeCalls, 1);
  EXPECT_EQ(slot->topScreen(), profile) << "a close block decides alone";
  profile->setCloseBlock({});
  tap(*profile->button());
  EXPECT_EQ(top(), selection);

  // A tab screen without the close button shows the account button alone.
  auto bare = std::make_shared<JQSelectStockViewController>();
  bare->setWithCloseButton(false);
  bare->view();
  ASSERT_EQ(bare->navigationItem().rightItems.size(), 1u);
  EXPECT_EQ(bare->accountButton()->contentHorizontalAlignment(), kit::HorizontalAlignment::Right);
}

TEST_F(TabScreenTest, CloseWithoutADelegatePopsInShowModeZero) {
  auto stack = kit::NavigationStack::make(std::make_shared<kit::Screen>());
  auto screen = std::make_shared<JQSelectStockViewController>();
  host->dismiss(false);
  runtime.advance(std::chrono::seconds(1));
  ui.window()->setRootScreen(stack);
  stack->push(screen, false);
  runtime.advance(std::chrono::seconds(1));
  screen->setShowMode(1);
  screen->closeAction();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(stack->topScreen(), screen);
  screen->setShowMode(0);
  screen->closeAction();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_NE(stack->topScreen(), screen);
}

// The market lists' stock row comes from its interface file in the module's resources.
TEST_F(TabScreenTest, TheStockRowComesFromItsInterfaceFile) {
  EXPECT_TRUE(std::dynamic_pointer_cast<JQStockPriceCell>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQStockPriceCell", kMarketStocksResources)));
  EXPECT_TRUE(JQStockPriceCell::make());
}

}  // namespace
}  // namespace stock
