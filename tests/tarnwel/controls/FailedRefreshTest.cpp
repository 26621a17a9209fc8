// Every list of the application that refreshes or pages, against a refresh or a next page
// that does not come: its reply lost, refused by the service, or not sent for want of a
// network. The rows shown stay drawn, nothing goes on waiting, and the person's next pull
// (or scroll to the end, or return to the screen) asks again and shows what came: a
// refresh replaces the rows, a next page follows them.
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/Ui.h"
#include "tarnwel/lottery/TWLDoubleChromosphereLotteryViewController.h"
#include "tarnwel/lottery/TWL_Scene_MineLottery.h"
#include "tarnwel/payment/TWLTransactionListViewController.h"
#include "tarnwel/payment/TWLTransactionViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/shop/TWLSellBagListViewController.h"
#include "tarnwel/shop/TWLSellProductEditListViewController.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/wealth/TWLFinancialManagementViewController.h"
#include "tarnwel/wealth/TWLInvestmentDetailsViewController.h"
#include "tarnwel/wealth/TWLWealthRecordLists.h"

#include "../payment/CollectionTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

namespace tarnwel {
namespace {

using nlohmann::json;
using testing::Answer;

struct FrApp : collectiontest::PaymentApp {
  FrApp() {
    signIn("13800138000");
    // A user of the wealth service, whose totals and authentication answer every time.
    Dictionary info = *TWLTool::fetchUserInfo();
    info["authKey"] = "Y";
    info["realName"] = "演示用户";
    TWLTool::userInfo(info);
    service().answerAlways("GetCertification", Answer::ok({{"dtOrct", "C"}}));
    service().answerAlways("GetPersonalMoney", Answer::ok({{"data", R"({"resultFinancingInfo":{}})"}}));
  }

