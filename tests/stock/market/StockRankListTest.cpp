// The hot and heavy lists against the scripted partner API: pages asked for in turn
// and appended, the last page ending load-more, a failed page asked for again, an
// empty list, the member's token, and a row opening the stock's detail.
#include "stock/market/JQStockRankList.h"

#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/market/JQStockDetail.h"
#include "stock/views/JQViewUtils.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

// Page index of 40 made-up stocks, 15 to a page (the server's own page size wins).
kit::HttpResponse rankPage(const testing::RecordedRequest& request) {
  // Pages count from 1: index 1 gives rows 0 to 14, index 2 gives rows 15 to 29, and index 3 is
  // cut off at 40 and gives only the ten rows 30 to 39.
  const int index = request.data.value("pageIndex", 0);
  json items = json::array();
  for (int i = (index - 1) * 15; i < std::min(40, index * 15); ++i) {
    char code[16];  // room for the format of any int
    // The row number is padded to five digits after a leading 6, so row 2 has the code 600002,
    // which the tapped row's detail is checked against.
    std::snprintf(code, sizeof code, "6%05d", i);
    items.push_back({{"stockMarket", 0}, {"stockCode", code}, {"stockName", "股票" + std::to_string(i)}});
  }
  // The pager repeats the index asked for. Its three pages are 40 rows at 15 to a page, rounded
  // up.
  return ScriptedTransport::ok(
      {{"items", items}, {"pager", {{"pageIndex", index}, {"pageSize", 15}, {"totalPage", 3}, {"totalCount", 40}}}});
}

// Starts the API layer, logs a member in and puts a navigation stack in the window, so a test only
// has to script the partner's answers and push a list from root.
class StockRankListTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    context->session().setKey(kJQSessionKey);
    context->session().loginWithToken("partner-token", json{{"memberId", 1001}, {"nickName", "老王"}});
    ui.window()->setRootScreen(stack);
    // Runs what the login and the new root screen have queued, so that it does not mix with the
    // work of the list a test opens.
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }

  // Returns once the runtime has moved on a second, by which time a scripted first page has been
  // handled: callers look at the rows straight away.
  std::shared_ptr<JQHotListViewController> openHot() {
    auto screen = JQHotListWireframe().pushHotListViewFormViewController(*root, false, "沛众热卖");
    runtime.advance(std::chrono::seconds(1));
    return screen;
  }
  std::shared_ptr<JQHeavyListViewController> openHeavy() {
    auto screen = JQHeavyListWireframe().pushHeavyListViewFormViewController(*root, false, "沛众重仓");
    runtime.advance(std::chrono::seconds(1));
    return screen;
  }
  // The pages in the order they were asked for, failed requests included, so a repeat shows up as
  // a repeated number. A request without a pageIndex shows as 0.
  std::vector<int> pagesAsked(const std::string& path) {
    std::vector<int> pages;
    for (const auto& r : transport->requests("GET", path)) pages.push_back(r.data.value("pageIndex", 0));
    return pages;
  }

  // Must stay declared before stack, whose initializer uses it: members are initialized in the
  // order of their declaration.
  std::shared_ptr<kit::Screen> root = std::make_shared<kit::Screen>();
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(root);
};

