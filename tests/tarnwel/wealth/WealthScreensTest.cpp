// The wealth screens against a scripted service and against the simulated payment
// service: the product list with its rows, pages and stale replies, the row and detail
// countdowns, the confirmation's amounts and gate, the success screen's envelope road
// with each failure and the retry, the records, my wealth and the wealth card screens.
#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "kit/device/DeviceServices.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TipBubble.h"
#include "kit/ui/Ui.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/controls/TWLPagedList.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/MyUtil.h"
#include "tarnwel/wealth/TWLBoundBankCardViewController.h"
#include "tarnwel/wealth/TWLChangeFinancialCardViewController.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"
#include "tarnwel/wealth/TWLFinancialTableViewCell.h"
#include "tarnwel/wealth/TWLInvestmentConfirmationViewController.h"
#include "tarnwel/wealth/TWLInvestmentDetailsFullViewController.h"
#include "tarnwel/wealth/TWLInvestmentDetailsViewController.h"
#include "tarnwel/controls/RZGoalBar.h"
#include "tarnwel/wealth/TWLInvestmentOrderViewController.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"
#include "kit/ui/TextSize.h"
#include "tarnwel/wealth/TWLMyBankCardViewController.h"
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/wealth/TWLWealthRecordLists.h"

#include "../payment/CollectionTestSupport.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tarnwel {
namespace {

using testing::Answer;
using nlohmann::json;

json wstProduct(const std::string& id, const std::string& name, const std::string& countDown = "3605",
                const std::string& surplus = "2500000") {
  return {{"productId", id},         {"productName", name},   {"annualizedReturn", "850"}, {"productType", "1"},
          {"termType", "M"},         {"minTerm", "3"},        {"maxTerm", "3"},            {"countDown", countDown},
          {"startPrice", "100000"},  {"productPrice", "10000000"}, {"surplus", surplus},   {"saleRatio", "70"},
          {"redPacketsFlag", "1"},   {"pdesc", "稳健"},       {"timesDesc", "a|b"}};
}

Answer wstPage(const std::vector<json>& rows, bool last) {
  return Answer::ok({{"data", json{{"resultBean", rows}, {"summary", {{"isLast", last ? "1" : "0"}}}}.dump()}});
}

struct WstApp : collectiontest::PaymentApp {
  WstApp() {
    signIn("13800138000");
    Dictionary info = *TWLTool::fetchUserInfo();
    info["authKey"] = "Y";
    info["realName"] = "演示用户";
    info["userType"] = "00";
    TWLTool::userInfo(info);
    service().answerAlways("GetCertification", Answer::ok({{"dtOrct", "C"}}));
    service().answerAlways("GetPersonalMoney", Answer::ok({{"data", R"({"resultFinancingInfo":{"totalInvestment":"123456","totalProfit":"2072","productNum":"1"}})"}}));
  }
  std::shared_ptr<TWLFinancialManagementViewController> openList() {
    auto list = open<TWLFinancialManagementViewController>();
    flush();
    return list;
  }
  // The list of a user who has not applied for the wealth service yet, whose
  // application loses its reply.
  std::shared_ptr<TWLFinancialManagementViewController> openListApplicationLost() {
    Dictionary info = *TWLTool::fetchUserInfo();
    info.erase("authKey");
    TWLTool::userInfo(info);
    service().answer("ApplyFinancing", Answer::failure());
    return openList();
  }
  std::string text(const std::shared_ptr<kit::Label>& label) { return label ? label->text() : "<none>"; }
};

TEST(WealthListTest, RowsAsShownAndTheTotalsCountUp) {
  WstApp app;
  app.service().answer("GetFinancingList",
                       wstPage({wstProduct("P1", "稳盈3个月"), wstProduct("P2", "季享盈已售罄", "0", "0")}, false));
  auto list = app.openList();
  ASSERT_EQ(list->cellData().size(), 2u);
  EXPECT_EQ(app.service().requestsFor("GetFinancingList")[0].field("curePage"), "1");
  EXPECT_TRUE(app.service().requestsFor("ApplyFinancing").empty());  // authKey given
  for (const char* text : {"8.50%", "剩25,000.00/10.00万", "1000元起投", "投资", "满标", "个月", "01时00分05秒",
                           "0时0分0秒", "剩0.00/10.00万"})
    EXPECT_TRUE(app.driver().findText(text)) << text;
  EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "0.00");
  app.advance(1);
  EXPECT_NE(app.text(list->totalAssetsLableMoney()), "1234.56");
  app.advance(1.1);
  EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "1234.56");
  EXPECT_EQ(app.text(list->cumulativeGainMoney()), "20.72");
  EXPECT_EQ(app.text(list->productQuantityLable()), "(含1只产品)");
  // "账单": a black caption against the right edge of its 45-point frame, 55 points from
  // the screen's right edge; a tap opens the fund records.
  const auto& bill = list->rightTitleLable();
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->textAlignment(), kit::TextAlignment::Right);
  EXPECT_EQ(bill->frame(), (kit::Rect{kit::UiContext::current().profile().size.width - 55, 20, 45, 44}));
  ASSERT_TRUE(app.driver().tapText("账单"));
  app.flush();
  ASSERT_TRUE(app.top<TWLFundRecordViewController>());
  app.stack->pop(false);
  app.flush();
  // The full row's button does nothing.
  ASSERT_TRUE(app.driver().tapText("满标"));
  app.flush();
  EXPECT_EQ(app.top<TWLFinancialManagementViewController>(), list);
  ASSERT_TRUE(app.driver().tapText("投资"));
  app.flush();
  auto confirmation = app.top<TWLInvestmentConfirmationViewController>();
  ASSERT_TRUE(confirmation);
  EXPECT_EQ(confirmation->entry().availableInvestmentMoney, "25000.00");
  EXPECT_EQ(confirmation->entry().incomeDays, "90");
}

TEST(WealthListTest, RowsArePartedByAGreyBandBetweenHairlines) {
  WstApp app;
  app.service().answer("GetFinancingList",
                       wstPage({wstProduct("P1", "稳盈3个月"), wstProduct("P2", "稳盈6个月"), wstProduct("P3", "稳盈9个月")}, true));
  auto list = app.openList();
  ASSERT_EQ(list->cellData().size(), 3u);
  const kit::Color hairline = kit::Color::white(232.0 / 255), band = kit::Color::white(240.0 / 255);
  struct Piece {
    double y, height;
    kit::Color color;
    bool operator==(const Piece&) const = default;
  };
  // What each row draws outside its white card, top first.
  auto pieces = [&](int row) {
    auto cell = list->cellForRow(*list->financialManagementTableView(), kit::IndexPath{0, row});
    std::vector<Piece> out;
    for (const auto& v : cell->contentView()->subviews()) {
      const kit::Color color = v->backgroundColor();
      if (color == hairline || color == band) out.push_back({v->frame().origin.y, v->frame().size.height, color});
    }
    std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) { return a.y < b.y || (a.y == b.y && a.height > b.height); });
    return out;
  };
  EXPECT_EQ(pieces(0), (std::vector<Piece>{{0, 0.5, hairline}, {140, 20, band}, {140, 0.5, hairline}, {159.5, 0.5, hairline}}));
  EXPECT_EQ(pieces(1), (std::vector<Piece>{{140, 20, band}, {140, 0.5, hairline}, {159.5, 0.5, hairline}}));
  EXPECT_EQ(pieces(2), (std::vector<Piece>{{140, 0.5, hairline}}));
}

TEST(WealthListTest, PagesOneAtATimeAndAReloadDropsALatePage) {
  WstApp app;
  std::vector<json> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(wstProduct("P" + std::to_string(i), "产品" + std::to_string(i)));
  app.service().answer("GetFinancingList", wstPage(ten, false));
  auto list = app.openList();
  ASSERT_EQ(list->cellData().size(), 10u);

  // Page 2 is on its way when the list is asked for afresh: the late page is dropped.
  app.service().answer("GetFinancingList", wstPage({wstProduct("LATE", "迟到的页")}, true));
  app.service().answer("GetFinancingList", wstPage({wstProduct("N1", "新的第一页")}, false));
  app.service().hold(true);
  list->doneLoadingViewData();
  list->doneLoadingViewData();  // a second pull-up while the first runs asks nothing
  EXPECT_EQ(app.service().heldCount(), 1u);
  list->fetchFinancialList();
  EXPECT_EQ(app.service().heldCount(), 1u);  // page 1 waits for the late page
  app.service().releaseAll();
  app.flush();
  app.service().releaseAll();
  app.service().hold(false);
  app.flush();
  const auto asked = app.service().requestsFor("GetFinancingList");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].field("curePage"), "2");
  EXPECT_EQ(asked[2].field("curePage"), "1");
  ASSERT_EQ(list->cellData().size(), 1u);
  EXPECT_EQ(list->cellData()[0].productIdStr, "N1");

  // A failed page leaves the list, and the next pull-up asks for that page again, so
  // its products are not skipped.
  app.service().answer("GetFinancingList", Answer::code("9990", "系统繁忙"));
  list->doneLoadingViewData();
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "系统繁忙");
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("curePage"), "2");
  app.service().answer("GetFinancingList", wstPage({wstProduct("N2", "第二页")}, true));
  list->doneLoadingViewData();
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("curePage"), "2");
  EXPECT_EQ(list->cellData().size(), 2u);
  EXPECT_TRUE(list->isLastData());
  // After the last page a pull-up still asks for the next page number; an empty page
  // keeps the rows.
  app.service().answer("GetFinancingList", wstPage({}, true));
  list->doneLoadingViewData();
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("curePage"), "3");
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 6u);
  EXPECT_EQ(list->cellData().size(), 2u);
}

// A pull-up past the end asks for the next page 3 seconds later when the list was seen
// scrolled down by at most 90 points on its way; pulled down past its top since, the
// footer reads "上拉刷新数据" and nothing is asked until a pull-up after scrolling down.
TEST(WealthListTest, APullUpAsksForTheNextPageThreeSecondsLaterOnceSeenNearTheTop) {
  WstApp app;
  std::vector<json> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(wstProduct("P" + std::to_string(i), "产品" + std::to_string(i)));
  app.service().answer("GetFinancingList", wstPage(ten, false));
  auto list = app.openList();
  auto& table = *list->financialManagementTableView();
  const auto holder = std::dynamic_pointer_cast<RefreshHeaderAndFooterView>(table.tableFooterView());
  ASSERT_TRUE(holder);
  const std::vector<std::shared_ptr<RefreshFooterView>> footer{holder->refreshFooterView()};
  const auto pullUp = [&] {
    ASSERT_TRUE(app.driver().scrollToEnd(table));
    ASSERT_TRUE(app.driver().scroll(table, {0, 80}));
    app.flush();
  };

  // Pulled down past the top first, then straight to the end in one jump: no page.
  ASSERT_TRUE(app.driver().scroll(table, {0, -120}));
  table.setContentOffset({0, table.maximumOffset().y});
  ASSERT_TRUE(app.driver().scroll(table, {0, 80}));
  app.flush();
  app.advance(3.5);
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 1u);
  EXPECT_TRUE(list->isReloading());
  EXPECT_EQ(footer[0]->statusLabel()->text(), "上拉刷新数据");
  EXPECT_EQ(footer[0]->state(), RefreshFooterView::Loading);

  // Scrolled down from the top, past the first 90 points: page 2 three seconds later.
  table.setContentOffset({0, 0});
  app.service().answer("GetFinancingList", wstPage({wstProduct("N2", "第二页")}, true));
  pullUp();
  app.advance(2.9);
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 1u);
  app.advance(0.2);
  ASSERT_EQ(app.service().requestsFor("GetFinancingList").size(), 2u);
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("curePage"), "2");
  app.flush();
  EXPECT_FALSE(list->isReloading());
  EXPECT_EQ(list->cellData().size(), 11u);
  EXPECT_EQ(footer[0]->state(), RefreshFooterView::Normal);
}