  // The person pulls the list down at its top.
  void pull(kit::TableView& table) {
    (void)driver().scrollToTop(table);
    (void)driver().scroll(table, {0, -120});
    advance(1);
  }
  // The person scrolls up and down to the list's end again and pulls it past its end;
  // the next page is due `delay` seconds later.
  void pageAgain(kit::TableView& table, double delay) {
    (void)driver().scrollToTop(table);
    advance(0.3);
    (void)driver().scrollToEnd(table);
    (void)driver().scroll(table, {0, 80});
    advance(delay + 0.2);
  }
  // The person goes on to another screen and comes back.
  void comeBack() {
    push(std::make_shared<collectiontest::RootScreen>());
    stack->pop(false);
    flush();
    advance(1);
  }
  // The words of the rows drawn, top to bottom, but for a countdown's, which move on.
  std::vector<std::string> words(kit::TableView& table) {
    std::vector<std::string> out;
    std::function<void(const kit::View&)> collect = [&](const kit::View& view) {
      if (view.isHidden()) return;
      if (auto* label = dynamic_cast<const kit::Label*>(&view);
          label && !label->text().empty() && label->text().find("秒") == std::string::npos)
        out.push_back(label->text());
      for (const auto& sub : view.subviews()) collect(*sub);
    };
    auto cells = driver().visibleCells(table);
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
    for (const auto& cell : cells) collect(*cell);
    return out;
  }
};

// One list as the table drives it.
struct FrList {
  std::shared_ptr<TWLInterfaceViewController> screen;
  std::shared_ptr<kit::TableView> table;
  // The person asks again: a pull, a scroll to the end, a return to the screen.
  std::function<void()> again;
};

struct FrCase {
  std::string name;
  std::string code;
  // A refresh replaces the rows; a next page follows them.
  bool refresh;
  // The record of row i: of the rows first shown, or of those the next answer brings.
  std::function<json(int i, bool fresh)> record;
  // The reply's data holding the records.
  std::function<std::string(const std::vector<json>&, bool last)> data;
  // A word a row of the first rows (false) or of the fresh ones (true) shows.
  std::function<std::string(bool fresh)> marker;
  // Opens the list, its first rows coming with the answer given.
  std::function<FrList(FrApp&, Answer first)> open;
  // How long after the person reaches the end the next page is asked for.
  double pageDelay = 0.2;
  // A reload starts the list afresh (the shop's lists that sell: a price may have
  // changed), so one that fails leaves it empty rather than offering what it held.
  bool reloadStartsAfresh = false;
};

// "summary" with "isLast" and "resultBean" as a list: records, red envelopes, wealth.
std::string frSummaryPage(const std::vector<json>& records, bool last) {
  return json{{"summary", {{"isLast", last ? "1" : "0"}}}, {"resultBean", records}}.dump();
}
// The lottery's pages: "SUMMARY" and the records under "TX_RECORD_SET".
std::string frLotteryPage(const std::vector<json>& records, bool last) {
  return json{{"SUMMARY", {{"isLast", last ? "1" : "0"}}}, {"resultBean", {{"TX_RECORD_SET", records}}}}.dump();
}
std::string frShopPage(const std::vector<json>& goods, bool last) {
  return json{{"listGoods", goods}, {"goodSummary", {{"isLast", last ? "1" : "0"}}}}.dump();
}
json frGoods(int i, bool fresh) {
  const int id = (fresh ? 500 : 100) + i;
  return {{"goodid", "0000000" + std::to_string(id)},
          {"goodname", std::string(fresh ? "新品" : "旧品") + std::to_string(i)},
          {"price", "1.00"},
          {"goodpic", ""}};
}
std::string frGoodsMarker(bool fresh) { return fresh ? "新品0" : "旧品0"; }

template <class Screen>
std::shared_ptr<Screen> frPushed(FrApp& app, std::shared_ptr<Screen> screen) {
  app.push(screen);
  app.flush();
  return screen;
}

// A list pushed on its own that pages on as its end is reached, its first page the
// answer given.
template <class Screen, class Table>
FrCase frPageCase(std::string name, std::string code,
                  std::function<std::string(const std::vector<json>&, bool)> data,
                  std::function<json(int, bool)> record, std::string oldWord, std::string freshWord, Table table) {
  FrCase c;
  c.name = std::move(name);
  c.code = code;
  c.refresh = false;
  c.record = std::move(record);
  c.data = std::move(data);
  c.marker = [oldWord, freshWord](bool fresh) { return fresh ? freshWord : oldWord; };
  c.open = [code, table](FrApp& app, Answer first) {
    app.service().answer(code, std::move(first));
    auto list = frPushed(app, std::make_shared<Screen>());
    return FrList{list, table(*list), {}};
  };
  return c;
}

std::vector<FrCase> frCases() {
  std::vector<FrCase> cases;

  // The transaction records, each kind: a pull to refresh, and the next page.
  const char* kinds[] = {"收入", "支出", "提现", "便民"};
  for (int kind = 0; kind < 4; ++kind) {
    for (bool refresh : {true, false}) {
      FrCase c;
      c.name = std::string("records ") + kinds[kind] + (refresh ? " refresh" : " page");
      c.code = TWLTransactionListViewController::requestCode(kind);
      c.refresh = refresh;
      c.record = [](int i, bool fresh) {
        char time[16];
        std::snprintf(time, sizeof time, "%06d", 235900 - i);
        return json{{"transName", std::string("交易类型|") + (fresh ? "新单" : "旧单") + std::to_string(i)},
                    {"amount", "交易金额|" + std::to_string(100 + i)},
                    {"payTag", "|说明"},
                    {"merchantId", "|0002000001"},
                    {"localDate", std::string("|") + (fresh ? "20260102" : "20260101")},
                    {"localTime", std::string("|") + time},
                    {"orderId", "|O" + std::to_string(i)}};
      };
      c.data = frSummaryPage;
      c.marker = [](bool fresh) { return fresh ? "新单0" : "旧单0"; };
      c.open = [kind, name = std::string(kinds[kind])](FrApp& app, Answer first) {
        app.service().answer(TWLTransactionListViewController::requestCode(kind), std::move(first));
        auto home = frPushed(app, std::make_shared<TWLTransactionViewController>());
        if (kind != 0) {
          EXPECT_TRUE(app.driver().tapText(name));
        }
        app.flush();
        auto list = home->listOfKind(kind);
        EXPECT_TRUE(list);
        auto table = list->tableView();
        FrList l{list, table, {}};
        // The list lives in the records home: the home stays on the stack.
        l.screen = list;
        return l;
      };
      cases.push_back(std::move(c));
    }
  }

  // The red-envelope records, received and sent: the next page.
  for (bool received : {true, false}) {
    FrCase c;
    c.name = received ? "red envelopes received page" : "red envelopes sent page";
    c.code = received ? "GetRedPackRecordIn" : "GetRedPackRecordOut";
    c.refresh = false;
    c.record = [](int i, bool fresh) {
      return json{{"merchantId", "0002000016"}, {"amount", std::to_string((fresh ? 9900 : 100) + i)},
                  {"localDate", "20261212"},   {"remark", "新年好"},
                  {"sponsorName", "张三"},     {"sponsor", "13800138000"},
                  {"customername", "王五"},    {"mobileno", "13900139000"}};
    };
    c.data = frSummaryPage;
    c.marker = [](bool fresh) { return fresh ? "99.00元" : "1.00元"; };
    c.open = [received](FrApp& app, Answer first) {
      app.service().answer(received ? "GetRedPackRecordIn" : "GetRedPackRecordOut", std::move(first));
      std::shared_ptr<TWLRedEnvelopeRecordList> list;
      if (received)
        list = frPushed(app, std::make_shared<TWLRedEnvelope_Scene_Receive>());
      else
        list = frPushed(app, std::make_shared<TWLRedEnvelope_Scene_Send>());
      return FrList{list, list->list(), {}};
    };
    cases.push_back(std::move(c));
  }

  // The lottery (my bets, the draw history) and the wealth records (investments, the
  // repayment plan, the fund records): the next page.
  cases.push_back(frPageCase<TWL_Scene_MineLotteryViewController>(
      "my lottery bets page", "GetUserLotteryBetRecord", frLotteryPage,
      [](int i, bool fresh) {
        return json{{"orderInfo",
                     {{"lottery_Id", "F001"},
                      {"issue", std::to_string((fresh ? 9000 : 1000) + i)},
                      {"betDate", "20260101"},
                      {"orderAmount", "200"}}},
                    {"detailInfo", json::array({{{"award_ststus", "9"}}})}};
      },
      "第1000期", "第9000期", [](auto& list) { return list.table(); }));
  cases.push_back(frPageCase<TWLDoubleChromosphereLotteryViewController>(
      "draw history page", "GetLotteryAwardNumber", frLotteryPage,
      [](int i, bool fresh) {
        return json{{"issue", std::to_string((fresh ? 9000 : 1000) + i)}, {"award_Number", "01 02 03 04 05 06 | 07"}};
      },
      "第1000期", "第9000期", [](auto& list) { return list.table(); }));
  cases.push_back(frPageCase<TWLInvestmentRecordViewController>(
      "wealth investment records page", "GetInvestmentRecord", frSummaryPage,
      [](int i, bool fresh) {
        return json{{"productName", std::string(fresh ? "新投" : "旧投") + std::to_string(i)}, {"status", "投资中"}};
      },
      "旧投0", "新投0", [](auto& list) { return list.tbView(); }));
  cases.push_back(frPageCase<TWLPaymentPlanViewController>(
      "wealth repayment plan page", "GetPaymentRecord", frSummaryPage,
      [](int i, bool fresh) {
        return json{{"pname", std::string(fresh ? "新还" : "旧还") + std::to_string(i)}, {"txndate", "20260315"},
                    {"txnamount", "100"}, {"txnamt", "1"}, {"staName", "未还"}};
      },
      "旧还0", "新还0", [](auto& list) { return list.tbView(); }));
  cases.push_back(frPageCase<TWLFundRecordViewController>(
      "wealth fund records page", "GetMoneyRecord", frSummaryPage,
      [](int i, bool fresh) {
        return json{{"accttype", "T1"}, {"txAmount", std::to_string((fresh ? 9900 : 100) + i)},
                    {"time", "20260101120000"}};
      },
      "+1.00", "+99.00", [](auto& list) { return list.tbView(); }));
  // A product's buyers, the next page.
  {
    FrCase c;
    c.name = "wealth product buyers page";
    c.code = "GetInvestmentRecord";
    c.refresh = false;
    c.record = [](int i, bool fresh) {
      return json{{"userName", "13700000000"}, {"fanchMoney", std::to_string((fresh ? 990000 : 100000) + i)},
                  {"tradeDate", "20260101"},   {"customerType", "00"}, {"customerName", "张三丰"}};
    };
    c.data = frSummaryPage;
    c.marker = [](bool fresh) { return fresh ? "9900.00" : "1000.00"; };
    c.open = [](FrApp& app, Answer first) {
      app.service().answer("GetInvestmentRecord", std::move(first));
      auto detail = std::make_shared<TWLInvestmentDetailsViewController>();
      TWLInvestmentDetailsEntry entry;
      entry.productId = "P1";
      entry.countDownStr = "3605";
      detail->setEntry(entry);
      frPushed(app, detail);
      detail->typeStateChange(2);
      app.flush();
      return FrList{detail, detail->investmentRecordTableView(), {}};
    };
    cases.push_back(std::move(c));
  }
  // The wealth product list: shown again (its first page asked afresh), and the next page.
  for (bool refresh : {true, false}) {
    FrCase c;
    c.name = refresh ? "wealth products shown again" : "wealth products page";
    c.code = "GetFinancingList";
    c.refresh = refresh;
    c.pageDelay = 3;
    c.record = [](int i, bool fresh) {
      return json{{"productId", std::string(fresh ? "N" : "P") + std::to_string(i)},
                  {"productName", std::string(fresh ? "新品理财" : "旧品理财") + std::to_string(i)},
                  {"annualizedReturn", "850"}, {"productType", "1"}, {"termType", "M"}, {"minTerm", "3"},
                  {"maxTerm", "3"},            {"countDown", "3605"}, {"startPrice", "100000"},
                  {"productPrice", "10000000"}, {"surplus", "2500000"}, {"saleRatio", "70"}};
    };
    c.data = frSummaryPage;
    c.marker = [](bool fresh) { return fresh ? "新品理财0" : "旧品理财0"; };
    c.open = [refresh](FrApp& app, Answer first) {
      app.service().answer("GetFinancingList", std::move(first));
      auto list = frPushed(app, std::make_shared<TWLFinancialManagementViewController>());
      FrList l{list, list->financialManagementTableView(), {}};
      if (refresh) l.again = [&app] { app.comeBack(); };
      return l;
    };
    cases.push_back(std::move(c));
  }

  // The shop: the own shop, another shop and the management list, reloaded after a
  // change (coming back to them), and the next page.
  for (bool refresh : {true, false}) {
    FrCase own;
    own.name = refresh ? "own shop reloaded after a change" : "own shop page";
    own.code = "GetGoodsList";
    own.refresh = refresh;
    own.record = frGoods;
    own.data = frShopPage;
    own.marker = frGoodsMarker;
    own.reloadStartsAfresh = refresh;
    // A list with a bag: reloaded when it shows again after a change.
    const auto bagList = [refresh](std::string code, std::function<std::shared_ptr<TWLSellBagListViewController>()> make) {
      return [refresh, code, make](FrApp& app, Answer first) {
        app.service().answer(code, std::move(first));
        auto shop = frPushed(app, make());
        FrList l{shop, shop->tableView(), {}};
        if (refresh)
          l.again = [&app] {
            TWLTool::saveProductListChanged(true);
            app.comeBack();
          };
        return l;
      };
    };
    own.open = bagList("GetGoodsList", [] { return std::make_shared<TWLSellProductListViewController>(); });
    cases.push_back(own);

    FrCase other = own;
    other.name = refresh ? "another shop reloaded after a change" : "another shop page";
    other.code = "SelectShopInfo";
    other.open = bagList("SelectShopInfo", [] {
      auto shop = std::make_shared<TWLSellSearchProductListViewController>();
      shop->setShopID("13900139000");
      return shop;
    });
    cases.push_back(other);

    FrCase manage = own;
    manage.name = refresh ? "goods management reloaded after a change" : "goods management page";
    // It sells nothing: its goods stay until the reload replaces them.
    manage.reloadStartsAfresh = false;
    manage.open = [refresh](FrApp& app, Answer first) {
      // The management list opens with the goods the shop had loaded: the first page.
      auto screen = std::make_shared<TWLSellProductEditListViewController>();
      std::vector<json> goods;
      for (int i = 0; i < 20; ++i) goods.push_back(frGoods(i, false));
      screen->setProductList(twlShopGoodsPage(frShopPage(goods, false)).goods);
      (void)first;
      frPushed(app, screen);
      FrList l{screen, screen->tableView(), {}};
      if (refresh)
        l.again = [&app, weak = std::weak_ptr<TWLSellProductEditListViewController>(screen)] {
          if (auto s = weak.lock()) s->refetchListWithUpdatedProduct();
          app.comeBack();
        };
      return l;
    };
    cases.push_back(manage);
  }
  return cases;
}

enum class FrFault { Lost, Refused, NotSent };

const char* frFaultName(FrFault fault) {
  switch (fault) {
    case FrFault::Lost: return "reply lost";
    case FrFault::Refused: return "refused";
    case FrFault::NotSent: return "not sent";
  }
  return "";
}

bool frContains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A refresh or next page that does not come leaves the rows shown (the reload of a shop
// list that sells excepted, which starts afresh); the next one that comes shows its rows.
TEST(FailedRefresh, TheRowsStayAndTheNextPullLoads) {
  for (const FrCase& c : frCases()) {
    for (FrFault fault : {FrFault::Lost, FrFault::Refused, FrFault::NotSent}) {
      SCOPED_TRACE(c.name + ", " + frFaultName(fault));
      FrApp app;
      std::vector<json> first, fresh;
      for (int i = 0; i < 20; ++i) first.push_back(c.record(i, false));
      fresh.push_back(c.record(0, true));
      FrList list = c.open(app, Answer::ok({{"data", c.data(first, false)}}));
      ASSERT_TRUE(list.screen && list.table);
      if (!list.again) {
        auto table = list.table;
        const double delay = c.pageDelay;
        list.again = c.refresh ? std::function<void()>([&app, table] { app.pull(*table); })
                               : std::function<void()>([&app, table, delay] { app.pageAgain(*table, delay); });
      }
      const std::vector<std::string> before = app.words(*list.table);
      ASSERT_TRUE(frContains(before, c.marker(false))) << ::testing::PrintToString(before);
      const size_t asked = app.service().requestsFor(c.code).size();

      // The refresh or the next page does not come.
      if (fault == FrFault::Lost) app.service().answer(c.code, Answer::failure());
      if (fault == FrFault::Refused) app.service().answer(c.code, Answer::code("9001", "系统繁忙"));
      if (fault == FrFault::NotSent) app.app.app.network->setStatus(kit::ReachabilityStatus::None);
      list.again();
      EXPECT_EQ(app.service().requestsFor(c.code).size(), asked + (fault == FrFault::NotSent ? 0 : 1));
      if (!c.refresh) (void)app.driver().scrollToTop(*list.table);
      app.flush();
      if (c.reloadStartsAfresh) {
        EXPECT_FALSE(frContains(app.words(*list.table), c.marker(false))) << "the list starts afresh";
      } else {
        EXPECT_EQ(app.words(*list.table), before) << "the rows shown stay";
      }
      EXPECT_FALSE(list.screen->isShowWaitView()) << "nothing goes on waiting";
      if (auto header = list.table->refreshHeader()) {
        EXPECT_FALSE(header->isRefreshing());
      }
      // A refusal is told in the service's words, a request not sent in the request
      // layer's alert; a reply that did not come has an empty description, which the
      // list shows as it shows any other.
      if (fault == FrFault::NotSent) {
        EXPECT_FALSE(app.app.app.alerts->shown.empty());
      } else if (fault == FrFault::Refused) {
        EXPECT_FALSE(app.driver().toastText().empty());
      }

      // The person asks again, and what comes is shown.
      app.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
      app.service().answer(c.code, Answer::ok({{"data", c.data(fresh, true)}}));
      list.again();
      EXPECT_EQ(app.service().requestsFor(c.code).size(), asked + (fault == FrFault::NotSent ? 1 : 2));
      if (c.refresh) {
        (void)app.driver().scrollToTop(*list.table);
        app.flush();
        const std::vector<std::string> after = app.words(*list.table);
        EXPECT_TRUE(frContains(after, c.marker(true))) << ::testing::PrintToString(after);
        EXPECT_FALSE(frContains(after, c.marker(false))) << "the fresh rows replace the old ones";
        continue;
      }
      (void)app.driver().scrollToEnd(*list.table);
      app.flush();
      const std::vector<std::string> end = app.words(*list.table);
      EXPECT_TRUE(frContains(end, c.marker(true))) << ::testing::PrintToString(end);
      (void)app.driver().scrollToTop(*list.table);
      app.flush();
      EXPECT_TRUE(frContains(app.words(*list.table), c.marker(false))) << "the next page follows the rows";
    }
  }
}

}  // namespace
}  // namespace tarnwel

namespace tarnwel {
namespace {

// A refresh after another user signed in (a list that outlived a sign-out, or a login an
// expired session brought up) keeps nothing of the earlier user's, even when it fails.
TEST(FailedRefresh, AnotherUsersRowsGoEvenWhenTheRefreshFails) {
  for (const FrCase& c : frCases()) {
    if (c.name != "records 提现 refresh" && c.name != "own shop reloaded after a change") continue;
    SCOPED_TRACE(c.name);
    FrApp app;
    std::vector<json> first;
    for (int i = 0; i < 20; ++i) first.push_back(c.record(i, false));
    FrList list = c.open(app, Answer::ok({{"data", c.data(first, false)}}));
    ASSERT_TRUE(list.screen && list.table);
    if (!list.again) list.again = [&app, table = list.table] { app.pull(*table); };
    ASSERT_TRUE(frContains(app.words(*list.table), c.marker(false)));

    app.signIn("13900139000");
    app.service().answer(c.code, Answer::failure());
    list.again();
    EXPECT_FALSE(frContains(app.words(*list.table), c.marker(false))) << ::testing::PrintToString(app.words(*list.table));
  }
}

}  // namespace
}  // namespace tarnwel
