// The records home and its lists against the payment simulator: paid orders in the
// list of their kind with the kind's sign and colour, paging backwards by the date and
// time of the last row, pull to refresh, and what a refresh does to a page still on
// its way.
#include "kit/core/Dates.h"
#include "kit/device/DeviceServices.h"
#include "kit/ui/RefreshControl.h"
#include "tarnwel/payment/TWLTransactionDetailViewController.h"
#include "tarnwel/payment/TWLTransactionListViewController.h"
#include "tarnwel/payment/TWLTransactionViewCell.h"
#include "tarnwel/payment/TWLTransactionViewController.h"

#include "RecordsTestSupport.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::PaidOrder;
using testing::RecordsApp;

class TransactionRecordsTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(records.signIn()); }

  std::shared_ptr<TWLTransactionViewController> openHome() {
    home = std::make_shared<TWLTransactionViewController>();
    records.stack->push(home, true);
    records.app.settle();
    return home;
  }
  std::shared_ptr<TWLTransactionListViewController> list(int kind) { return home->listOfKind(kind); }
  std::vector<std::string> orderIds(int kind) {
    std::vector<std::string> ids;
    for (const auto& record : list(kind)->cellData()) ids.push_back(record.orderId);
    return ids;
  }
  std::string now(const char* pattern) {
    return kit::formatDate(records.app.app.runtime.now(), pattern, kit::TimeZone::china());
  }
  // Scrolls the list to its end until the service has sent its last page.
  void loadAll(int kind) {
    for (int i = 0; i < 20 && !list(kind)->isLast(); ++i) {
      ASSERT_TRUE(records.app.driver.scrollToEnd(*list(kind)->tableView()));
      records.app.settle();
    }
    ASSERT_TRUE(list(kind)->isLast());
  }
  std::vector<testing::ReceivedRequest> pageRequests(int kind) {
    return records.app.app.service->requestsFor(TWLTransactionListViewController::requestCode(kind));
  }

  RecordsApp records;
  std::shared_ptr<TWLTransactionViewController> home;
};

TEST_F(TransactionRecordsTest, PaidOrdersShowInTheirKindsListWithItsSignAndColour) {
  // The simulator keeps no withdrawals: that list is scripted.
  nlohmann::json withdrawal = {{"orderId", "订单号|900001|"},   {"transName", "交易名称|提现|"},
                               {"merchantId", "商户编号|0001000002|"}, {"localDate", "交易日期|20260110|"},
                               {"localTime", "交易时间|083005|"}, {"amount", "交易金额|50000|"},
                               {"payTag", "交易说明|提现到银行卡|"}};
  records.app.app.service->answer(
      "GetTradeRecordDeaw2",
      Answer::ok({{"data", nlohmann::json{{"summary", {{"isLast", "1"}}}, {"resultBean", {withdrawal}}}.dump()}}));
  struct Case {
    const char* segment;
    int kind;
    const char* flag;
    const char* merchantId;  // empty: the scripted withdrawal
    bool byCard;
    int64_t fen;
    const char* amount;  // as the row shows it
    kit::Color colour;
  };
  const Case cases[] = {
      {"收入", 0, "IN", "0003000001", true, 1250, "+12.57", kit::Color::rgb(231, 96, 74)},  // fee included
      {"支出", 1, "OUT", "0002000001", false, 3000, "-30.00", kit::Color::rgb(37, 209, 177)},
      {"提现", 2, "DEAW", "", false, 0, "-500.00", kit::Color::rgb(255, 159, 82)},
      {"便民", 3, "DETAIL", "0002000001", true, 1050, "-10.50", kit::Color::rgb(100, 192, 252)},
      {"便民", 3, "DETAIL", "0002000041", true, 2000, "+20.00", kit::Color::rgb(231, 96, 74)},
  };
  std::map<int, std::vector<std::string>> paid;  // by kind, oldest first
  for (const Case& c : cases) {
    if (!*c.merchantId) continue;
    if (!paid.empty()) records.advance(1);
    PaidOrder order = c.byCard ? records.payByCard(c.merchantId, c.fen) : records.payFromBalance(c.merchantId, c.fen);
    ASSERT_EQ(order.respCode, "0000") << c.merchantId;
    paid[c.kind].push_back(order.orderId);
  }
  const std::string date = now("yyyy-MM-dd HH:mm:ss");
  openHome();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    ASSERT_TRUE(records.app.driver.tapText(c.segment));
    records.app.settle();
    auto shown = list(c.kind);
    ASSERT_TRUE(shown);
    auto requests = pageRequests(c.kind);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].field("flag"), c.flag);
    int row = 0;
    for (const Case* later = &c + 1; later != std::end(cases); ++later) row += later->kind == c.kind;
    auto cells = records.app.driver.visibleCells(*shown->tableView());
    ASSERT_GT(cells.size(), static_cast<size_t>(row));
    auto cell = std::dynamic_pointer_cast<TWLTransactionViewCell>(cells[static_cast<size_t>(row)]);
    ASSERT_TRUE(cell && cell->amountLabel());
    EXPECT_EQ(cell->amountLabel()->text(), c.amount);
    EXPECT_EQ(cell->amountLabel()->textColor(), c.colour);
    if (*c.merchantId) {
      EXPECT_EQ(cell->descriptionLabel()->text(), "测试订单");
    }
  }
  // Each paid order in its own kind's list only, newest first.
  for (int kind : {0, 1, 3}) {
    std::vector<std::string> expected(paid[kind].rbegin(), paid[kind].rend());
    EXPECT_EQ(orderIds(kind), expected) << kind;
  }
  auto newest = records.app.driver.visibleCells(*list(3)->tableView()).front();
  EXPECT_EQ(std::dynamic_pointer_cast<TWLTransactionViewCell>(newest)->dateLabel()->text(), date);
  EXPECT_EQ(RecordsApp::cellText(*records.app.driver.visibleCells(*list(2)->tableView()).front()),
            "提现 / -500.00 / 提现到银行卡 / 2026-01-10 08:30:05");
}