// An application for the wealth service whose reply is lost (an outage) may have been
// carried out or not: the empty list says its outcome is not known, never that it
// failed, and offers the pull, not a next page. The service answers a second application
// as the first, so the next visit or pull applies again at once, whatever became of the
// first, and the products follow; an application lost again is applied again on the
// pull after. One the service refused is told in its words and not made again, neither
// on a visit nor on a pull; its list stays empty with no words of its own.
TEST(WealthListTest, AnApplicationLostToAnOutageIsMadeAgainOnAVisitOrAPull) {
  enum class Way { Visit, PullUp, PullDown };
  for (Way way : {Way::Visit, Way::PullUp, Way::PullDown}) {
    SCOPED_TRACE(static_cast<int>(way));
    WstApp app;
    auto list = app.openListApplicationLost();
    ASSERT_EQ(app.service().requestsFor("ApplyFinancing").size(), 1u);
    EXPECT_TRUE(app.service().requestsFor("GetFinancingList").empty());
    EXPECT_FALSE(list->isShowWaitView());
    EXPECT_FALSE(app.driver().findText("上拉加载更多内容..."));
    auto line = std::dynamic_pointer_cast<kit::Label>(app.driver().findText(kTWLWealthApplicationLostText));
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->shown().cut) << "fits where it is drawn";
    EXPECT_FALSE(app.driver().findText("请勿重复开通", kit::TextMatch::Containing)) << "nothing waits on it";
    EXPECT_FALSE(app.driver().findText("理财服务未能开通")) << "not known, never failed";
    EXPECT_TRUE(app.driver().findText(kTWLWealthPullAgainText));
    auto act = [&] {
      switch (way) {
        case Way::Visit:
          app.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
          app.flush();
          app.stack->pop(false);
          break;
        case Way::PullUp: list->loadNextPage(); break;
        case Way::PullDown: ASSERT_TRUE(app.driver().scroll(*list->financialManagementTableView(), {0, -120})); break;
      }
      app.flush();
    };
    app.service().answer("ApplyFinancing", Answer::ok());
    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    act();
    EXPECT_EQ(app.service().requestsFor("ApplyFinancing").size(), 2u) << "made again at once";
    const auto asked = app.service().requestsFor("GetFinancingList");
    ASSERT_EQ(asked.size(), 1u) << "the list follows the application, it does not go before it";
    EXPECT_EQ(asked[0].field("curePage"), "1");
    EXPECT_EQ(userInfoValue("authKey"), "Y");
    ASSERT_EQ(list->cellData().size(), 1u);
    EXPECT_EQ(list->cellData()[0].productIdStr, "P1");
    EXPECT_FALSE(app.driver().findText(kTWLWealthApplicationLostText, kit::TextMatch::Containing));
    EXPECT_FALSE(list->financialManagementTableView()->refreshHeader()) << "a pull-down only while it failed";
  }
  // The application made again gets no answer either: still lost, and the next pull
  // makes it again.
  {
    WstApp app;
    auto list = app.openListApplicationLost();
    app.service().answer("ApplyFinancing", Answer::failure());
    ASSERT_TRUE(app.driver().scroll(*list->financialManagementTableView(), {0, -120}));
    app.flush();
    EXPECT_EQ(app.service().requestsFor("ApplyFinancing").size(), 2u);
    EXPECT_TRUE(app.driver().findText(kTWLWealthApplicationLostText));
    EXPECT_FALSE(list->financialManagementTableView()->refreshHeader()->isRefreshing());
    app.service().answer("ApplyFinancing", Answer::ok());
    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    ASSERT_TRUE(app.driver().scroll(*list->financialManagementTableView(), {0, -120}));
    app.flush();
    EXPECT_EQ(app.service().requestsFor("ApplyFinancing").size(), 3u);
    EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 1u);
    EXPECT_EQ(list->cellData().size(), 1u);
  }
  WstApp refused;
  Dictionary info = *TWLTool::fetchUserInfo();
  info.erase("authKey");
  TWLTool::userInfo(info);
  refused.service().answer("ApplyFinancing", Answer::code("9999", "暂不受理"));
  auto list = refused.openList();
  EXPECT_EQ(refused.driver().toastText(), "暂不受理");
  EXPECT_FALSE(refused.driver().findText(kTWLWealthApplicationLostText, kit::TextMatch::Containing)) << "refused, not lost";
  EXPECT_FALSE(refused.driver().findText(kTWLWealthPullAgainText)) << "no pull is offered after a refusal";
  list->loadNextPage();
  refused.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
  refused.flush();
  refused.stack->pop(false);
  refused.flush();
  EXPECT_FALSE(list->financialManagementTableView()->refreshHeader());
  refused.service().answer("ApplyFinancing", Answer::ok());
  refused.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
  refused.driver().scroll(*list->financialManagementTableView(), {0, -120});
  refused.flush();
  EXPECT_EQ(refused.service().requestsFor("ApplyFinancing").size(), 1u);
  EXPECT_TRUE(refused.service().requestsFor("GetFinancingList").empty());
  EXPECT_TRUE(list->cellData().empty());
}

// A lost application leaves nothing behind that holds the next one back: a list made
// later (another screen of the tab, a later run) applies at once, and a row an earlier
// version kept of a lost application is dropped as the application goes.
TEST(WealthListTest, ALostApplicationHoldsNoLaterListBack) {
  WstApp app;
  app.openListApplicationLost();
  EXPECT_FALSE(TWLKeptWrites::find(kTWLWealthApplyList, "apply")) << "nothing is kept of it";
  TWLKeptWrites::sending(kTWLWealthApplyList, "apply", "apply");
  app.advance(240);
  app.service().answer("ApplyFinancing", Answer::ok());
  app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
  auto list = app.openList();
  EXPECT_EQ(app.service().requestsFor("ApplyFinancing").size(), 2u);
  EXPECT_EQ(list->cellData().size(), 1u);
  EXPECT_FALSE(TWLKeptWrites::find(kTWLWealthApplyList, "apply"));
}

// With the wealth service open, a first page that did not come (an outage, a refusal)
// or came without products leaves the list as it was: a refusal is told in the
// service's words (a clock apart is never told as the network), an outage with its
// empty description. The next time the list is shown asks for page 1 again.
TEST(WealthListTest, AFirstPageLostOrEmptyLeavesTheListAndTheNextVisitLoadsIt) {
  struct Case {
    const char* name;
    Answer firstPage;
    const char* toast;
  };
  const char* clock = "交易时间与系统时间不符，请校准手机时间后重试";
  for (const Case& c : {Case{"lost", Answer::failure(), ""}, Case{"refused", Answer::code("9993", clock), clock},
                        Case{"empty", wstPage({}, true), ""}}) {
    SCOPED_TRACE(c.name);
    WstApp app;
    app.service().answer("GetFinancingList", c.firstPage);
    auto list = app.openList();
    EXPECT_TRUE(list->cellData().empty());
    EXPECT_EQ(app.driver().toastText(), c.toast);
    EXPECT_FALSE(app.driver().findText("网络异常", kit::TextMatch::Containing));
    EXPECT_FALSE(app.driver().findText(kTWLWealthPullAgainText));
    EXPECT_FALSE(list->isShowWaitView());
    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    app.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
    app.flush();
    app.stack->pop(false);
    app.flush();
    EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("curePage"), "1");
    ASSERT_EQ(list->cellData().size(), 1u);
  }
}

// An outage while the list opens loses the totals and the authentication question with
// the first page: the header shows no figure the service did not give. The next visit
// brings the products and the totals back; the question is asked when the screen is
// made, only.
TEST(WealthListTest, TheVisitAfterAnOutageBringsTheListAndTheTotalsBack) {
  struct Case {
    const char* name;
    Answer totals;
  };
  const Case cases[] = {{"lost", Answer::failure()},
                        {"refused", Answer::code("9990", "系统繁忙")},
                        {"without figures", Answer::ok({{"data", R"({"resultFinancingInfo":{"productNum":"1"}})"}})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WstApp app;
    app.service().answer("GetCertification", Answer::failure());
    app.service().answer("GetPersonalMoney", c.totals);
    app.service().answer("GetFinancingList", Answer::failure());
    auto list = app.openList();
    app.advance(2.1);
    // The figures stay as they started.
    EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "0.00");
    EXPECT_EQ(app.text(list->cumulativeGainMoney()), "0.00");
    EXPECT_EQ(app.text(list->productQuantityLable()), "");

    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    app.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
    app.flush();
    app.stack->pop(false);
    app.flush();
    app.advance(2.1);
    ASSERT_EQ(list->cellData().size(), 1u);
    EXPECT_EQ(app.service().requestsFor("GetPersonalMoney").size(), 2u);
    EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "1234.56");
    EXPECT_EQ(app.text(list->cumulativeGainMoney()), "20.72");
    EXPECT_EQ(app.text(list->productQuantityLable()), "(含1只产品)");

    // A pull up at the end asks for neither again.
    list->loadNextPage();
    app.flush();
    EXPECT_EQ(app.service().requestsFor("GetPersonalMoney").size(), 2u);
    EXPECT_EQ(app.service().requestsFor("GetCertification").size(), 1u);
  }
}

// The end-of-list toast shows when the list rests exactly at its end once the last page
// has come, with no pull; a 20-point band stands above the first row, and the sold-share
// bar runs clear of the white term box.
// The list's last row turns the network activity indicator on while more pages
// follow; only a reply with the last page stops it (a page that is not the last leaves
// it turning).
TEST(WealthListTest, TheLastRowTurnsTheIndicatorUntilTheLastPageComes) {
  WstApp app;
  auto& flags = kit::DeviceServices::current().flags();
  std::vector<json> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(wstProduct("P" + std::to_string(i), "产品" + std::to_string(i)));
  app.service().answer("GetFinancingList", wstPage(rows, false));
  auto list = app.openList();
  auto& table = *list->financialManagementTableView();
  EXPECT_FALSE(flags.networkActivityVisible());
  (void)app.driver().scrollToEnd(table);
  EXPECT_TRUE(flags.networkActivityVisible());
  app.advance(1);
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 1u) << "the last row itself loads nothing";
  app.service().answer("GetFinancingList", wstPage({wstProduct("Q1", "第二页")}, false));
  list->doneLoadingViewData();
  app.flush();
  EXPECT_TRUE(flags.networkActivityVisible());
  app.service().answer("GetFinancingList", wstPage({wstProduct("Q2", "第三页")}, true));
  list->doneLoadingViewData();
  app.flush();
  EXPECT_FALSE(flags.networkActivityVisible());
  (void)app.driver().scrollToEnd(table);
  EXPECT_FALSE(flags.networkActivityVisible());
}

TEST(WealthListTest, TheEndIsToldAtTheEndAndTheBarIsNotCovered) {
  WstApp app;
  std::vector<json> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(wstProduct("P" + std::to_string(i), "产品" + std::to_string(i)));
  app.service().answer("GetFinancingList", wstPage(rows, true));
  auto list = app.openList();
  auto& table = *list->financialManagementTableView();
  EXPECT_EQ(table.rectForRow({0, 0}).origin.y, 20);
  EXPECT_EQ(app.driver().toastText(), "");
  table.setContentOffset({0, table.contentSize().height - table.bounds().size.height - 30});
  EXPECT_EQ(app.driver().toastText(), "");
  table.setContentOffset({0, table.contentSize().height - table.bounds().size.height});
  EXPECT_EQ(app.driver().toastText(), "没有更多数据了！");
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").size(), 1u);

  table.setContentOffset({0, 0});
  auto cell = table.cellForRow({0, 0});
  ASSERT_TRUE(cell);
  const auto bars = app.driver().findAll<kit::ProgressView>(cell.get());
  ASSERT_EQ(bars.size(), 1u);
  const kit::Rect bar = bars[0]->convertTo(bars[0]->bounds(), cell.get());
  const auto boxes = app.driver().findAll(
      [](const kit::View& v) { return v.frame().size == kit::Size{90, 90} && v.backgroundColor() == kit::Color::white(); },
      cell.get());
  ASSERT_EQ(boxes.size(), 1u);
  const kit::Rect box = boxes[0]->convertTo(boxes[0]->bounds(), cell.get());
  EXPECT_GE(bar.minY(), box.maxY()) << "the term box hides the bar's middle";
  EXPECT_LE(bar.maxY() + 30, 140) << "the strip under the bar stays in the row";
}

// The row as drawn: the rate's "%" in its own smaller bold italic face, the sold share
// on a rounded three-colour bar, and the size in ten thousands of yuan rounded.
TEST(WealthListTest, TheRowSetsTheRateSignAndTheBarAndRoundsTheSize) {
  struct Case {
    const char* priceFen;
    const char* surplusFen;
    const char* size;
  };
  const Case cases[] = {{"10000000", "2500000", "剩25,000.00/10.00万"},
                        {"12347000", "0", "剩0.00/12.35万"},  // full: nothing open
                        {"12344999", "12344999", "/12.34万"},
                        {"99999999", "99999999", "/100.00万"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priceFen);
    WstApp app;
    json product = wstProduct("P1", "稳盈3个月", "3605", c.surplusFen);
    product["productPrice"] = c.priceFen;
    product["startPrice"] = "100";
    app.service().answer("GetFinancingList", wstPage({product}, true));
    auto list = app.openList();
    auto cell = list->financialManagementTableView()->cellForRow({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(app.driver().findAll(
                        [&](const kit::View& v) {
                          auto label = dynamic_cast<const kit::Label*>(&v);
                          return label && label->text().ends_with(c.size);
                        },
                        cell.get())
                    .size() == 1)
        << c.size;
    const auto rates = app.driver().findAll(
        [](const kit::View& v) {
          auto label = dynamic_cast<const kit::Label*>(&v);
          return label && label->text() == "8.50%";
        },
        cell.get());
    ASSERT_EQ(rates.size(), 1u);
    const auto& rate = static_cast<const kit::Label&>(*rates[0]);
    ASSERT_TRUE(rate.attributedText());
    EXPECT_EQ(rate.attributedText()->runs,
              (std::vector<kit::TextRun>{{"8.50", {}, {}}, {"%", {}, kit::Font::named("Arial-BoldItalicMT", 12)}}));
    EXPECT_EQ(rate.font(), kit::Font::named("ArialMT", 23));
    const auto bars = app.driver().findAll<kit::ProgressView>(cell.get());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0]->progressGradient(), (std::vector<kit::Color>{kit::Color::rgb(255, 176, 39),
                                                                    kit::Color::rgb(248, 144, 41),
                                                                    kit::Color::rgb(231, 64, 44)}));
    EXPECT_EQ(bars[0]->cornerRadius(), 9);
  }
}

TEST(WealthListTest, AWhetherBuyReplyFindsItsProductByIdAfterTheListChanged) {
  WstApp app;
  app.service().answer("GetFinancingList",
                       wstPage({wstProduct("A", "甲"), wstProduct("B", "乙"), wstProduct("FULL", "满", "3605", "0")}, true));
  auto list = app.openList();
  // The list is asked for afresh while the tap's question is on its way, and page 1
  // comes back with the tapped product now first.
  app.service().answer("QueryWhetherBuy", Answer::ok({{"data", R"({"allcount":"0"})"}}));
  app.service().answer("GetFinancingList", wstPage({wstProduct("B", "乙"), wstProduct("FULL", "满", "3605", "0")}, true));
  app.service().answer("GetInvestmentRecord", wstPage({}, true));
  app.service().hold(true);
  ASSERT_TRUE(app.driver().selectRow(*list->financialManagementTableView(), {0, 1}));
  list->fetchFinancialList();
  app.service().releaseAll();
  app.service().hold(false);
  app.flush();
  auto detail = app.top<TWLInvestmentDetailsViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->entry().productId, "B");
  EXPECT_EQ(detail->entry().millionCopiesOfIncome, "207.26元");
  EXPECT_EQ(detail->entry().proportionStr, "0.75");
  EXPECT_FALSE(detail->goalBar()->allowTap()) << "the sold share is shown, not set by a tap";
  app.service().answerAlways("GetFinancingList",
                             wstPage({wstProduct("B", "乙"), wstProduct("FULL", "满", "3605", "0")}, true));
  app.stack->pop(false);
  app.flush();
  // A sold-out product still on sale: the notice without an investment, the locked
  // detail with one.
  app.service().answer("QueryWhetherBuy", Answer::ok({{"data", R"({"allcount":"0"})"}}));
  ASSERT_TRUE(app.driver().selectRow(*list->financialManagementTableView(), {0, 1}));
  app.flush();
  EXPECT_TRUE(app.top<TWLInvestmentDetailsFullViewController>());
  auto notice = app.driver().find<kit::Label>("项目详情仅对本项目投资人公开");
  ASSERT_TRUE(notice);
  // The label's own font, centred, whole on the screen.
  EXPECT_EQ(notice->font(), kit::Font::system(17));
  EXPECT_EQ(notice->textAlignment(), kit::TextAlignment::Center);
  EXPECT_FALSE(notice->shown().cut);
  app.stack->pop(false);
  app.flush();
  app.service().answer("QueryWhetherBuy", Answer::ok({{"data", R"({"allcount":"2"})"}}));
  app.service().answer("GetInvestmentRecord", wstPage({}, true));
  ASSERT_TRUE(app.driver().selectRow(*list->financialManagementTableView(), {0, 1}));
  app.flush();
  auto locked = app.top<TWLInvestmentDetailsViewController>();
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->entry().fullStype, "FullLock");
  EXPECT_EQ(locked->timeNumberLable()->text(), "00:00:00");
  ASSERT_TRUE(app.driver().tap(*locked->investmentButton()));
  EXPECT_EQ(app.driver().toastText(), "已满标");
  EXPECT_EQ(app.top<TWLInvestmentDetailsViewController>(), locked);
  // A reply without a count is not "0": the locked detail, not the notice.
  app.stack->pop(false);
  app.flush();
  app.service().answer("QueryWhetherBuy", Answer::ok({{"data", "{}"}}));
  app.service().answer("GetInvestmentRecord", wstPage({}, true));
  ASSERT_TRUE(app.driver().selectRow(*list->financialManagementTableView(), {0, 1}));
  app.flush();
  ASSERT_TRUE(app.top<TWLInvestmentDetailsViewController>());
  EXPECT_EQ(app.top<TWLInvestmentDetailsViewController>()->entry().fullStype, "FullLock");
}

