// The trade information feed against the scripted partner API: pages without the member
// token, buy and sell rows with their heights and texts, a failed load-more asked for
// again, the empty view, and the rows opening the stock and the scheme selector.
#include "stock/market/JQInformation.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/market/JQStockDetail.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/views/JQViewUtils.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

// 35 trades, 15 to a page; every third one a sell.
kit::HttpResponse ifeedPage(const testing::RecordedRequest& request) {
  // Pages count from 1: page 1 holds trades 0 to 14, page 2 holds 15 to 29, and page 3 is cut at
  // 35 by the min below, leaving the five trades 30 to 34.
  const int index = request.data.value("pageIndex", 0);
  json items = json::array();
  for (int i = (index - 1) * 15; i < std::min(35, index * 15); ++i) {
    const bool sell = i % 3 == 2;
    // Market and code go by the parity of i, the side by i modulo 3, so a row number fixes both:
    // row 0 is a buy of 600000 in market 0, row 5 a sell of 000001 in market 1. Only trade 0 is
    // marked as an expert's. The tests pick their rows by this.
    json item = {{"id", i},           {"stockMarket", i % 2},     {"stockCode", i % 2 ? "000001" : "600000"},
                 {"stockName", "股" + std::to_string(i)}, {"nickName", "会员" + std::to_string(i)},
                 {"tradeType", sell ? "S" : "B"},         {"amountLabel", "10万"},
                 {"tradeTime", "10:0" + std::to_string(i % 10)}, {"expert", i == 0 ? 1 : 0}};
    // Only sells carry a profit, and its third decimal makes the label's rounding visible: -3.456
    // has to show as -3.46.
    if (sell) item["profit"] = -3.456;
    items.push_back(item);
  }
  return ScriptedTransport::ok(
      {{"items", items}, {"pager", {{"pageIndex", index}, {"pageSize", 15}, {"totalPage", 3}, {"totalCount", 35}}}});
}

class InformationFeedTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    // With a member signed in, a feed request without a token shows that the feed leaves the token
    // out, not that there was none to send.
    context->session().loginWithToken("partner-token", json{{"memberId", 1001}, {"nickName", "老王"}});
    // The stack has to be in the window, because the tests tap through the window's own hit
    // testing.
    ui.window()->setRootScreen(stack);
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }

  // Script the replies before calling this: the first page is asked for and answered within the
  // second advanced here. The result is null if the wireframe installs another kind of screen.
  std::shared_ptr<JQInformationViewController> open() {
    auto screen = std::dynamic_pointer_cast<JQInformationViewController>(
        JQInformationWireframe().installAsRootViewControllerOfNavigationController(*stack, {}, "资讯动态"));
    runtime.advance(std::chrono::seconds(1));
    return screen;
  }
  // Keeps the order of sending and any repeats, so a page asked for again appears twice.
  std::vector<int> pagesAsked() {
    std::vector<int> pages;
    for (const auto& r : transport->requests("GET", "/stock/trade/info")) pages.push_back(r.data.value("pageIndex", 0));
    return pages;
  }
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(std::make_shared<kit::Screen>());
};

TEST_F(InformationFeedTest, RowsPagesAndAFailedPageAskedAgain) {
  int failures = 1;
  transport->on("GET", "/stock/trade/info", [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
    // The counter is touched only for page 2, since the page test comes first. The first request
    // for page 2 takes it from 1 to 0 and fails; the next one finds 0 and falls through to the
    // ordinary page.
    if (r.data.value("pageIndex", 0) == 2 && failures-- > 0) return ScriptedTransport::failure("ERR", "繁忙");
    return ifeedPage(r);
  });
  auto screen = open();
  ASSERT_TRUE(screen);
  auto presenter = screen->eventHandler();
  ASSERT_EQ(presenter->informations().size(), 15u);
  EXPECT_FALSE(transport->requests("GET", "/stock/trade/info").at(0).env().contains("token"));
  auto& table = *screen->tableView();
  // Row 0 is a buy and row 2 the first sell (2 % 3 == 2); the sell row is the taller by 20 points.
  EXPECT_EQ(screen->heightForRow(table, {0, 0}), 75);
  EXPECT_EQ(screen->heightForRow(table, {0, 2}), 95);

  // The rows come from the interface file "JQInformationCell": the buy row, then the
  // sell row; the expert badge is the bundle's picture.
  auto buy = std::dynamic_pointer_cast<JQBuyInformationCell>(screen->cellForRow(table, {0, 0}));
  ASSERT_TRUE(buy);
  EXPECT_EQ(buy->reuseIdentifier(), "JQBuyInformationCell");
  EXPECT_EQ(buy->amount()->text(), "买入10万实盘");
  EXPECT_EQ(buy->stockCode()->text(), "SH600000");
  EXPECT_FALSE(buy->expertBadge()->isHidden());
  EXPECT_EQ(buy->expertBadge()->imageName(), "expert");
  EXPECT_TRUE(buy->expertBadge()->image().image) << "the module's bundle holds the badge";
  EXPECT_TRUE(buy->buyButton());
  auto sell = std::dynamic_pointer_cast<JQSellInformationCell>(screen->cellForRow(table, {0, 5}));
  ASSERT_TRUE(sell);
  EXPECT_EQ(sell->reuseIdentifier(), "JQSellInformationCell");
  EXPECT_EQ(sell->amount()->text(), "卖出10万实盘");
  EXPECT_EQ(sell->profit()->text(), "-3.46");
  EXPECT_EQ(sell->stockCode()->text(), "SZ000001");
  EXPECT_TRUE(sell->expertBadge()->isHidden());

  // Page 2 fails: the page stays, and the next load-more asks for page 2 again.
  presenter->loadMoreInformations();
  runtime.drain();
  // The page index moves on only with a page that arrived. Had it gone to 2 here, the next
  // load-more would ask for page 3 and trades 15 to 29 would be missing.
  EXPECT_EQ(presenter->page().pageIndex, 1);
  EXPECT_EQ(presenter->informations().size(), 15u);
  presenter->loadMoreInformations();
  runtime.drain();
  presenter->loadMoreInformations();
  runtime.drain();
  // Two good loads after the failure: 15 + 15 + 5 rows.
  EXPECT_EQ(presenter->informations().size(), 35u);
  EXPECT_EQ(screen->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::State::NoMoreData);
  // Once the footer says there is no more data, a further load-more sends nothing, so the list of
  // pages below ends with 3.
  presenter->loadMoreInformations();
  runtime.drain();
  // The second 2 is the retry after the scripted failure.
  EXPECT_EQ(pagesAsked(), (std::vector<int>{1, 2, 2, 3}));
}