// The note is 220 wide under the title where the row leaves room for it before the date's
// icon; on a narrower row it ends 4 points before the icon, and a note too long for it
// is cut short ("…") rather than written over the date. The date and its icon sit at
// the right edge.
TEST_F(TransactionRecordsTest, ARowsNoteIsAsWideAsItsTitleUpToTheDatesIcon) {
  struct Case {
    double rowWidth;
    const char* note;
    const char* shown;
  } cases[] = {
      {320, "商品收款-服装鞋帽", "商品收款-服装鞋帽"},  // in a smaller type
      {320, "演示商贸有限公司服装鞋帽", "演示商贸有限公司…"},
      {320, "13800138000", "13800138000"},
      {320, "", ""},
      {480, "商品收款-服装鞋帽", "商品收款-服装鞋帽"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.note) + " in " + std::to_string(c.rowWidth));
    auto cell = std::make_shared<TWLTransactionViewCell>();
    cell->setFrame({0, 0, c.rowWidth, 50.5});
    cell->setTransactionTitle("商品收款");
    cell->setPrice("25.13");
    cell->setDescription(c.note);
    cell->setDate("2026-12-15 04:40:48");
    cell->layoutSubviews();
    ASSERT_TRUE(cell->descriptionLabel() && cell->dateIcon() && cell->dateLabel());
    EXPECT_EQ(cell->descriptionLabel()->text(), c.note);
    EXPECT_EQ(cell->descriptionLabel()->shown().text, c.shown);
    const double iconX = cell->dateLabel()->frame().x() - 16;
    EXPECT_EQ(cell->descriptionLabel()->frame(), (kit::Rect{10, 25, std::min(220.0, iconX - 4 - 10), 25}));
    EXPECT_LT(cell->descriptionLabel()->frame().maxX(), iconX);
    EXPECT_EQ(cell->dateIcon()->frame(), (kit::Rect{iconX, 31, 13, 13}));
    EXPECT_EQ(cell->dateLabel()->frame().maxX(), c.rowWidth - 10);
  }
}