// A product tap whose question is refused: the toast is the reply's code itself, and a
// reply without one says nothing (nothing is opened either way).
TEST(WealthListTest, ARefusedTapToastsTheCodeItself) {
  struct Case {
    const char* name;
    Answer reply;
    const char* toast;
  };
  const Case cases[] = {
      {"refused", Answer::code("1001", "系统繁忙"), "1001"},
      {"no code", Answer::withFields({{"respDesc", "系统繁忙"}}), ""},
      {"no reply", Answer::failure(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WstApp app;
    app.service().answer("GetFinancingList", wstPage({wstProduct("A", "甲")}, true));
    auto list = app.openList();
    app.service().answer("QueryWhetherBuy", c.reply);
    ASSERT_TRUE(app.driver().selectRow(*list->financialManagementTableView(), {0, 0}));
    app.flush();
    EXPECT_EQ(app.driver().toastText(), c.toast);
    EXPECT_EQ(app.top<TWLFinancialManagementViewController>(), list);
  }
}

TEST(WealthListTest, ARestartWaitsForThePageOnItsWayAndDropsIt) {
  WstApp app;  // the clock of the delayed page
  std::vector<int> sent;
  TWLPagedList pager([&sent](int offset) {
    sent.push_back(offset);
    return true;
  });
  EXPECT_TRUE(pager.requestNext(10));
  pager.restart();
  EXPECT_EQ(sent, (std::vector<int>{11}));  // nothing more while a page is on its way
  EXPECT_FALSE(pager.replyArrived());       // that page belongs to the list as it was
  EXPECT_EQ(sent, (std::vector<int>{11, 1}));
  EXPECT_TRUE(pager.isRequesting());
  EXPECT_TRUE(pager.replyArrived());
  pager.setLast();
  pager.restart();  // the last page is forgotten
  EXPECT_EQ(sent, (std::vector<int>{11, 1, 1}));
  EXPECT_FALSE(pager.isLast());
}

// The list stays while another user signs in (the login an expired session brought up
// stood over it): shown again, it forgets the earlier user's totals and rows and asks as
// when it was made, for the new user. Replies still on their way to the earlier user's
// requests change nothing: his totals do not count up, his page is not shown.
TEST(WealthListTest, AnotherUserFindsNothingOfTheEarlierOneAndItsRepliesOnTheWayAreDropped) {
  WstApp app;
  app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
  auto list = app.openList();
  app.advance(2.1);
  ASSERT_EQ(app.text(list->totalAssetsLableMoney()), "1234.56");
  ASSERT_EQ(app.text(list->productQuantityLable()), "(含1只产品)");
  // Shown again: the earlier user's totals and first page are on their way when the
  // other user signs in.
  app.service().answer("GetFinancingList", wstPage({wstProduct("P8", "季享盈")}, true));
  app.service().answer("ApplyFinancing", Answer::ok());
  app.service().answer("GetFinancingList", wstPage({wstProduct("P2", "月月盈")}, true));
  app.service().hold(true);
  app.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
  app.flush();
  app.stack->pop(false);
  app.flush();
  ASSERT_EQ(app.service().heldCount(), 2u);
  TWLTool::userInfo(Dictionary{{"mobileNo", "13900139000"}, {"customerId", "C2"}, {"token", "T9"}});
  app.stack->push(std::make_shared<collectiontest::RootScreen>(), false);
  app.flush();
  app.stack->pop(false);
  app.flush();
  EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "0.00");
  EXPECT_EQ(app.text(list->productQuantityLable()), "");
  EXPECT_TRUE(list->cellData().empty());
  const auto applied = app.service().requestsFor("ApplyFinancing");
  ASSERT_EQ(applied.size(), 1u) << "the new user has not applied";
  EXPECT_EQ(applied[0].field("mobileNo"), "13900139000");
  EXPECT_EQ(app.service().requestsFor("GetCertification").back().field("mobileNo"), "13900139000");
  app.service().hold(false);
  app.service().releaseAll();
  app.flush();
  app.advance(2.1);
  EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "0.00") << "the earlier user's totals";
  ASSERT_EQ(list->cellData().size(), 1u);
  EXPECT_EQ(list->cellData()[0].productIdStr, "P2") << "the new user's first page, not the earlier one's";
  EXPECT_EQ(userInfoValue("authKey"), "Y");
  EXPECT_EQ(app.service().requestsFor("GetFinancingList").back().field("mobileNo"), "13900139000");
}

TEST(WealthListTest, AUserWhoMustAuthenticateIsOfferedItAndComesBackToTheList) {
  WstApp app;
  Dictionary info = *TWLTool::fetchUserInfo();
  info.erase("authKey");
  info["authenFlag"] = "0";
  TWLTool::userInfo(info);
  app.service().answerAlways("GetCertification", Answer::ok({{"dtOrct", "Y"}}));
  app.service().answer("ApplyFinancing", Answer::ok());
  app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
  std::optional<std::string> route;
  struct Chain : TWLBaseViewController, TWLAuthenticationReturnRoute {
    std::optional<std::string>* route = nullptr;
    void setAuthenticationFlag(std::string flag) override { *route = flag; }
  };
  app.app.screens().add(kTWLScreenAuthenticationType, [&route] {
    auto chain = std::make_shared<Chain>();
    chain->route = &route;
    return chain;
  });
  auto list = app.openList();
  EXPECT_EQ(app.service().requestsFor("ApplyFinancing").size(), 1u);
  EXPECT_EQ(userInfoValue("authKey"), "Y");
  EXPECT_EQ(list->cellData().size(), 1u);
  ASSERT_TRUE(app.driver().alert());
  ASSERT_TRUE(app.driver().pressAlertButton("去实名认证"));
  app.flush();
  EXPECT_EQ(route, kTWLAuthenticationReturnWealthList);
}

// Once the wealth service is opened for the person (at once, or after an outage and a
// pull), the first page follows; the header keeps "0.00" until the screen is shown again,
// which asks for the totals.
TEST(WealthListTest, OpeningTheWealthServiceBringsTheListAndTheTotalsComeOnTheNextShowing) {
  for (bool lostFirst : {false, true}) {
    SCOPED_TRACE(lostFirst ? "after an outage" : "at once");
    WstApp app;
    Dictionary info = *TWLTool::fetchUserInfo();
    info.erase("authKey");
    TWLTool::userInfo(info);
    if (lostFirst) app.service().answer("ApplyFinancing", Answer::failure());
    app.service().answer("ApplyFinancing", Answer::ok());
    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    auto list = app.openList();
    if (lostFirst) {
      EXPECT_TRUE(app.service().requestsFor("GetPersonalMoney").empty()) << "no totals before the service is open";
      ASSERT_TRUE(app.driver().scroll(*list->financialManagementTableView(), {0, -120}));
      app.flush();
    }
    EXPECT_EQ(userInfoValue("authKey"), "Y");
    EXPECT_TRUE(app.service().requestsFor("GetPersonalMoney").empty());
    EXPECT_EQ(list->cellData().size(), 1u);
    app.advance(2.1);
    EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "0.00");
    EXPECT_EQ(app.text(list->cumulativeGainMoney()), "0.00");
    // Shown again (back from the fund records): the totals, and they count up.
    app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
    ASSERT_TRUE(app.driver().tapText("账单"));
    app.flush();
    app.stack->pop(false);
    app.flush();
    EXPECT_EQ(app.service().requestsFor("GetPersonalMoney").size(), 1u);
    app.advance(2.1);
    EXPECT_EQ(app.text(list->totalAssetsLableMoney()), "1234.56");
    EXPECT_EQ(app.text(list->cumulativeGainMoney()), "20.72");
    EXPECT_EQ(app.text(list->productQuantityLable()), "(含1只产品)");
  }
}

// The table stands under the header, 361.5 points high on this screen.
TEST(WealthListTest, TheTableIsAsHighAsTheScreenGivesIt) {
  WstApp app;
  app.service().answer("GetFinancingList", wstPage({wstProduct("P1", "稳盈3个月")}, true));
  auto list = app.openList();
  EXPECT_EQ(list->financialManagementTableView()->frame(), (kit::Rect{0, 157, 320, 361.5}));
}

std::shared_ptr<kit::Label> wstLabelWithText(const std::shared_ptr<kit::View>& view, const std::string& text) {
  if (auto label = std::dynamic_pointer_cast<kit::Label>(view); label && label->text() == text) return label;
  for (const auto& sub : view->subviews())
    if (auto found = wstLabelWithText(sub, text)) return found;
  return nullptr;
}