TEST_F(StockRankListTest, PagesOneToThreeAreAppendedAndTheLastEndsLoadingMore) {
  transport->on("GET", "/hot/stock/list", rankPage);
  auto screen = openHot();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->title(), "沛众热卖");
  auto presenter = screen->eventHandler();
  EXPECT_EQ(presenter->hotListAry().size(), 15u);
  auto request = transport->requests("GET", "/hot/stock/list").at(0);
  // The whole of the data is compared, so one more parameter would fail here. The token is looked
  // for separately, in the request's env.
  EXPECT_EQ(request.data, (json{{"pageIndex", 1}, {"pageSize", 15}}));
  EXPECT_EQ(request.env().value("token", ""), "partner-token");
  ASSERT_TRUE(screen->tableView()->loadMoreFooter());

  presenter->loadMoreHotStockList();
  runtime.drain();
  EXPECT_EQ(presenter->hotListAry().size(), 30u);
  // Index 15 is the first row of page 2, which shows that the page went after the 15 rows already
  // held.
  EXPECT_EQ(presenter->hotListAry()[15]->stockName(), "股票15");
  presenter->loadMoreHotStockList();
  runtime.drain();
  EXPECT_EQ(presenter->hotListAry().size(), 40u);
  EXPECT_EQ(screen->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::State::NoMoreData);
  // All 40 rows are in, so this call must send nothing: the pages asked for stay 1, 2 and 3.
  presenter->loadMoreHotStockList();
  runtime.drain();
  EXPECT_EQ(pagesAsked("/hot/stock/list"), (std::vector<int>{1, 2, 3}));

  // Pull to refresh: page 1 replaces the list.
  presenter->loadHotStockListAtFirstPage();
  runtime.drain();
  // Appending would have made 55 rows. The footer must also leave NoMoreData, as there are pages
  // to load again.
  EXPECT_EQ(presenter->hotListAry().size(), 15u);
  EXPECT_EQ(screen->tableView()->loadMoreFooter()->state(), kit::LoadMoreFooter::State::Idle);

  // A row opens the stock's detail.
  ASSERT_TRUE(screen->tableView()->cellForRow({0, 2}));
  // Row 2 of the list is stock number 2, hence the code 600002 expected below.
  ASSERT_TRUE(ui.window()->tap(*screen->tableView()->cellForRow({0, 2})));
  runtime.advance(std::chrono::seconds(1));
  auto detail = std::dynamic_pointer_cast<JQStockDetailViewController>(stack->topScreen());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->eventHandler()->stock().stockCode, "600002");
}

TEST_F(StockRankListTest, AFailedPageIsAskedForAgain) {
  int failures = 1;
  transport->on("GET", "/heavy/stock/list", [&](const testing::RecordedRequest& r) -> std::optional<kit::HttpResponse> {
    // The counter is touched only for page 2, so page 1 does not use the failure up. The first
    // request for page 2 finds 1 and times out, the second finds 0 and gets its rows.
    if (r.data.value("pageIndex", 0) == 2 && failures-- > 0) return ScriptedTransport::timedOut();
    return rankPage(r);
  });
  auto screen = openHeavy();
  auto presenter = screen->eventHandler();
  presenter->loadMoreHeavyStockList();
  runtime.drain();
  EXPECT_EQ(presenter->heavyStockListAry().size(), 15u);
  EXPECT_EQ(presenter->page().pageIndex, 1) << "the failed page is not skipped";
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 15) << "the rows shown stay";
  EXPECT_FALSE(screen->tableView()->loadMoreFooter()->isLoading());
  presenter->loadMoreHeavyStockList();
  runtime.drain();
  EXPECT_EQ(presenter->heavyStockListAry().size(), 30u);
  // Page 2 appears twice because the index went back to 1 after the failure, or never left it, and
  // the next load asks for the one after it.
  EXPECT_EQ(pagesAsked("/heavy/stock/list"), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(transport->count("GET", "/hot/stock/list"), 0u);
}

// A first page that fails ends the refreshing and changes nothing else (the module's
// toast says why); a pull that brings rows shows them.
TEST_F(StockRankListTest, AFailedFirstPageChangesNothingAndAPullLoadsAgain) {
  transport->answer("GET", "/hot/stock/list", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  auto screen = openHot();
  EXPECT_FALSE(screen->tableView()->backgroundView()) << "there is no empty view";
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
  // From here the same path answers with rows, so the pull below succeeds where the first load was
  // refused.
  transport->on("GET", "/hot/stock/list", rankPage);
  screen->eventHandler()->loadHotStockListAtFirstPage();
  runtime.drain();
  EXPECT_EQ(screen->eventHandler()->hotListAry().size(), 15u);
}

TEST_F(StockRankListTest, AnEmptyListRemovesLoadingMore) {
  transport->answer("GET", "/hot/stock/list",
                    ScriptedTransport::ok({{"items", json::array()},
                                           {"pager", {{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 0}, {"totalCount", 0}}}}));
  auto screen = openHot();
  EXPECT_TRUE(screen->eventHandler()->hotListAry().empty());
  // With no rows the footer is gone altogether, unlike the end of a filled list, where it stays
  // and shows NoMoreData.
  EXPECT_FALSE(screen->tableView()->loadMoreFooter());
  EXPECT_FALSE(screen->tableView()->refreshHeader()->isRefreshing());
}

}  // namespace
}  // namespace stock