TEST_F(InformationFeedTest, TheHeaderCarriesTheClockPictureAndNoText) {
  transport->on("GET", "/stock/trade/info", ifeedPage);
  auto screen = open();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->heightForHeader(*screen->tableView(), 0), 40);
  auto header = screen->tableView()->headerView(0);
  ASSERT_TRUE(header);
  ASSERT_EQ(header->subviews().size(), 1u);
  auto clock = std::dynamic_pointer_cast<kit::ImageView>(header->viewWithTag(1000));
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->image().name, "oclock");
  ASSERT_TRUE(clock->image().image) << "the module's bundle holds the picture";
  // The origin is fixed, while the size is that of the picture itself.
  EXPECT_EQ(clock->frame(), (kit::Rect{{21, 12}, clock->image().image->size()}));
  // Without this, a picture of zero size would satisfy the frame check above.
  EXPECT_GT(clock->frame().size.width, 0);
}

TEST_F(InformationFeedTest, TheStockOpensItsDetailAndBuyOpensTheSelector) {
  transport->on("GET", "/stock/trade/info", ifeedPage);
  // The detail reply is empty, so the code and market checked below can only come from the tapped
  // row.
  transport->answer("GET", "/stock/detail", ScriptedTransport::ok({}));
  auto screen = open();
  // Row 1 is odd, hence code 000001 in market 1. The cast to the cells' common base is enough, as
  // the stock name is on buy and sell rows alike.
  auto cell = std::dynamic_pointer_cast<JQInformationCell>(screen->tableView()->cellForRow({0, 1}));
  ASSERT_TRUE(cell);
  ASSERT_TRUE(ui.window()->tap(*cell->stockName()));
  runtime.advance(std::chrono::milliseconds(500));
  auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(stack->topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->eventHandler()->stock().stockCode, "000001");
  EXPECT_EQ(detail->eventHandler()->stock().stockMarket, 1);
  // The feed has to be on top again before the buy button of row 0 can take a tap.
  stack->pop(false);
  runtime.advance(std::chrono::milliseconds(500));
  auto buyRow = std::dynamic_pointer_cast<JQBuyInformationCell>(screen->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(buyRow);
  ASSERT_TRUE(ui.window()->tap(*buyRow->buyButton()));
  runtime.advance(std::chrono::milliseconds(500));
  auto selector = std::dynamic_pointer_cast<JQWfdSelectorController>(stack->topScreen());
  ASSERT_TRUE(selector);
  // The name 股0 belongs to trade 0 alone, so the selector received the row that was tapped.
  EXPECT_EQ(selector->eventHandler()->vo().stock.stockName, "股0");
}

// A first page that fails ends the refreshing and changes nothing else (the module's
// toast says why); a page that comes then shows.
TEST_F(InformationFeedTest, AFailedFirstPageChangesNothingAndAPullLoadsAgain) {
  transport->answer("GET", "/stock/trade/info", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  auto screen = open();
  // No rows have come, yet the empty view stays hidden: a failure does not mean that the feed is
  // empty.
  EXPECT_TRUE(screen->emptyView()->isHidden());
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
  // Takes the place of the failing answer, so the reload below gets 15 rows.
  transport->on("GET", "/stock/trade/info", ifeedPage);
  screen->eventHandler()->loadInformationsAtFirstPage();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_TRUE(screen->emptyView()->isHidden());
}

TEST_F(InformationFeedTest, AnEmptyFeedShowsTheEmptyView) {
  // A successful reply with no items, unlike the failure in the test above, is what brings up the
  // empty view.
  transport->answer("GET", "/stock/trade/info",
                    ScriptedTransport::ok({{"items", json::array()},
                                           {"pager", {{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 0}, {"totalCount", 0}}}}));
  auto screen = open();
  EXPECT_FALSE(screen->emptyView()->isHidden());
  // An empty feed has no load-more footer at all, not one in its no-more-data state; it appears
  // with the first rows, as the last check shows.
  EXPECT_FALSE(screen->tableView()->loadMoreFooter());
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
  transport->on("GET", "/stock/trade/info", ifeedPage);
  screen->eventHandler()->loadInformationsAtFirstPage();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_TRUE(screen->emptyView()->isHidden());
  EXPECT_TRUE(screen->tableView()->loadMoreFooter());
}

}  // namespace
}  // namespace stock