// The minimum reads as "%.f" writes it (an exact half to the even yuan); the term figure
// is as wide as it measures and its unit follows it.
TEST(WealthListTest, ARowsMinimumRoundsAsItsFormatAndItsTermIsSizedToItsText) {
  WstApp app;
  struct Case {
    const char* fen;
    const char* shown;
    const char* term;
  } cases[] = {{"100000", "1000元起投", "3"},  {"100050", "1000元起投", "30~90"}, {"100150", "1002元起投", "12"},
               {"250", "2元起投", "3"},        {"350", "4元起投", "3"},           {"100051", "1001元起投", "3"},
               {"100049", "1000元起投", "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    auto cell = std::make_shared<TWLFinancialTableViewCell>();
    cell->setFrame({0, 0, 320, 160});
    cell->startPrice = c.fen;
    cell->timeLimitNumberStr = c.term;
    cell->dayStr = "个月";
    cell->timeNumberStr = "10";
    cell->build();
    EXPECT_TRUE(wstLabelWithText(cell, c.shown));
    auto term = wstLabelWithText(cell, c.term);
    auto unit = wstLabelWithText(cell, "个月");
    ASSERT_TRUE(term && unit);
    const double width = kit::textWidth(c.term, kit::Font::named("ArialMT", 20));
    EXPECT_EQ(term->frame(), (kit::Rect{0, 35, width, 35}));
    EXPECT_EQ(unit->frame(), (kit::Rect{width, 38, 45, 30}));
  }
}

// The factory's text field: its frame and rounded border, the placeholder when given,
// secure entry when asked.
TEST(WealthViewFactoryTest, TheTextFieldMakerAppliesWhatItIsGiven) {
  WstApp app;
  struct Case {
    const char* placeholder;
    bool isPwd;
  } cases[] = {{"", false}, {"请输入密码", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placeholder);
    auto field = MyUtil::createTextFieldFrame({10, 20, 200, 40}, c.placeholder, c.isPwd);
    EXPECT_EQ(field->frame(), (kit::Rect{10, 20, 200, 40}));
    EXPECT_EQ(field->borderStyle(), kit::BorderStyle::RoundedRect);
    EXPECT_EQ(field->placeholder(), c.placeholder);
    EXPECT_EQ(field->isSecureTextEntry(), c.isPwd);
  }
}

TEST(WealthListTest, ACountdownRunsPerRowFromItsDeadlineAndStopsWithTheRow) {
  WstApp app;
  std::weak_ptr<TWLFinancialTableViewCell> gone;
  {
    auto cell = std::make_shared<TWLFinancialTableViewCell>();
    cell->timeNumberStr = "90061";
    cell->build();
    EXPECT_EQ(cell->timeNumberLable()->text(), "01天01时01分01秒");
    EXPECT_EQ(cell->cellCurTime(), "90060.00");
    cell->build();  // drawn again: still one countdown
    app.advance(1);
    EXPECT_EQ(cell->timeNumberLable()->text(), "01天01时01分00秒");
    gone = cell;
  }
  EXPECT_TRUE(gone.expired());  // no timer keeps the row alive
  auto ending = std::make_shared<TWLFinancialTableViewCell>();
  ending->timeNumberStr = "2";
  ending->build();
  app.advance(2.5);
  EXPECT_EQ(ending->timeNumberLable()->text(), "0时0分0秒");
  EXPECT_FALSE(ending->isCounting());
  auto none = std::make_shared<TWLFinancialTableViewCell>();
  none->timeNumberStr = "00:00:00";
  none->build();
  EXPECT_EQ(none->timeNumberLable()->text(), "0时0分0秒");
  EXPECT_FALSE(none->cellCurTime());
}

TEST(WealthDetailTest, BuyersPagedWithMaskedNamesAndTheCountdownStopsWithTheScreen) {
  WstApp app;
  app.service().answer("GetInvestmentRecord",
                       wstPage({{{"userName", "13700000000"}, {"fanchMoney", "100050"}, {"tradeDate", "20260101"},
                                 {"customerType", "00"}, {"customerName", "张三丰"}}},
                               true));
  std::weak_ptr<TWLInvestmentDetailsViewController> gone;
  {
    auto detail = app.open<TWLInvestmentDetailsViewController>([](auto& s) {
      TWLInvestmentDetailsEntry e;
      e.productId = "P1";
      e.countDownStr = "3605";
      e.startPrice = "100050";
      e.proportionStr = "0.355";
      e.typeStateStr = "4";
      e.expectedRateNumberStr = "850";
      e.timeLimitNumberStr = "3个月";
      s.setEntry(e);
    });
    app.flush();
    // The ring on its backdrop picture; the figures and their captions in 13-point type;
    // the three columns under them parted by one-point lines.
    EXPECT_EQ(detail->goalBar()->backgroundPattern(), "investmentDetails_show");
    for (const char* text : {"预期年化收益率", "8.50%", "期限", "3个月"}) {
      auto label = std::dynamic_pointer_cast<kit::Label>(app.driver().findText(text));
      ASSERT_TRUE(label) << text;
      EXPECT_EQ(label->font().size, 13) << text;
    }
    {
      auto column = app.driver().findText("1000元起投");
      ASSERT_TRUE(column && column->superview());
      int lines = 0;
      for (const auto& v : column->superview()->subviews())
        if (v->frame().size.width == 1 && v->frame().size.height > 0 && !v->isHidden()) ++lines;
      EXPECT_EQ(lines, 2);
    }
    EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord")[0].field("type"), "0");
    EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord")[0].field("productId"), "P1");
    ASSERT_EQ(detail->dataList().size(), 1u);
    detail->typeStateChange(2);
    app.flush();
    EXPECT_TRUE(app.driver().findText("张**"));
    EXPECT_TRUE(app.driver().findText("1000.50"));
    EXPECT_TRUE(app.driver().findText("2026-01-01"));
    EXPECT_TRUE(app.driver().findText("1000元起投"));
    EXPECT_TRUE(app.driver().findText("123"));  // no description
    EXPECT_EQ(detail->timeNumberLable()->text(), "01时00分05秒");
    app.advance(1);
    EXPECT_EQ(detail->timeNumberLable()->text(), "01时00分04秒");
    gone = detail;
    app.stack->pop(false);
    app.flush();
  }
  app.advance(5);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord").size(), 1u);
}

// The sale countdown shows the seconds left at once, then one second fewer a second,
// until it shows 00:00:00 and stops.
TEST(WealthDetailTest, TheCountdownShowsTheSecondsLeftOnceASecondUntilZero) {
  struct Case {
    std::string countDown;
    std::vector<std::string> shown;  // at once, then after each second
  };
  const Case cases[] = {
      {"90061", {"01天01时01分01秒", "01天01时01分00秒", "01天01时00分59秒"}},
      {"2", {"00时00分02秒", "00时00分01秒", "00:00:00"}},
      {"0", {"00:00:00"}},
      {"-5", {"00:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countDown);
    WstApp app;
    app.service().answer("GetInvestmentRecord", wstPage({}, true));
    auto detail = app.open<TWLInvestmentDetailsViewController>([&](auto& s) {
      TWLInvestmentDetailsEntry e;
      e.productId = "P1";
      e.countDownStr = c.countDown;
      s.setEntry(e);
    });
    app.flush();
    for (size_t i = 0; i < c.shown.size(); ++i) {
      if (i > 0) app.advance(1);
      EXPECT_EQ(detail->timeNumberLable()->text(), c.shown[i]) << "second " << i;
    }
    app.advance(1);
    EXPECT_EQ(detail->isCounting(), c.shown.back() != "00:00:00");
  }
}

// The buyers' last row turns the network activity indicator on and asks for the next
// page 0.2 seconds later, once while that page is on its way; the indicator stops when
// the list ends, by a last page or by a page without buyers.
TEST(WealthDetailTest, TheIndicatorTurnsFromTheLastBuyerUntilTheListEnds) {
  for (bool emptyEnd : {false, true}) {
    SCOPED_TRACE(emptyEnd ? "a page without buyers" : "a last page");
    WstApp app;
    auto& flags = kit::DeviceServices::current().flags();
    const json buyer = {{"userName", "137"}, {"fanchMoney", "100"}, {"tradeDate", "20260101"}, {"customerName", "张三"}};
    app.service().answer("GetInvestmentRecord", wstPage(std::vector<json>(10, buyer), false));
    auto detail = app.open<TWLInvestmentDetailsViewController>([](auto& s) {
      TWLInvestmentDetailsEntry e;
      e.productId = "P1";
      e.countDownStr = "60";
      s.setEntry(e);
    });
    app.flush();
    detail->typeStateChange(2);
    app.flush();
    ASSERT_EQ(detail->dataList().size(), 10u);
    EXPECT_FALSE(flags.networkActivityVisible()) << "the last buyer is not shown yet";

    app.service().answer("GetInvestmentRecord", emptyEnd ? wstPage({}, false) : wstPage({buyer}, true));
    app.service().hold(true);
    kit::TableView& table = *detail->investmentRecordTableView();
    (void)app.driver().scrollToEnd(table);
    EXPECT_TRUE(flags.networkActivityVisible());
    app.advance(0.2);
    table.reloadData();  // the last row built again while its page is on its way
    app.advance(0.3);
    EXPECT_EQ(app.service().heldCount(), 1u);
    EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord").back().field("curePage"), "2");
    EXPECT_TRUE(flags.networkActivityVisible());
    app.service().releaseAll();
    app.service().hold(false);
    app.flush();
    EXPECT_FALSE(flags.networkActivityVisible());
    EXPECT_EQ(detail->dataList().size(), emptyEnd ? 10u : 11u);
    EXPECT_EQ(detail->loadMoreLable()->text(), emptyEnd ? "无更多数据！" : "");
    // The list has ended: its last row turns nothing and asks nothing.
    (void)app.driver().scrollToEnd(table);
    table.reloadData();
    app.advance(1);
    EXPECT_FALSE(flags.networkActivityVisible());
    EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord").size(), 2u);
  }
}

TEST(WealthDetailTest, TabTextsTakeTheirOwnHeightAndTheBuyersEndIsTold) {
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "融资方为一家经营稳健的企业，";
  std::vector<json> buyers;
  for (int i = 0; i < 10; ++i)
    buyers.push_back({{"userName", "137"}, {"fanchMoney", "100"}, {"tradeDate", "20260101"}, {"customerName", "张三"}});
  WstApp app;
  app.service().answer("GetInvestmentRecord", wstPage(buyers, true));
  auto detail = app.open<TWLInvestmentDetailsViewController>([&](auto& s) {
    TWLInvestmentDetailsEntry e;
    e.productId = "P1";
    e.countDownStr = "60";
    e.financingInfoStr = "短";
    e.securityInfo = longText;
    s.setEntry(e);
  });
  app.flush();
  const kit::Font font = kit::Font::named("ArialMT", 12);
  // A short text stands at the top of the area at its own height.
  const kit::Rect shortFrame = detail->financingLabel()->frame();
  EXPECT_EQ(shortFrame.origin.y, 0);
  EXPECT_LT(shortFrame.size.height, 20);
  EXPECT_EQ(detail->tabTextScrollView()->contentSize().height, 170);
  // A long one is as high as its lines, and the area scrolls over all of it.
  detail->typeStateChange(1);
  const kit::Rect longFrame = detail->securityLabel()->frame();
  const int lines = TWLCommon::getLabelNumberlinesByString(longText, longFrame.size.width, font);
  EXPECT_GT(lines, 10);
  EXPECT_GE(longFrame.size.height, lines * font.lineHeight());
  // The area scrolls over the text's measure at 220 points, within 1000.
  EXPECT_EQ(detail->tabTextScrollView()->contentSize().height,
            std::min(kit::TextMetrics::height(longText, font, 220), 1000.0));
  // The buyers list resting at its end after its last page.
  detail->typeStateChange(2);
  app.flush();
  ASSERT_EQ(detail->dataList().size(), 10u);
  EXPECT_EQ(app.driver().toastText(), "");
  (void)app.driver().scrollToEnd(*detail->investmentRecordTableView());
  EXPECT_EQ(app.driver().toastText(), "已显示全部！");
}

// An empty page ends the buyers list with "无更多数据！", but only the service's own last
// page makes the end of the list say "已显示全部！".
TEST(WealthDetailTest, AnEmptyBuyersPageEndsTheListWithoutTheLastPageToast) {
  std::vector<json> buyers;
  for (int i = 0; i < 10; ++i)
    buyers.push_back({{"userName", "137"}, {"fanchMoney", "100"}, {"tradeDate", "20260101"}, {"customerName", "张三"}});
  WstApp app;
  app.service().answer("GetInvestmentRecord", wstPage(buyers, false));
  app.service().answer("GetInvestmentRecord", wstPage({}, false));
  auto detail = app.open<TWLInvestmentDetailsViewController>([&](auto& s) {
    TWLInvestmentDetailsEntry e;
    e.productId = "P1";
    e.countDownStr = "60";
    s.setEntry(e);
  });
  app.flush();
  detail->typeStateChange(2);
  app.flush();
  (void)app.driver().scrollToEnd(*detail->investmentRecordTableView());
  app.advance(1);
  ASSERT_EQ(app.service().requestsFor("GetInvestmentRecord").size(), 2u);
  EXPECT_EQ(detail->dataList().size(), 10u);
  EXPECT_TRUE(app.driver().findText("无更多数据！"));
  (void)app.driver().scrollToTop(*detail->investmentRecordTableView());
  (void)app.driver().scrollToEnd(*detail->investmentRecordTableView());
  EXPECT_NE(app.driver().toastText(), "已显示全部！");
  EXPECT_EQ(app.service().requestsFor("GetInvestmentRecord").size(), 2u);
}

struct WstConfirm : WstApp {
  std::shared_ptr<TWLInvestmentConfirmationViewController> openConfirmation() {
    return open<TWLInvestmentConfirmationViewController>([](auto& s) {
      TWLInvestmentConfirmationEntry e;
      e.productId = "P1";
      e.productTypeStr = "稳盈3个月";
      e.availableInvestmentMoney = "25000.00";
      e.startMoney = "100000";
      e.expectedRateNumber = "850";
      e.incomeDays = "90";
      e.redPacketFlag = "1";
      s.setEntry(e);
    });
  }
  void enter(TWLInvestmentConfirmationViewController& screen, const std::string& amount) {
    auto field = screen.confirmationInvestmentTextField();
    driver().type(*field, amount);
    screen.textFieldDidEndEditing(*field);
  }
  static Answer userInfo(const std::string& flag, const std::string& range, const std::string& type = "00") {
    json bean = {{"authenFlag", flag}, {"checkrange", range}, {"tagDesc", "审核中"}, {"statusDesc", "null"},
                 {"userType", type}};
    return Answer::ok({{"data", json{{"resultBean", bean}}.dump()}});
  }
};

// The notice's open flag is one for the run: a confirmation left with its notice open
// makes the next one's first tap a closing (its view back to full size).
TEST(WealthConfirmationTest, TheNoticeFlagIsOneForEveryConfirmation) {
  WstConfirm app;
  auto first = app.openConfirmation();
  first->rightClick();
  EXPECT_TRUE(first->helpPanel().isOpen());
  app.stack->pop(false);
  app.flush();
  auto second = app.openConfirmation();
  EXPECT_TRUE(second->helpPanel().isOpen());
  second->rightClick();
  EXPECT_FALSE(second->helpPanel().isOpen());
  EXPECT_EQ(second->view()->transform(), kit::Transform::identity());
  second->rightClick();
  EXPECT_TRUE(second->helpPanel().isOpen());
}

TEST(WealthConfirmationTest, TheOrderCarriesTheFenAndThePendingRecordTheWholeYuan) {
  WstConfirm app;
  auto screen = app.openConfirmation();
  EXPECT_EQ(screen->confirmationInvestmentTextField()->placeholder(), "请输入投资金额,1000元起投");
  EXPECT_TRUE(app.driver().findText("25,000.00元"));
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  EXPECT_EQ(app.driver().toastText(), "请输入金额");
  app.enter(*screen, "1000.567");
  EXPECT_EQ(screen->confirmationInvestmentTextField()->text(), "1000.56元");
  EXPECT_EQ(screen->expectedReturnNumberLable()->text(), "20.73");
  app.service().answer("UserInfoQuery", WstConfirm::userInfo("3", "5"));
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "W1"}, {"orderAmt", "100056"}, {"realAmt", "100056"},
                                                   {"payTool", "01"}, {"merchantName", "理财"}}));
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  const auto order = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].field("orderAmt"), "100056");
  EXPECT_EQ(order[0].field("orderDesc"), "100056|P1|");
  EXPECT_EQ(order[0].field("orderRemark"), "P1");
  EXPECT_EQ(order[0].field("merchantId"), "9175213499");
  // The pending record counts the whole yuan only.
  EXPECT_EQ(kit::Runtime::current().defaults().array("RedPacketFlag"), json::array({"P1", "1", "100000"}));
  auto orderScreen = app.top<TWLInvestmentOrderViewController>();
  ASSERT_TRUE(orderScreen);
  EXPECT_TRUE(app.driver().findText("免手续费"));
  EXPECT_TRUE(app.driver().findText("刷卡支付"));
  EXPECT_TRUE(app.driver().findText("稳盈3个月"));
}