TEST_F(TransactionRecordsTest, PagesFollowTheLastRowWithoutGapsOrRepeatsAcrossSharedSeconds) {
  // 23 payments, three in each second: the service's pages of ten end inside a second.
  std::vector<std::string> paid;
  for (int i = 0; i < 23; ++i) {
    PaidOrder order = records.payFromBalance("0002000001", 100 + i);
    ASSERT_EQ(order.respCode, "0000");
    paid.push_back(order.orderId);
    if (i % 3 == 2) records.advance(1);
  }
  openHome();
  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  EXPECT_FALSE(list(1)->isLast());
  // The last row turns the status bar's indicator on; only the last page (below) stops it.
  ASSERT_TRUE(records.app.driver.scrollToEnd(*list(1)->tableView()));
  EXPECT_TRUE(kit::DeviceServices::current().flags().networkActivityVisible());
  loadAll(1);
  EXPECT_EQ(orderIds(1), std::vector<std::string>(paid.rbegin(), paid.rend()));

  // Each further page asked before the date and time of the last row held then.
  auto requests = pageRequests(1);
  ASSERT_GE(requests.size(), 2u);
  std::set<std::string> cursors;
  size_t held = 0;
  for (size_t i = 1; i < requests.size(); ++i) {
    const std::string cursor = requests[i].field("tradeRecordDate") + requests[i].field("tradeRecordTime");
    EXPECT_TRUE(cursors.insert(cursor).second) << "page asked twice: " << cursor;
    while (held < list(1)->cellData().size()) {
      const auto& record = list(1)->cellData()[held];
      if (record.date + record.localTime == cursor) break;
      ++held;
    }
    EXPECT_LT(held, list(1)->cellData().size()) << "cursor " << cursor << " is no row's";
  }

  // After the last page, the end of the list asks for nothing more.
  const size_t asked = pageRequests(1).size();
  ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
  ASSERT_TRUE(records.app.driver.scrollToEnd(*list(1)->tableView()));
  records.app.settle();
  EXPECT_EQ(pageRequests(1).size(), asked);
  EXPECT_FALSE(kit::DeviceServices::current().flags().networkActivityVisible());
}

TEST_F(TransactionRecordsTest, PullToRefreshStartsAgainFromNowAndReplacesTheRows) {
  std::vector<std::string> paid;
  for (int i = 0; i < 12; ++i) {
    paid.push_back(records.payFromBalance("0002000001", 200 + i).orderId);
    records.advance(1);
  }
  openHome();
  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  loadAll(1);
  ASSERT_EQ(list(1)->cellData().size(), 12u);

  records.advance(60);
  const std::string fresh = records.payFromBalance("0002000001", 999).orderId;
  const std::string freshAt = now("yyyyMMddHHmmss");
  ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
  ASSERT_TRUE(records.app.driver.scroll(*list(1)->tableView(), {0, -120}));
  EXPECT_TRUE(list(1)->isReloading());
  const std::string asked = pageRequests(1).back().field("tradeRecordDate") + pageRequests(1).back().field("tradeRecordTime");
  records.app.settle();
  EXPECT_FALSE(list(1)->isReloading());
  EXPECT_FALSE(list(1)->refreshHeaderView()->isRefreshing());
  // Before the next second: the payment of this very second is on the new first page.
  EXPECT_GT(asked, freshAt);
  auto ids = orderIds(1);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), fresh);
  std::set<std::string> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
  EXPECT_EQ(ids.size(), 10u) << "the new first page only";
  EXPECT_FALSE(list(1)->isLast());
}