// A term description of two lines with a blank one between stands above the thin line,
// and "可投" and the amount box follow below it.
TEST(WealthConfirmationTest, TheTermDescriptionStandsAboveTheLineAndWhatFollows) {
  WstApp app;
  auto screen = app.open<TWLInvestmentConfirmationViewController>([](auto& s) {
    TWLInvestmentConfirmationEntry e;
    e.productId = "P1";
    e.productTypeStr = "稳盈3个月";
    e.availableInvestmentMoney = "25000.00";
    e.startMoney = "100000";
    e.timesDesc = "起息日：投资次日|到期日：期满当日还本付息";
    s.setEntry(e);
  });
  auto times = app.driver().findText("起息日：投资次日", kit::TextMatch::Containing);
  std::shared_ptr<kit::ImageView> line;
  for (const auto& image : app.driver().findAll<kit::ImageView>(screen->view().get()))
    if (image->image().name == "myManageFinancial_splitLine") line = image;
  auto available = app.driver().findText("可投");
  ASSERT_TRUE(times && line && available);
  const kit::Rect t = times->convertTo(times->bounds(), nullptr);
  const kit::Rect l = line->convertTo(line->bounds(), nullptr);
  const kit::Rect a = available->convertTo(available->bounds(), nullptr);
  EXPECT_GT(t.size.height, 40);
  EXPECT_LE(t.maxY(), l.minY());
  EXPECT_LE(l.maxY(), a.minY());
  const kit::Rect box = screen->confirmationInvestmentTextField()->convertTo(
      screen->confirmationInvestmentTextField()->bounds(), nullptr);
  const kit::Rect panel = available->superview()->convertTo(available->superview()->bounds(), nullptr);
  EXPECT_LE(a.maxY(), panel.maxY());
  EXPECT_LE(panel.maxY(), box.minY());
}

TEST(WealthConfirmationTest, AnOrderThatFailsSaysWhy) {
  struct Case {
    const char* name;
    Answer answer;
    const char* toast;
  };
  const Case cases[] = {
      {"refused", Answer::code("5001", "产品已售罄"), "产品已售罄"},
      // A reply that never came: no code, the request layer's description.
      {"lost", Answer::withFields({{"respDesc", "网络连接失败，请稍后再试"}}), "网络连接失败，请稍后再试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WstConfirm app;
    auto screen = app.openConfirmation();
    app.enter(*screen, "1000");
    app.service().answer("UserInfoQuery", WstConfirm::userInfo("3", "5"));
    app.service().answer("RequestOrder", c.answer);
    ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
    app.flush();
    EXPECT_EQ(app.service().requestsFor("RequestOrder").size(), 1u);
    EXPECT_EQ(app.driver().toastText(), c.toast);
    EXPECT_EQ(app.top<TWLInvestmentConfirmationViewController>(), screen);
  }
}

TEST(WealthConfirmationTest, AmountsAtTheLimits) {
  struct Case {
    const char* amount;
    const char* toast;  // nullptr: ordered
  } cases[] = {{"999.99", "1000元投起"}, {"25000", nullptr}, {"25000.01", "您的投资金额大于现有可投额度"},
               {"0.29", "1000元投起"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    WstConfirm app;
    auto screen = app.openConfirmation();
    app.enter(*screen, c.amount);
    app.service().answer("UserInfoQuery", WstConfirm::userInfo("3", "5"));
    app.service().answer("RequestOrder", Answer::code("9990", "系统繁忙"));
    ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
    app.flush();
    if (c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
      EXPECT_TRUE(app.service().requestsFor("UserInfoQuery").empty());
    } else {
      EXPECT_EQ(app.service().requestsFor("RequestOrder").size(), 1u);
      EXPECT_EQ(app.driver().toastText(), "系统繁忙");
    }
  }
}

// Confirming takes the field as it stands: one emptied and still being edited asks for
// an amount; once its editing ended it shows 0.00元 and the minimum is asked for.
TEST(WealthConfirmationTest, ConfirmingTakesTheFieldAsItStands) {
  WstConfirm app;
  auto screen = app.openConfirmation();
  auto field = screen->confirmationInvestmentTextField();
  ASSERT_TRUE(app.driver().type(*field, "1000"));
  ASSERT_TRUE(app.driver().clear(*field));
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "请输入金额");
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_EQ(field->text(), "");
  field->resignFirstResponder();
  EXPECT_EQ(field->text(), "0.00元");
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  EXPECT_EQ(app.driver().toastText(), "1000元投起");
  // An amount typed and confirmed without leaving the field is ordered as typed.
  app.service().answer("UserInfoQuery", WstConfirm::userInfo("3", "5"));
  app.service().answer("RequestOrder", Answer::code("9990", "系统繁忙"));
  ASSERT_TRUE(app.driver().type(*field, "1200.5"));
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  const auto order = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].field("orderAmt"), "120050");
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 1u);
}

// A second point gets into the field; the amount is read up to it, shown so when the
// editing ends, and ordered so.
TEST(WealthConfirmationTest, ASecondPointIsTypedAndTheAmountReadUpToIt) {
  WstConfirm app;
  auto screen = app.openConfirmation();
  auto field = screen->confirmationInvestmentTextField();
  ASSERT_TRUE(app.driver().type(*field, "1000.5.5"));
  EXPECT_EQ(field->text(), "1000.5.5");
  field->resignFirstResponder();
  EXPECT_EQ(field->text(), "1000.50元");
  app.service().answer("UserInfoQuery", WstConfirm::userInfo("3", "5"));
  app.service().answer("RequestOrder", Answer::code("9990", "系统繁忙"));
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  const auto order = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].field("orderAmt"), "100050");
  EXPECT_EQ(kit::Runtime::current().defaults().array("RedPacketFlag"), json::array({"P1", "1", "100000"}));
}

// The income figure is as wide as its text and "元" stands right after it; a product
// passed on without rate and day count shows a negative zero.
TEST(WealthConfirmationTest, TheIncomeFigureTakesItsWidthWithTheUnitAfterIt) {
  WstConfirm app;
  auto screen = app.openConfirmation();
  auto income = screen->expectedReturnNumberLable();
  auto unit = screen->expectedReturnNumberMoneyLable();
  ASSERT_TRUE(income && unit);
  EXPECT_EQ(income->text(), "0.00");
  const double left = income->frame().minX();
  for (const char* amount : {"1000", "25000"}) {
    SCOPED_TRACE(amount);
    ASSERT_TRUE(app.driver().type(*screen->confirmationInvestmentTextField(), amount));
    screen->confirmationInvestmentTextField()->resignFirstResponder();
    EXPECT_EQ(income->frame().width(), income->sizeThatFits({1e6, income->frame().height()}).width);
    EXPECT_EQ(income->frame().minX(), left);
    EXPECT_EQ(unit->frame().minX(), income->frame().maxX());
    EXPECT_EQ(unit->frame().minY(), income->frame().minY());
  }
  EXPECT_EQ(income->text(), "518.15");

  auto bare = app.open<TWLInvestmentConfirmationViewController>([](auto& s) {
    TWLInvestmentConfirmationEntry e;
    e.productId = "P2";
    e.productTypeStr = "稳盈30~90天";
    e.availableInvestmentMoney = "25000.00";
    e.startMoney = "100000";
    s.setEntry(e);
  });
  app.enter(*bare, "1000");
  EXPECT_EQ(bare->expectedReturnNumberLable()->text(), "-0.00");
  EXPECT_TRUE(app.driver().findText("-0.00"));
}

// The gate's "去认证" opens the individual form whatever the user's type.
TEST(WealthConfirmationTest, TheGateRoutesEveryUserTypeToTheIndividualForm) {
  struct Case {
    const char* flag;
    const char* range;
    const char* userType;
    const char* toast;         // nullptr: an alert or nothing
    const char* alertButton;   // the alert's second button, nullptr: none
    TWLScreenId opened;
  } cases[] = {
      {"3", "", "00", "审核中", nullptr, TWLScreenId::Home},
      {"2", "0", "00", "审核中", nullptr, TWLScreenId::Home},
      {"4", "0", "01", nullptr, "去认证", TWLScreenId::IndividualRegister},
      {"1", "0", "01", nullptr, "去认证", TWLScreenId::IndividualRegister},
      {"1", "0", "00", nullptr, "去认证", TWLScreenId::IndividualRegister},
      // A user of no known type is given the individual form.
      {"4", "0", "", nullptr, "去认证", TWLScreenId::IndividualRegister},
      {"1", "0", "02", nullptr, "去认证", TWLScreenId::IndividualRegister},
      {"0", "0", "00", nullptr, "去实名认证", TWLScreenId::AuthenticationType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + "/" + c.userType);
    WstConfirm app;
    Dictionary info = *TWLTool::fetchUserInfo();
    info["userType"] = c.userType;
    TWLTool::userInfo(info);
    std::optional<TWLScreenId> made;
    for (TWLScreenId id : {TWLScreenId::MerchantRegister, TWLScreenId::IndividualRegister, TWLScreenId::AuthenticationType}) {
      app.app.screens().add(TWLScreenRole<>{id}, [&made, id] {
        made = id;
        return std::make_shared<collectiontest::RootScreen>();
      });
    }
    auto screen = app.openConfirmation();
    app.enter(*screen, "1000");
    app.service().answer("UserInfoQuery", WstConfirm::userInfo(c.flag, c.range, c.userType));
    ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
    app.flush();
    EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());
    if (c.toast) {
      EXPECT_EQ(app.driver().toastText(), c.toast);
    }
    if (c.alertButton) {
      ASSERT_TRUE(app.driver().pressAlertButton(c.alertButton));
      app.flush();
      EXPECT_EQ(made, c.opened);
    }
  }
}

// The user's record asked before the order does not come: no order goes, and the person
// is told so rather than nothing.
TEST(WealthConfirmationTest, AUserRecordThatDoesNotComeIsToldAndOrdersNothing) {
  WstConfirm app;
  auto screen = app.openConfirmation();
  app.enter(*screen, "1000");
  app.service().answer("UserInfoQuery", Answer::failure());
  ASSERT_TRUE(app.driver().tap(*screen->confirmationInvestmentButton()));
  app.flush();
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 1u);
  EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());
  EXPECT_EQ(app.driver().toastText(), TWLInvestmentConfirmationViewController::kUserInfoNotAnsweredText);
}

struct WstSuccess : WstApp {
  void store(const std::string& flag) {
    kit::Runtime::current().defaults().setArray("RedPacketFlag", json::array({"P1", flag, "100000"}));
  }
  std::shared_ptr<TWLInvestmentSuccessViewController> openSuccess() {
    auto screen = open<TWLInvestmentSuccessViewController>();
    flush();
    return screen;
  }
  void scriptRoad() {
    service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBean":{"redMoney":"1000","redContent":"恭喜","count":"5"}})"}}));
    service().answer("RequestOrder", Answer::ok({{"orderId", "E1"}, {"orderAmt", "1000"}, {"realAmt", "1000"}}));
    service().answer("KalvoAcctPay", Answer::ok());
  }
};

TEST(WealthSuccessTest, TheEnvelopeRoadSendsFourRequestsAndHandsOverFivePasswords) {
  WstSuccess app;
  app.store("1");
  app.scriptRoad();
  app.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBeans":[{"key":"K1"},{"key":"K2"},{"key":"K3"},{"key":"K4"},{"key":"K5"}]})"}}));
  auto screen = app.openSuccess();
  std::vector<std::string> codes;
  for (const auto& r : app.service().requests()) codes.push_back(r.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"GetRedPacket", "RequestOrder", "KalvoAcctPay", "GetRedPacket"}));
  const auto red = app.service().requestsFor("GetRedPacket");
  EXPECT_EQ(red[0].field("flag"), "1");
  EXPECT_EQ(red[0].field("payAmount"), "100000");
  EXPECT_EQ(red[1].field("flag"), "2");
  EXPECT_EQ(red[1].field("productId"), "E1");
  EXPECT_EQ(red[1].field("payAmount"), "1000");
  const auto pay = app.service().requestsFor("KalvoAcctPay")[0];
  EXPECT_EQ(pay.field("password"), "5820");
  EXPECT_EQ(pay.field("mobileMac"), "5820");
  EXPECT_EQ(pay.field("orderId"), "E1");
  EXPECT_EQ(app.service().requestsFor("RequestOrder")[0].field("orderRemark"), "5|恭喜");
  EXPECT_EQ(screen->content(), TWLInvestmentSuccessViewController::Content::Offer);
  EXPECT_EQ(screen->passwordAllString(), "K1,K2,K3,K4,K5");
  EXPECT_TRUE(app.driver().findText("送给您10.00元红包,分享给朋友吧，可以提现哦！"));
  ASSERT_TRUE(screen->messageLable()->attributedText());
  EXPECT_EQ(screen->messageLable()->attributedText()->lineSpacing, 3);
  // The completion button in its standard size, centred 180 points under the picture's
  // bottom edge (148 + 121.5 in the content area).
  const double width = kit::UiContext::current().profile().size.width;
  ASSERT_TRUE(screen->sendRedEnvelopeButton());
  EXPECT_EQ(screen->sendRedEnvelopeButton()->frame(), (kit::Rect{(width - 291) / 2, 269.5 + 180 - 21.5, 291, 43}));
  // Leaving asks first.
  ASSERT_TRUE(app.driver().tap(*screen->closeButton()));
  EXPECT_TRUE(app.driver().alert());
}

// A flag other than "0", "1" or "2" still orders and pays the envelope; the screen then
// shows only its close button, and leaving offers the paid envelope before it goes.
TEST(WealthSuccessTest, AnUnknownFlagShowsNoContentButLeavingOffersTheEnvelope) {
  WstSuccess app;
  app.store("7");
  app.scriptRoad();
  app.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBeans":[{"key":"K1"}]})"}}));
  auto screen = app.openSuccess();
  EXPECT_EQ(app.service().requestsFor("KalvoAcctPay").size(), 1u);
  EXPECT_EQ(screen->content(), TWLInvestmentSuccessViewController::Content::None);
  EXPECT_FALSE(app.driver().findText("送给您10.00元红包,分享给朋友吧，可以提现哦！"));
  ASSERT_TRUE(app.driver().tap(*screen->closeButton()));
  EXPECT_TRUE(app.driver().alert());
}

TEST(WealthSuccessTest, EachFailureOnTheWayAndThePasswordRetry) {
  using Content = TWLInvestmentSuccessViewController::Content;
  struct Case {
    const char* name;
    int failAt;  // 0 offer, 1 order, 2 pay, 3 passwords
    Content content;
  } cases[] = {{"offer", 0, Content::Plain},
               {"order", 1, Content::Plain},
               {"payment refused", 2, Content::Plain},
               {"passwords", 3, Content::Retry}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WstSuccess app;
    app.store("1");
    const char* codes[] = {"GetRedPacket", "RequestOrder", "KalvoAcctPay", "GetRedPacket"};
    if (c.failAt > 0) app.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBean":{"redMoney":"1000","redContent":"恭喜","count":"5"}})"}}));
    if (c.failAt > 1) app.service().answer("RequestOrder", Answer::ok({{"orderId", "E1"}}));
    if (c.failAt > 2) app.service().answer("KalvoAcctPay", Answer::ok());
    app.service().answer(codes[c.failAt], Answer::code("9990", "系统繁忙"));
    auto screen = app.openSuccess();
    EXPECT_EQ(screen->content(), c.content);
    EXPECT_EQ(app.service().requests().size(), static_cast<size_t>(c.failAt + 1));
    if (c.content == Content::Retry) {
      EXPECT_EQ(app.driver().toastText(), "系统繁忙");
      app.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBeans":[{"key":"K1"}]})"}}));
      ASSERT_TRUE(app.driver().tap(*screen->retryButton()));
      app.flush();
      EXPECT_EQ(app.service().requestsFor("GetRedPacket").back().field("productId"), "E1");
      EXPECT_EQ(screen->content(), Content::Offer);
    }
  }
  {
    // A lost payment reply: the password fetch is the look-up. The service holds no
    // envelope for the order (it was never paid): the plain success, with no envelope
    // claimed and no retry that could never succeed.
    WstSuccess lost;
    lost.store("1");
    lost.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBean":{"redMoney":"1000","redContent":"恭喜","count":"5"}})"}}));
    lost.service().answer("RequestOrder", Answer::ok({{"orderId", "E1"}}));
    lost.service().answer("KalvoAcctPay", Answer::failure());
    lost.service().answer("GetRedPacket", Answer::code("4006", "没有可领取的红包"));
    auto screen = lost.openSuccess();
    EXPECT_EQ(screen->content(), Content::Plain);
    EXPECT_FALSE(screen->retryButton());
    EXPECT_FALSE(lost.driver().findText("送给您10.00元红包,分享给朋友吧，可以提现哦！"));
    EXPECT_EQ(lost.service().requestsFor("KalvoAcctPay").size(), 1u);
  }
  {
    // The look-up's own reply lost too: nothing is known. The retry looks again without
    // promising an envelope; the service's answer then decides.
    WstSuccess lost;
    lost.store("1");
    lost.service().answer("GetRedPacket", Answer::ok({{"data", R"({"resultBean":{"redMoney":"1000","redContent":"恭喜","count":"5"}})"}}));
    lost.service().answer("RequestOrder", Answer::ok({{"orderId", "E1"}}));
    lost.service().answer("KalvoAcctPay", Answer::failure());
    lost.service().answer("GetRedPacket", Answer::failure());
    auto screen = lost.openSuccess();
    EXPECT_EQ(screen->content(), Content::Retry);
    EXPECT_EQ(lost.driver().toastText(), "红包密码获取失败，请重新获取");
    EXPECT_TRUE(lost.driver().findText("红包结果未知，请点击重新获取"));
    EXPECT_FALSE(lost.driver().findText("送给您10.00元红包,分享给朋友吧，可以提现哦！"));
    lost.service().answer("GetRedPacket", Answer::code("4006", "没有可领取的红包"));
    ASSERT_TRUE(lost.driver().tap(*screen->retryButton()));
    lost.flush();
    EXPECT_EQ(screen->content(), Content::Plain);
    EXPECT_EQ(lost.service().requestsFor("KalvoAcctPay").size(), 1u);
  }
  {
    // A paid envelope whose passwords were refused keeps its retry and its promise.
    WstSuccess paid;
    paid.store("1");
    paid.scriptRoad();
    paid.service().answer("GetRedPacket", Answer::code("4006", "没有可领取的红包"));
    auto screen = paid.openSuccess();
    EXPECT_EQ(screen->content(), Content::Retry);
    EXPECT_EQ(paid.driver().toastText(), "没有可领取的红包");
    EXPECT_TRUE(paid.driver().findText("送给您10.00元红包,分享给朋友吧，可以提现哦！"));
  }
  {
    // An offer reply without a resultBean: the plain success, nothing ordered.
    WstSuccess bare;
    bare.store("1");
    bare.service().answer("GetRedPacket", Answer::ok({{"data", R"({"summary":{}})"}}));
    EXPECT_EQ(bare.openSuccess()->content(), Content::Plain);
    EXPECT_TRUE(bare.service().requestsFor("RequestOrder").empty());
  }
  {
    // No stored record: plain at once, nothing asked.
    WstSuccess none;
    EXPECT_EQ(none.openSuccess()->content(), Content::Plain);
    EXPECT_TRUE(none.service().requests().empty());
  }
  // A product without an envelope: still asked, plain.
  WstSuccess plain;
  plain.store("(null)");
  plain.service().answer("GetRedPacket", Answer::code("4006"));
  EXPECT_EQ(plain.openSuccess()->content(), Content::Plain);
  EXPECT_EQ(plain.service().requestsFor("GetRedPacket")[0].field("flag"), "1");
}

TEST(WealthRecordsTest, FilterChangeStartsAgainAndDropsALatePage) {
  WstApp app;
  app.service().answer("GetInvestmentRecord",
                       Answer::ok({{"data", json{{"resultBean", json::array({{{"productName", "稳盈3个月"}, {"status", "投资中"}}})},
                                                 {"summary", {{"isLast", "0"}}},
                                                 {"allcount", "11"}}
                                                .dump()}}));
  auto records = app.open<TWLInvestmentRecordViewController>();
  app.flush();
  ASSERT_EQ(records->sections().size(), 1u);
  app.service().answer("GetInvestmentRecord", wstPage({{{"productName", "迟到"}}}, false));
  app.service().answer("GetInvestmentRecord",
                       Answer::ok({{"data", R"({"resultBean":[],"summary":{"isLast":"1"},"allcount":"0"})"}}));
  app.service().hold(true);
  records->loadMore();
  records->segmentAction(3);
  app.service().releaseAll();
  app.flush();
  app.service().releaseAll();
  app.service().hold(false);
  app.flush();
  const auto asked = app.service().requestsFor("GetInvestmentRecord");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1].field("curePage"), "2");
  EXPECT_EQ(asked[2].field("curePage"), "1");
  EXPECT_EQ(asked[2].field("type"), "3");
  EXPECT_TRUE(records->sections().empty());
  EXPECT_FALSE(records->showsEmptyPicture());
  app.advance(0.2);
  EXPECT_TRUE(records->showsEmptyPicture());
  records->loadMore();
  EXPECT_EQ(app.driver().toastText(), "已是最后一页");
}

// In each record list a page without records, with more said to follow, changes
// nothing: the list keeps its rows, the end is not told, and the next scroll asks for
// the page after the empty one, whose records join the list.
// An empty page ends nothing while more follow; a page without the flag pages no further.
TEST(WealthRecordsTest, AnEmptyPageWithMoreToFollowEndsNothing) {
  struct Case {
    const char* code;
    std::function<std::shared_ptr<TWLWealthRecordList>(WstApp&)> open;
    json record;
  };
  const Case table[] = {
      {"GetInvestmentRecord", [](WstApp& a) { return a.open<TWLInvestmentRecordViewController>(); },
       {{"productName", "稳盈3个月"}, {"status", "投资中"}}},
      {"GetPaymentRecord", [](WstApp& a) { return a.open<TWLPaymentPlanViewController>(); },
       {{"pname", "稳盈"}, {"txnamount", "100000"}, {"txnamt", "1234"}, {"staName", "未还"}, {"txndate", "20150305"}}},
      {"GetMoneyRecord", [](WstApp& a) { return a.open<TWLFundRecordViewController>(); },
       {{"accttype", "D1"}, {"txAmount", "100000"}, {"time", "20150312093005"}}},
  };
  const auto rows = [](const TWLWealthRecordList& list) {
    size_t n = 0;
    for (const auto& section : list.sections()) n += section.rows.size();
    return n;
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.code);
    WstApp app;
    app.service().answer(c.code, wstPage({c.record}, false));
    app.service().answer(c.code, wstPage({}, false));
    app.service().answer(c.code, wstPage({c.record}, true));
    auto list = c.open(app);
    app.flush();
    list->loadMore();
    app.flush();
    EXPECT_EQ(rows(*list), 1u);
    list->loadMore();
    app.flush();
    EXPECT_NE(app.driver().toastText(), "已是最后一页");
    const auto asked = app.service().requestsFor(c.code);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].field("curePage"), "3");
    EXPECT_EQ(rows(*list), 2u);
    list->loadMore();
    EXPECT_EQ(app.driver().toastText(), "已是最后一页");
  }
  // A page without the flag: no paging, the bottom asks for nothing and says nothing.
  for (const Case& c : table) {
    SCOPED_TRACE(c.code);
    WstApp bare;
    bare.service().answer(c.code, Answer::ok({{"data", json{{"resultBean", {c.record}}, {"summary", json::object()}}.dump()}}));
    auto plain = c.open(bare);
    bare.flush();
    plain->loadMore();
    bare.flush();
    EXPECT_EQ(bare.service().requestsFor(c.code).size(), 1u);
    EXPECT_NE(bare.driver().toastText(), "已是最后一页");
  }
}

// Each record list writes its console lines for an answered page: the reply, its data
// text and what the list then holds; the investment records also their end flag at
// each check at the end of the list, and the fund records their rows at each cell.
TEST(WealthRecordsTest, EachListLogsItsAnsweredPage) {
  struct Case {
    const char* code;
    std::function<std::shared_ptr<TWLWealthRecordList>(WstApp&)> open;
    json record;
    std::vector<std::string> starts;
  };
  const Case table[] = {
      {"GetInvestmentRecord", [](WstApp& a) { return a.open<TWLInvestmentRecordViewController>(); },
       {{"productName", "稳盈3个月"}, {"status", "投资中"}},
       {"investDic={", "investArr=[{\"productName\":\"稳盈3个月\"", "self.isLast=1"}},
      {"GetPaymentRecord", [](WstApp& a) { return a.open<TWLPaymentPlanViewController>(); },
       {{"pname", "稳盈"}, {"txnamount", "100000"}, {"txnamt", "1234"}, {"staName", "未还"}, {"txndate", "20150305"}},
       {"dic={", "GetPaymentRecordDic={", "paymentDataArr=[[\"2015年3月\""}},
      {"GetMoneyRecord", [](WstApp& a) { return a.open<TWLFundRecordViewController>(); },
       {{"accttype", "D3"}, {"sumAmount", "950"}, {"time", "20150312093005"}},
       {"dic={", "GetPersonalMoneydic={", "self.dataArr=[[\"回款\",\"-9.50\"", "fundRecordDataArr=[["}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.code);
    WstApp app;
    app.service().answer(c.code, wstPage({c.record}, true));
    auto list = c.open(app);
    app.flush();
    (void)list->tbView()->cellForRow(kit::IndexPath{0, 0});
    list->scrollViewDidScroll(*list->tbView());  // resting at the end of the short list
    const std::vector<std::string>& log = app.app.app.log;
    for (const std::string& start : c.starts)
      EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(start); }))
          << start;
  }
}

// The labels of a record list's first cell, by their text.
std::vector<std::shared_ptr<kit::Label>> wstCellLabels(WstApp& app, TWLWealthRecordList& list) {
  auto cell = list.tbView()->cellForRow(kit::IndexPath{0, 0});
  if (!cell) return {};
  return app.driver().findAll<kit::Label>(cell.get());
}

std::shared_ptr<kit::Label> wstLabelStarting(const std::vector<std::shared_ptr<kit::Label>>& labels,
                                             const std::string& start) {
  for (const auto& label : labels)
    if (label->text().starts_with(start)) return label;
  return nullptr;
}

// The half-point lines of a record row's card at the given height.
std::vector<std::shared_ptr<kit::View>> wstRowLines(WstApp& app, kit::TableCell& cell, double y) {
  return app.driver().findAll(
      [y](const kit::View& v) { return v.frame().origin.y == y && v.frame().size.height == 0.5; }, &cell);
}

TEST(WealthRecordsTest, TheInvestmentCardShowsEachFigureOnceWithTheStatusUnderTheRightColumn) {
  WstApp app;
  const json record = {{"productName", "稳盈3个月"}, {"fanchMoney", "500000"},   {"annualizedReturn", "850"},
                       {"startDate", "20150301"},   {"endDate", "20150601"},    {"expectProfit", "10479"},
                       {"hasProfit", "0"},          {"minTerm", "3"},           {"maxTerm", "3"},
                       {"term", "M"},               {"status", "投资中"}};
  app.service().answer("GetInvestmentRecord", wstPage({record}, true));
  auto records = app.open<TWLInvestmentRecordViewController>();
  app.flush();
  const auto labels = wstCellLabels(app, *records);
  int yields = 0;
  for (const auto& label : labels) yields += label->text().starts_with("年化收益率") ? 1 : 0;
  EXPECT_EQ(yields, 1);
  const double middle = 320.0 / 2;
  // Left column from the top, the right one level with it.
  const std::pair<const char*, const char*> rows[] = {
      {"稳盈3个月", "5000.00"}, {"期限：3月", "年化收益率：8.50%"}, {"计息日：2015-03-01", "结算日：2015-06-01"},
      {"预期收益：104.79元", "已获收益：0.00元"}};
  for (const auto& [leftText, rightText] : rows) {
    SCOPED_TRACE(leftText);
    auto leftLabel = wstLabelStarting(labels, leftText);
    auto rightLabel = wstLabelStarting(labels, rightText);
    ASSERT_TRUE(leftLabel && rightLabel);
    EXPECT_LT(leftLabel->frame().origin.x, middle);
    EXPECT_GE(rightLabel->frame().origin.x, middle);
    EXPECT_EQ(rightLabel->textAlignment(), kit::TextAlignment::Right);
    EXPECT_EQ(leftLabel->frame().origin.y, rightLabel->frame().origin.y);
  }
  auto status = wstLabelStarting(labels, "投资中");
  auto income = wstLabelStarting(labels, "已获收益");
  ASSERT_TRUE(status && income);
  EXPECT_EQ(status->frame().origin.x, income->frame().origin.x);
  EXPECT_GE(status->frame().origin.y, income->frame().maxY());
  EXPECT_EQ(status->textAlignment(), kit::TextAlignment::Right);
}