TEST_F(TransactionRecordsTest, ARefreshJustAfterReachingTheEndAsksForTheFirstPageOnce) {
  for (int i = 0; i < 15; ++i) {
    ASSERT_EQ(records.payFromBalance("0002000001", 300 + i).respCode, "0000");
    records.advance(1);
  }
  openHome();
  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  ASSERT_EQ(list(1)->cellData().size(), 10u);
  const std::vector<std::string> firstPage = orderIds(1);

  // The last row comes into view (the next page is due 0.2 s later) and at once the
  // user pulls to refresh; the new first page is slow to come.
  auto& service = *records.app.app.service;
  ASSERT_TRUE(records.app.driver.scrollToEnd(*list(1)->tableView()));
  service.hold(true);
  ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
  ASSERT_TRUE(records.app.driver.scroll(*list(1)->tableView(), {0, -120}));
  EXPECT_TRUE(list(1)->isRefreshing());
  EXPECT_EQ(orderIds(1), firstPage) << "the rows stay until the new first page has come";
  records.app.settle();
  EXPECT_EQ(service.heldCount(), 1u) << "the due page waits for the first page, asked for already";
  service.hold(false);
  service.releaseAll();
  records.app.settle();
  EXPECT_EQ(orderIds(1), firstPage);
}

TEST_F(TransactionRecordsTest, ARefreshNotSentKeepsTheRowsDrawn) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(records.payFromBalance("0002000001", 300 + i).respCode, "0000");
  openHome();
  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  ASSERT_EQ(list(1)->cellData().size(), 3u);

  // Offline, a pull to refresh sends nothing: the request layer alerts, the pull ends and
  // the rows stay drawn, each opening its record.
  records.app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(records.app.driver.scroll(*list(1)->tableView(), {0, -120}));
  records.app.settle();
  EXPECT_EQ(records.app.app.alerts->shown.size(), 1u);
  EXPECT_EQ(list(1)->cellData().size(), 3u);
  EXPECT_EQ(records.app.driver.visibleCells(*list(1)->tableView()).size(), 3u);
  EXPECT_FALSE(list(1)->isRefreshing());
  EXPECT_FALSE(list(1)->refreshHeaderView()->isRefreshing());

  // Back online, the next pull brings the newest rows in their place.
  records.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  ASSERT_EQ(records.payFromBalance("0002000001", 999).respCode, "0000");
  ASSERT_TRUE(records.app.driver.scroll(*list(1)->tableView(), {0, -120}));
  records.app.settle();
  EXPECT_EQ(list(1)->cellData().size(), 4u);
}

TEST_F(TransactionRecordsTest, ARefusedPageChangesNothingAndIsAskedAgainLater) {
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(records.payFromBalance("0002000001", 400 + i).respCode, "0000");
    records.advance(1);
  }
  auto& service = *records.app.app.service;
  service.answer("GetTradeRecordIn2", Answer::code("0100", "查询失败"));
  openHome();
  EXPECT_EQ(records.app.driver.toastText(), "查询失败");
  EXPECT_TRUE(list(0)->cellData().empty());

  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  ASSERT_EQ(list(1)->cellData().size(), 10u);
  service.answer("GetTradeRecordOut2", Answer::code("0100", "系统繁忙"));
  ASSERT_TRUE(records.app.driver.scrollToEnd(*list(1)->tableView()));
  records.app.settle();
  EXPECT_EQ(records.app.driver.toastText(), "系统繁忙");
  EXPECT_EQ(list(1)->cellData().size(), 10u);
  EXPECT_FALSE(list(1)->isLast());
  // Coming to the end again asks for the same page, which now arrives.
  const auto refused = pageRequests(1).back();
  ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
  records.app.advance(4);
  loadAll(1);
  EXPECT_EQ(list(1)->cellData().size(), 12u);
  EXPECT_EQ(pageRequests(1)[2].field("tradeRecordTime"), refused.field("tradeRecordTime"));
}

TEST_F(TransactionRecordsTest, AnEmptyFirstPageAsksForNothingMore) {
  nlohmann::json data = {{"summary", {{"isLast", "0"}}}, {"resultBean", nlohmann::json::array()}};
  records.app.app.service->answer("GetTradeRecordIn2", Answer::ok({{"data", data.dump()}}));
  openHome();
  records.app.advance(2);
  EXPECT_TRUE(list(0)->cellData().empty());
  EXPECT_EQ(list(0)->tableView()->numberOfRows(0), 0);
  EXPECT_EQ(pageRequests(0).size(), 1u);
}