TEST(WealthRecordsTest, ThePlanHasANarrowSegmentAndAVisibleLineUnderEachRow) {
  WstApp app;
  app.service().answer("GetPaymentRecord", wstPage({{{"pname", "稳盈"}, {"txnamount", "100000"}, {"txnamt", "1234"},
                                                     {"staName", "未还"}, {"txndate", "20150305"}}},
                                                   true));
  auto plan = app.open<TWLPaymentPlanViewController>();
  app.flush();
  const kit::Rect segment = plan->segmentCtrl()->frame();
  EXPECT_EQ(segment.size.width, 148);
  EXPECT_EQ(segment.size.height, 29);
  EXPECT_EQ(segment.origin.x, (320 - 148) / 2.0);
  auto cell = plan->tbView()->cellForRow(kit::IndexPath{0, 0});
  ASSERT_TRUE(cell);
  const auto lines = wstRowLines(app, *cell, 99.5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->backgroundColor(), kit::Color::white(232.0 / 255));
  // The month-day in the label's own colour beside the name; the income grey.
  const auto labels = wstCellLabels(app, *plan);
  ASSERT_TRUE(wstLabelStarting(labels, "03-05"));
  EXPECT_EQ(wstLabelStarting(labels, "03-05")->textColor(), kit::Color::black());
  ASSERT_TRUE(wstLabelStarting(labels, "收益："));
  EXPECT_NE(wstLabelStarting(labels, "收益：")->textColor(), kit::Color::black());
  // Each month under a heading 15 points high, its label 10 points in.
  EXPECT_EQ(plan->tbView()->rectForHeader(0).size.height, 15);
  auto heading = plan->tbView()->headerView(0);
  ASSERT_TRUE(heading);
  auto month = wstLabelStarting(app.driver().findAll<kit::Label>(heading.get()), "2015年3月");
  ASSERT_TRUE(month);
  EXPECT_EQ(month->frame().origin.x, 10);
  EXPECT_EQ(month->font().size, 12);
}

TEST(WealthRecordsTest, PlanMonthsJoinAcrossPages) {
  WstApp app;
  auto rec = [](const char* date) { return json{{"pname", "稳盈"}, {"txnamount", "100000"}, {"txnamt", "1234"}, {"staName", "未还"}, {"txndate", date}}; };
  app.service().answer("GetPaymentRecord", wstPage({rec("20150305"), rec("20150320"), rec("20150402")}, false));
  auto plan = app.open<TWLPaymentPlanViewController>();
  app.flush();
  app.service().answer("GetPaymentRecord", wstPage({rec("20150410"), rec("20150301")}, true));
  plan->loadMore();
  app.flush();
  ASSERT_EQ(plan->sections().size(), 3u);
  EXPECT_EQ(plan->sections()[0].title, "2015年3月");
  EXPECT_EQ(plan->sections()[1].title, "2015年4月");
  EXPECT_EQ(plan->sections()[1].rows.size(), 2u);
  EXPECT_EQ(plan->sections()[2].title, "2015年3月");
  EXPECT_EQ(plan->sections()[0].rows[0][4], "总计：1012.34元");
}

// The fund records start 20 points under the top bar, each row closed by a light line,
// and ask for the next page only in the last 10 points of scrolling.
TEST(WealthRecordsTest, TheFundRecordsStartLowerWithALineUnderEachRowAndATenPointZone) {
  WstApp app;
  std::vector<json> records;
  for (int i = 0; i < 10; ++i)
    records.push_back({{"accttype", "D1"}, {"txAmount", "100000"}, {"time", "20150312093005"}});
  app.service().answer("GetMoneyRecord", Answer::ok({{"data", json{{"resultBean", records},
                                                                   {"summary", {{"isLast", "0"}}},
                                                                   {"allcount", "20"}}
                                                                  .dump()}}));
  auto funds = app.open<TWLFundRecordViewController>();
  app.flush();
  auto& table = *funds->tbView();
  EXPECT_EQ(table.frame().origin.y, 64 + 20);
  auto cell = table.cellForRow({0, 0});
  ASSERT_TRUE(cell);
  const auto lines = wstRowLines(app, *cell, 69.5);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->frame().origin.x, 10);
  EXPECT_EQ(lines[0]->backgroundColor(), kit::Color::white(232.0 / 255));
  const double bottom = table.contentSize().height - table.bounds().size.height;
  table.setContentOffset({0, bottom - 15});
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetMoneyRecord").size(), 1u);
  table.setContentOffset({0, bottom - 5});
  app.flush();
  EXPECT_EQ(app.service().requestsFor("GetMoneyRecord").size(), 2u);
}

// An empty fund record list: the picture across the screen, 500/640 of its width high,
// its centre (screen height - 64) / 2 from the top.
TEST(WealthRecordsTest, TheEmptyFundRecordsPictureIsCentredAboveTheMiddle) {
  WstApp app;
  app.service().answer("GetMoneyRecord",
                       Answer::ok({{"data", R"({"resultBean":[],"summary":{"isLast":"1"},"allcount":"0"})"}}));
  auto funds = app.open<TWLFundRecordViewController>();
  app.flush();
  app.advance(0.2);
  auto pictures = app.driver().findAll(
      [](const kit::View& v) {
        auto image = dynamic_cast<const kit::ImageView*>(&v);
        return image && image->imageName() == "my_financial_nondata";
      },
      funds->view().get());
  ASSERT_EQ(pictures.size(), 1u);
  const kit::Rect frame = pictures[0]->frame();
  EXPECT_EQ(frame.size.width, 320);
  EXPECT_EQ(frame.size.height, 250);
  EXPECT_EQ(frame.origin.y + frame.size.height / 2, (568 - 64) / 2.0);
}

TEST(WealthMyWealthTest, CardRowOnlyForACardRecord) {
  struct Case {
    const char* data;
    int sections;
  } cases[] = {{R"({"resultBean":""})", 2},
               {R"({"resultBean":[]})", 2},
               {R"({"resultBean":[[[{"status":"2","statusDesc":"换卡申请审核中","bankId":"102","cardLastNumber":"0018","cardNo":"6222020200000000018"}]]]})", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    WstApp app;
    app.service().answer("GetFinancingCardList", Answer::ok({{"data", c.data}}));
    auto mine = app.open<TWLMyManageFinancialViewController>();
    app.flush();
    EXPECT_EQ(mine->menu()->numberOfSections(), c.sections);
    EXPECT_EQ(app.service().requestsFor("GetFinancingCardList")[0].field("status"), "1,2");
    app.advance(2.1);
    EXPECT_EQ(mine->totalLabel()->text(), "1234.56");
    if (c.sections == 3) {
      EXPECT_EQ(mine->bankCardTipsLabel()->text(), "换卡申请审核中");
      mine->openRow(1, 0);
      app.flush();
      auto card = app.top<TWLMyBankCardViewController>();
      ASSERT_TRUE(card);
      EXPECT_EQ(card->bankDataArr(), (std::vector<std::string>{"102", "尾号0018", "6222020200000000018"}));
      ASSERT_TRUE(app.driver().tapText("申请更换理财卡"));
      app.flush();
      auto change = app.top<TWLChangeFinancialCardViewController>();
      ASSERT_TRUE(change);
      EXPECT_EQ(change->oldCardNo(), "6222020200000000018");
    }
  }
}

// The menu is half the screen high and 20 points more in the 640 by 1136 pixel mode
// alone, 20 points less in every other.
TEST(WealthMyWealthTest, TheMenuIsTallerInThe640By1136ModeAlone) {
  const std::pair<kit::ScreenProfile, double> cases[] = {
      {kit::ScreenProfile::phone568(), 568 / 2 + 20},
      {kit::ScreenProfile::phone480(), 480 / 2 - 20},
      {kit::ScreenProfile::phone667(), 667 / 2.0 - 20},
      {kit::ScreenProfile::phone736(), 736 / 2 - 20},
  };
  for (const auto& [profile, height] : cases) {
    SCOPED_TRACE(profile.size.height);
    WstApp app;
    kit::UiContext::current().setProfile(profile);
    auto mine = app.open<TWLMyManageFinancialViewController>();
    app.flush();
    EXPECT_EQ(mine->menu()->frame().height(), height);
  }
}

TEST(WealthMyWealthTest, TheProductCountStartsAfterTheTotalsText) {
  for (const char* fen : {"1234", "2000000", "123456789"}) {
    SCOPED_TRACE(fen);
    WstApp app;
    app.service().answerAlways(
        "GetPersonalMoney",
        Answer::ok({{"data", std::string(R"({"resultFinancingInfo":{"totalInvestment":")") + fen + R"(","productNum":"3"}})"}}));
    app.service().answer("GetFinancingCardList", Answer::ok({{"data", R"({"resultBean":""})"}}));
    auto mine = app.open<TWLMyManageFinancialViewController>();
    app.flush();
    app.advance(2.1);
    const std::string total = mine->totalLabel()->text();
    const kit::Rect count = mine->numOfProductsLabel()->frame();
    EXPECT_EQ(mine->numOfProductsLabel()->text(), "含3只产品");
    EXPECT_DOUBLE_EQ(count.origin.x, mine->totalLabel()->frame().origin.x +
                                         kit::TextMetrics::width(total, kit::Font::system(25)) + 10);
    EXPECT_EQ(count.origin.y, mine->totalLabel()->frame().maxY() - 27);
    EXPECT_EQ(count.size, (kit::Size{100, 20}));
  }
}

// The total counts up past its amount and settles back on it; the four sums rise to
// theirs without passing them. Each ends on its amount, in white.
TEST(WealthMyWealthTest, TheTotalOvershootsAndTheSumsRiseToTheirAmounts) {
  WstApp app;
  app.service().answerAlways(
      "GetPersonalMoney",
      Answer::ok({{"data", R"({"resultFinancingInfo":{"totalInvestment":"123456","financingMoney":"100000",)"
                           R"("totalProfit":"2072","dueInMoney":"50000","dueInProfit":"999","productNum":"1"}})"}}));
  app.service().answer("GetFinancingCardList", Answer::ok({{"data", R"({"resultBean":""})"}}));
  auto mine = app.open<TWLMyManageFinancialViewController>();
  app.flush();
  std::vector<std::shared_ptr<kit::Label>> labels = {mine->totalLabel()};
  for (int i = 0; i < 4; ++i) labels.push_back(mine->sumLabel(i));
  const double amounts[] = {1234.56, 1000.00, 20.72, 500.00, 9.99};
  std::vector<double> highest(labels.size(), 0);
  for (int step = 0; step < 42; ++step) {
    app.advance(0.05);
    for (size_t i = 0; i < labels.size(); ++i) highest[i] = std::max(highest[i], std::stod(labels[i]->text()));
  }
  EXPECT_GT(highest[0], amounts[0]) << "the total overshoots";
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::stod(labels[i]->text()), amounts[i]);
    EXPECT_EQ(labels[i]->textColor(), kit::Color::white());
    if (i > 0) {
      EXPECT_LE(highest[i], amounts[i]) << "a sum does not pass its amount";
    }
  }
}

// Every view under the root, off screen too (a cell or a header not in a window).
void wstDescendants(const kit::View& root, std::vector<std::shared_ptr<kit::View>>& out) {
  for (const auto& v : root.subviews()) {
    out.push_back(v);
    wstDescendants(*v, out);
  }
}

std::shared_ptr<kit::Label> wstLabelOf(const std::shared_ptr<kit::View>& root, const std::string& text) {
  std::vector<std::shared_ptr<kit::View>> all;
  if (root) wstDescendants(*root, all);
  for (const auto& v : all)
    if (auto label = std::dynamic_pointer_cast<kit::Label>(v); label && label->text() == text) return label;
  return nullptr;
}

TEST(WealthMyWealthTest, SectionsHeadersAndASingleBlankCard) {
  struct Case {
    const char* lastDigits;
    int sections;
  } cases[] = {{"0018", 3}, {" ", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastDigits);
    WstApp app;
    app.service().answer("GetFinancingCardList",
                         Answer::ok({{"data", std::string(R"({"resultBean":[[[{"status":"1","bankId":"102","cardLastNumber":")") +
                                                  c.lastDigits + R"(","cardNo":"6222020200000000018"}]]]})"}}));
    auto mine = app.open<TWLMyManageFinancialViewController>();
    app.flush();
    kit::TableView& menu = *mine->menu();
    ASSERT_EQ(mine->numberOfSections(menu), c.sections);
    // The card's row is the second section either way.
    auto cardCell = mine->cellForRow(menu, kit::IndexPath{1, 0});
    EXPECT_TRUE(wstLabelOf(cardCell, std::string("尾号") + c.lastDigits));
    auto last = mine->cellForRow(menu, kit::IndexPath{c.sections - 1, 0});
    EXPECT_EQ(wstLabelOf(last, "关注我们") != nullptr, c.sections == 3);
    EXPECT_EQ(mine->heightForHeader(menu, 0), 1);
    for (int section = 1; section < c.sections; ++section) EXPECT_EQ(mine->heightForHeader(menu, section), 21.5);
    auto cardHeader = mine->viewForHeader(menu, 1);
    ASSERT_TRUE(cardHeader);
    auto caption = wstLabelOf(cardHeader, "我的理财卡");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->frame().origin.x, 15);
    EXPECT_FALSE(wstLabelOf(mine->viewForHeader(menu, 0), "我的理财卡"));
    // Each header ends in its line.
    for (int section = 0; section < c.sections; ++section) {
      auto header = mine->viewForHeader(menu, section);
      std::vector<std::shared_ptr<kit::View>> all;
      wstDescendants(*header, all);
      std::vector<std::shared_ptr<kit::ImageView>> lines;
      for (const auto& v : all)
        if (auto image = std::dynamic_pointer_cast<kit::ImageView>(v)) lines.push_back(image);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]->image().name, "myManageFinancial_splitLine");
      EXPECT_EQ(lines[0]->frame().maxY(), header->frame().size.height);
    }
  }
}

// The enlarged sample rises over 0.8 seconds, the screen dimming behind it, and sinks
// over 0.8 seconds; taps in between change nothing.
TEST(WealthCardTest, TheEnlargedSampleRisesAndSinksOverEightTenthsOfASecond) {
  WstApp app;
  auto card = app.open<TWLMyBankCardViewController>([](TWLMyBankCardViewController& s) {
    s.setBankDataArr({"102", "尾号0018", "6222020200000000018"});
    s.setReturnMessage("理财卡更换申请审核中");
  });
  app.flush();
  // The status note, line-spaced.
  ASSERT_TRUE(card->tipsLabel()->attributedText());
  EXPECT_EQ(card->tipsLabel()->attributedText()->lineSpacing, 3);
  auto sample = card->enlargedSample();
  ASSERT_TRUE(sample);
  const double hidden = 568, shown = 568 - sample->frame().size.height;
  EXPECT_EQ(sample->frame().origin.y, hidden);
  card->picBtnClick();
  app.advance(0.4);
  EXPECT_GT(sample->frame().origin.y, shown);
  EXPECT_LT(sample->frame().origin.y, hidden);
  EXPECT_FALSE(sample->isUserInteractionEnabled());
  card->removeImage();  // still rising: nothing
  card->picBtnClick();
  app.advance(0.45);
  EXPECT_EQ(sample->frame().origin.y, shown);
  EXPECT_TRUE(sample->isUserInteractionEnabled());
  EXPECT_TRUE(card->isSampleShown());
  card->removeImage();
  app.advance(0.4);
  EXPECT_GT(sample->frame().origin.y, shown);
  EXPECT_LT(sample->frame().origin.y, hidden);
  EXPECT_TRUE(card->isSampleShown());
  app.advance(0.45);
  EXPECT_EQ(sample->frame().origin.y, hidden);
  EXPECT_FALSE(card->isSampleShown());
}

TEST(WealthCardTest, TheChangeIsSentOnlyWhenCompleteWithBranchAndBankApart) {
  WstApp app;
  Dictionary info = *TWLTool::fetchUserInfo();
  info["certPid"] = "110101199003070011";
  TWLTool::userInfo(info);
  auto change = app.open<TWLChangeFinancialCardViewController>([](auto& s) { s.setOldCardNo("6222020200000000018"); });
  app.driver().type(*change->accountNoTextField(), "6217000987654321098");
  EXPECT_EQ(change->accountNoTextField()->text(), "6217 0009 8765 4321 098");
  kit::Image photo = kit::Image::solid({4, 4}, kit::Color::white(0.5));
  for (int slot = 1; slot <= 3; ++slot) {
    change->uploadPhoto(slot);
    app.driver().pressSheetButton("取消");
    change->handleUploadImage(photo);
  }
  change->confirmBtnClick();
  EXPECT_TRUE(app.service().requestsFor("UplodFinancingPic").empty());
  change->navigateToSelect(3);
  EXPECT_EQ(app.driver().toastText(), "请先选择开户行");
  change->didSelectBank({{"bankName", "中国建设银行"}, {"bankId", "105"}});
  change->navigateToSelect(3);
  EXPECT_EQ(app.driver().toastText(), "请先选择开户行城市");
  change->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
  change->didSelectBankBranch({{"bankName", "建行北京分行"}, {"bankId", "105110100001"}});
  EXPECT_TRUE(change->isComplete());
  app.service().answer("UplodFinancingPic", Answer::ok());
  change->confirmBtnClick();
  app.flush();
  const auto sent = app.service().requestsFor("UplodFinancingPic");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("bankId"), "105110100001");
  EXPECT_EQ(sent[0].field("cardIdx"), "105");
  EXPECT_EQ(sent[0].field("cardNo"), "6222020200000000018");
  EXPECT_EQ(sent[0].field("accountNo"), "6217000987654321098");
  EXPECT_EQ(sent[0].field("cityid"), "110100");
  EXPECT_EQ(sent[0].field("pic").substr(0, 16), "89504E470D0A1A0A");
  EXPECT_TRUE(app.top<TWLFinancialCardChangedSuccessedViewController>());
}

// A card number typed on the change-card screen shows no enlarged bubble over the top
// bar, and 确认更换 keeps its colour until the typing ends; the bind-card screen shows
// the number large while it is typed.
TEST(WealthCardTest, OnlyTheBindingNumberShowsItsBubbleAndTheChangeButtonWaitsForTheEndOfTyping) {
  struct Case {
    const char* screen;
    bool change;
    bool bubble;
  };
  const Case table[] = {{"change card", true, false}, {"bind card", false, true}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.screen);
    WstApp app;
    std::shared_ptr<TWLChangeFinancialCardViewController> change;
    std::shared_ptr<kit::TextField> field;
    if (c.change) {
      change = app.open<TWLChangeFinancialCardViewController>([](auto& s) { s.setOldCardNo("6222020200000000018"); });
      change->didSelectBank({{"bankName", "中国建设银行"}, {"bankId", "105"}});
      change->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
      change->didSelectBankBranch({{"bankName", "建行北京分行"}, {"bankId", "105110100001"}});
      for (int slot = 1; slot <= 3; ++slot) {
        change->uploadPhoto(slot);
        app.driver().pressSheetButton("取消");
        change->handleUploadImage(kit::Image::solid({4, 4}, kit::Color::white(0.5)));
      }
      field = change->accountNoTextField();
    } else {
      app.service().answer("UserInfoQuery", Answer::ok({{"data", "{}"}}));
      auto bind = app.open<TWLBoundBankCardViewController>();
      app.flush();
      field = bind->cardNoTextField();
    }
    ASSERT_TRUE(app.driver().type(*field, "6217000987654321098"));
    EXPECT_EQ(field->text(), "6217 0009 8765 4321 098");
    EXPECT_EQ(kit::TipBubble::shown() != nullptr, c.bubble);
    if (change) {
      EXPECT_EQ(change->confirmBtn()->backgroundColor(), kit::Color::white(0.5)) << "not repainted on a key";
      field->resignFirstResponder();
      EXPECT_EQ(change->confirmBtn()->backgroundColor(), kit::Color::rgb(232, 73, 54));
    }
    field->resignFirstResponder();
    EXPECT_FALSE(kit::TipBubble::shown());
  }
}

TEST(WealthCardTest, TheSlotsPhotoStandsOnTheSourceSheetAndRowsAreLined) {
  WstApp app;
  auto change = app.open<TWLChangeFinancialCardViewController>([](auto& s) { s.setOldCardNo("6222020200000000018"); });
  // The three lines between the four rows show.
  const auto lines = app.driver().findAll(
      [](const kit::View& v) { return v.frame().size.height == 0.5 && !v.backgroundColor().isClear(); },
      change->accountNoTextField()->superview().get());
  EXPECT_EQ(lines.size(), 3u);
  auto previews = [&] {
    auto sheet = kit::ActionSheet::shown();
    return sheet ? app.driver().findAll<kit::ImageView>(sheet.get()) : std::vector<std::shared_ptr<kit::ImageView>>{};
  };
  // An empty slot: the sheet alone.
  change->uploadPhoto(2);
  ASSERT_TRUE(kit::ActionSheet::shown());
  EXPECT_TRUE(previews().empty());
  app.driver().pressSheetButton("取消");
  change->handleUploadImage(kit::Image::solid({120, 80}, kit::Color::white(0.5)));
  // A slot with its photo: the photo at its size, centred, standing on the sheet.
  change->uploadPhoto(2);
  auto sheet = kit::ActionSheet::shown();
  ASSERT_TRUE(sheet);
  const auto shown = previews();
  ASSERT_EQ(shown.size(), 1u);
  const kit::Rect frame = shown[0]->frame();
  EXPECT_EQ(frame.size, (kit::Size{120, 80}));
  EXPECT_EQ(frame.midX(), sheet->bounds().width() / 2);
  EXPECT_EQ(frame.maxY(), sheet->sheet()->frame().origin.y);
  app.driver().pressSheetButton("取消");
  EXPECT_FALSE(kit::ActionSheet::shown());
  EXPECT_FALSE(shown[0]->window());
}

// The two segments are pictures of their texts in white, as wide as their texts ask; the
// card number is typed in dark grey.
TEST(WealthCardTest, TheBindingSegmentsArePicturesOfTheirTexts) {
  WstApp app;
  app.service().answer("UserInfoQuery", Answer::ok({{"data", "{}"}}));
  auto bind = app.open<TWLBoundBankCardViewController>();
  app.flush();
  auto& segments = *bind->selectBankCardSegmentedControl();
  EXPECT_TRUE(segments.apportionsSegmentWidthsByContent());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const kit::Image* picture = segments.imageAt(i);
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->isEmpty());
    bool white = false;
    for (int y = 0; y < picture->height() && !white; ++y)
      for (int x = 0; x < picture->width() && !white; ++x)
        if (const kit::Pixel p = picture->pixel(x, y); p.alpha > 128)
          white = p.red >= 250 && p.green >= 250 && p.blue >= 250;
    EXPECT_TRUE(white);
  }
  EXPECT_LT(segments.segmentFrame(0).width(), segments.segmentFrame(1).width());
  EXPECT_EQ(bind->cardNoTextField()->textColor(), kit::Color::white(1.0 / 3));
  ASSERT_TRUE(app.driver().tapText("选择已有卡"));
  app.flush();
  EXPECT_EQ(segments.selectedIndex(), 1);
  EXPECT_EQ(app.service().requestsFor("GetBankCardList2").size(), 1u);
}

TEST(WealthCardTest, BindingChecksBranchThenLengthAndBindsAnExistingCard) {
  WstApp app;
  app.service().answer("UserInfoQuery", Answer::ok({{"data", "{}"}}));
  auto bind = app.open<TWLBoundBankCardViewController>();
  app.flush();
  EXPECT_EQ(bind->nameLable()->text(), "演示用户");
  app.driver().type(*bind->cardNoTextField(), "62170009876543210");
  bind->bindingButtonClick();
  EXPECT_EQ(app.driver().toastText(), "请选择开户行支行");
  bind->didSelectBank({{"bankName", "中国建设银行"}, {"bankId", "105"}});
  bind->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
  bind->didSelectBankBranch({{"bankName", "建行北京分行"}, {"bankId", "105110100001"}});
  bind->didSelectBank({{"bankName", "中国工商银行"}, {"bankId", "102"}});  // a new bank empties city and branch
  EXPECT_EQ(bind->chooserLabel(2)->text(), "");
  bind->bindingButtonClick();
  EXPECT_EQ(app.driver().toastText(), "请选择开户行支行");
  bind->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
  bind->didSelectBankBranch({{"bankName", "工行北京分行"}, {"bankId", "102110100001"}});
  bind->onGetCardNoCompleted("62170009876543");  // 14 digits
  bind->bindingButtonClick();
  EXPECT_EQ(app.driver().toastText(), "卡号为15位到20位!");
  bind->onGetCardNoCompleted("621700098765432");
  app.service().answer("BindFinancingCard", Answer::ok());
  bind->bindingButtonClick();
  app.flush();
  auto sent = app.service().requestsFor("BindFinancingCard");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("bankId"), "102110100001");
  EXPECT_EQ(sent[0].field("cardIdx"), "102");
  EXPECT_EQ(sent[0].field("accountNo"), "621700098765432");
  EXPECT_TRUE(app.top<TWLInvestmentSuccessViewController>());
}

// A binding after one that succeeded (answered, or found bound after its reply was lost)
// is a binding of its own: sent, whichever way it is tapped, and the service's refusal of
// a second wealth card is shown, never a success screen for what was not sent.
TEST(WealthCardTest, ABindingAfterASuccessfulOneIsSentAndItsRefusalShown) {
  struct Case {
    const char* name;
    bool firstReplyLost;  // the first binding's reply is lost and the look-up finds the card
    bool existingCard;    // the second binding is a row's "选择绑定", else "确认绑定"
  } cases[] = {{"answered, then a new card", false, false},
               {"answered, then an existing card", false, true},
               {"found bound, then a new card", true, false},
               {"found bound, then an existing card", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WstApp app;
    app.service().answer("UserInfoQuery", Answer::ok({{"data", "{}"}}));
    auto bind = app.open<TWLBoundBankCardViewController>();
    app.flush();
    bind->didSelectBank({{"bankName", "中国工商银行"}, {"bankId", "102"}});
    bind->didSelectCity({{"provinceName", "北京市"}, {"cityName", "北京市"}, {"provinceCode", "110000"}, {"cityCode", "110100"}});
    bind->didSelectBankBranch({{"bankName", "工行北京分行"}, {"bankId", "102110100001"}});
    bind->onGetCardNoCompleted("6222020200000005432");
    if (c.firstReplyLost) {
      app.service().answer("BindFinancingCard", Answer::failure());
      app.service().answer("GetFinancingCardList",
                           Answer::ok({{"data", R"({"resultBean":[[[{"status":"1","bankId":"102","cardLastNumber":"5432","cardNo":"6222020200000005432"}]]]})"}}));
    } else {
      app.service().answer("BindFinancingCard", Answer::ok());
    }
    bind->bindingButtonClick();
    app.flush();
    ASSERT_TRUE(app.top<TWLInvestmentSuccessViewController>());
    app.stack->pop(false);
    app.flush();
    ASSERT_EQ(app.top<TWLBoundBankCardViewController>(), bind);

    app.service().answer("BindFinancingCard", Answer::code("4009", "您已绑定理财卡"));
    if (c.existingCard) {
      app.service().answer("GetBankCardList2",
                           Answer::ok({{"data", R"({"resultBean":[{"bankId":"105","bankName":"中国建设银行","accountNo":"6217000987654321098","name":"演示用户","branchBankId":"105110100001","cardIdx":"7"}]})"}}));
      bind->selectBankCardSegmentedControlChanged(1);
      app.flush();
      ASSERT_EQ(bind->bankList().size(), 1u);
      ASSERT_TRUE(app.driver().tapText("选择绑定"));
    } else {
      bind->onGetCardNoCompleted("6217000987654321098");
      ASSERT_TRUE(app.driver().tapText("确认绑定"));
    }
    app.flush();
    const auto sent = app.service().requestsFor("BindFinancingCard");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("accountNo"), "6217000987654321098");
    EXPECT_EQ(sent[1].field("bankId"), c.existingCard ? "105110100001" : "102110100001");
    EXPECT_EQ(app.driver().toastText(), "您已绑定理财卡");
    EXPECT_EQ(app.top<TWLBoundBankCardViewController>(), bind) << "a success screen for a refused binding";
    EXPECT_FALSE(bind->outcome().isUnknown());
  }
}

}  // namespace
}  // namespace tarnwel