// A page that brings nothing new (empty, or rows of the very moment asked before) while
// the service says more remain: the list asks once and waits for the person, it never
// asks the same page over and over.
TEST_F(TransactionRecordsTest, APageThatBringsNothingNewIsNotAskedForAgainAndAgain) {
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(records.payFromBalance("0002000001", 500 + i).respCode, "0000");
    records.advance(1);
  }
  openHome();
  ASSERT_TRUE(records.app.driver.tapText("支出"));
  records.app.settle();
  ASSERT_EQ(list(1)->cellData().size(), 10u);
  auto& service = *records.app.app.service;
  const Dictionary lastRow = list(1)->detailCellData().back();
  nlohmann::json sameMoment = nlohmann::json::object();
  for (const auto& [key, text] : lastRow) sameMoment[key] = text;
  struct Case {
    const char* name;
    nlohmann::json rows;
    size_t held;  // rows the list holds after the page
  };
  const Case cases[] = {
      {"an empty page", nlohmann::json::array(), 10},
      {"the last row's moment again", nlohmann::json::array({sameMoment}), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = pageRequests(1).size();
    nlohmann::json data = {{"summary", {{"isLast", "0"}}}, {"resultBean", c.rows}};
    service.answer("GetTradeRecordOut2", Answer::ok({{"data", data.dump()}}));
    ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
    ASSERT_TRUE(records.app.driver.scrollToEnd(*list(1)->tableView()));
    records.app.advance(5);
    EXPECT_EQ(pageRequests(1).size(), before + 1);
    EXPECT_EQ(list(1)->cellData().size(), c.held);
    EXPECT_FALSE(list(1)->isLast());
  }
  // A pull to refresh starts again from now and pages on as before.
  ASSERT_TRUE(records.app.driver.scrollToTop(*list(1)->tableView()));
  ASSERT_TRUE(records.app.driver.scroll(*list(1)->tableView(), {0, -120}));
  records.app.settle();
  loadAll(1);
  EXPECT_EQ(list(1)->cellData().size(), 12u);
}

TEST_F(TransactionRecordsTest, EachKindsListIsMadeOnceAndKeepsItsRows) {
  ASSERT_EQ(records.payFromBalance("0002000001", 500).respCode, "0000");
  auto& service = *records.app.app.service;
  service.hold(true);
  openHome();
  // Every page request shows the wait view until its reply.
  EXPECT_TRUE(records.app.driver.waitView());
  service.releaseAll();
  service.hold(false);
  records.app.settle();
  EXPECT_FALSE(records.app.driver.waitView());

  // The lists fill the area under the segmented control: 126 points down, 442 high.
  for (const char* segment : {"支出", "收入", "支出", "提现", "便民"}) {
    ASSERT_TRUE(records.app.driver.tapText(segment));
    records.app.settle();
  }
  home->transactiomTypeChanged(1);
  home->transactiomTypeChanged(7);
  records.app.settle();
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(pageRequests(kind).size(), 1u);
    EXPECT_EQ(list(kind)->view()->frame(), (kit::Rect{0, 126, 320, 442}));
    EXPECT_EQ(list(kind)->tableView()->frame(), (kit::Rect{0, 0, 320, 442}));
  }
  EXPECT_EQ(list(1)->cellData().size(), 1u);
  EXPECT_EQ(home->view()->subviews().back(), list(1)->view());

  // Back from a record's detail the list shows its rows again, without a request.
  records.app.driver.selectRow(*list(1)->tableView(), {0, 0});
  records.app.settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<TWLTransactionDetailViewController>(records.stack->topScreen()));
  records.stack->pop(true);
  records.app.settle();
  EXPECT_EQ(records.app.driver.visibleCells(*list(1)->tableView()).size(), 1u);
  EXPECT_EQ(pageRequests(1).size(), 1u);
}

TEST_F(TransactionRecordsTest, Screenshot) {
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(records.payByCard("0003000001", 8800 + 1000 * i).respCode, "0000");
    records.advance(600);
  }
  openHome();
  records.saveScreenshot("records_home");
}

}  // namespace
}  // namespace tarnwel
