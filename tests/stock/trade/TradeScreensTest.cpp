// Scheme trading against the scripted partner API: share counts and option rows, the
// selector's choices and the buy's checks, the holding row by status, the sale of the
// order the alert named, the order detail's profit split and sell button, the same-day
// objection test, the objection's length limit, and settlement pages that move on only
// with an answer.
#include "stock/trade/JQOrderDetail.h"
#include "stock/trade/JQTrade.h"
#include "stock/trade/JQWfdSelector.h"
#include "stock/market/JQInformation.h"

#include "kit/core/Dates.h"
#include "kit/core/Defaults.h"
#include "kit/testing/Driver.h"
#include "kit/ui/Alert.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "stock/facade/JQSdkFacade.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/foundation/JQUser.h"
#include "stock/views/JQBorderLable.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQStockPriceLabel.h"
#include "stock/views/JQViewUtils.h"

#include "../support/StockUiFixture.h"

#include <algorithm>
#include <numbers>
#include <gtest/gtest.h>

namespace stock {
namespace {

using nlohmann::json;
using testing::ScriptedTransport;

json tsSchemes() {
  json items = json::array();
  for (int p = 0; p < 2; ++p) {
    json amounts = json::array();
    for (int a : {10000, 20000}) {
      json margins = json::array();
      for (int m = 0; m < 3; ++m) {
        margins.push_back({{"wfdSchemeId", p * 6 + (a / 10000 - 1) * 3 + m + 1}, {"margin", a * (10 + 5 * m) / 100},
                           {"marginLabel", std::to_string(a * (10 + 5 * m) / 100)}, {"fee", a * 0.000775},
                           {"stopLossPer", 0.08 + 0.04 * m}, {"extensionDays", p == 0 ? 2 : 0}});
      }
      amounts.push_back({{"amount", a}, {"amountLabel", std::to_string(a / 10000) + "万"}, {"margins", margins}});
    }
    items.push_back({{"holdingDays", p == 0 ? "2" : "5"}, {"holdingDaysLabel", p == 0 ? "2天" : "5天"},
                     {"terminatedTime", "第2个交易日14:50"}, {"amounts", amounts}});
  }
  return {{"items", items}};
}

json tsPrice(double price, double open = 10.0, const char* code = "600000") {
  return {{"items",
           {{{"stockMarket", 0}, {"stockCode", code}, {"price", price}, {"initPrice", 10.0}, {"offerPx", price},
             {"openPx", open}}}}};
}

// An order's detail as the partner gives it (defined with the detail's tests below).
json heldOrderDetail(int status, bool sellable, const char* buyTime);

class TradeScreensTest : public testing::StockUiTest {
protected:
  void SetUp() override {
    JQApi::start();
    advanceToChinaTime(1000);
    JQStockMarketCenter::shareInstance().forceInTradingTime();
    context->session().setKey(kJQSessionKey);
    login("2015.50", true);
    ui.window()->setRootScreen(stack);
    runtime.defaults().setBool(kJQProtocolExplainEverPresented, true);
    runtime.defaults().setBool(JQWfdSelectorPresenter::guideKey(1001), true);
    transport->answer("GET", "/wfdSchemes", ScriptedTransport::ok(tsSchemes()));
    runtime.drain();
  }
  void TearDown() override { JQApi::shutdown(); }

  void login(const std::string& balance, bool realName) {
    json profile{{"memberId", 1001}, {"nickName", "老王"}, {"availableBalance", balance}, {"realNameAuthed", realName}};
    context->session().loginWithToken("partner-token", profile);
    transport->answer("GET", "/user/profile", ScriptedTransport::ok({{"user", profile}}));
  }
  // The market centre learns the stock's price (0: none to be had).
  void polled(double price, double open = 10.0, const char* code = "600000") {
    transport->answer("GET", "/stock/latest/price", ScriptedTransport::ok(tsPrice(price, open, code)));
    auto& centre = JQStockMarketCenter::shareInstance();
    centre.addStockWithMarket(0, code);
    centre.updateStocksPrice();
    runtime.drain();
  }
  // The holdings' row of order 1, of 600000, held and sellable, under the name.
  static json oneHeldOrder(const char* name) {
    return {{"orderId", 1},      {"stockMarket", 0},       {"stockCode", "600000"}, {"stockName", name},
            {"status", 2000},    {"statusName", "持仓中"}, {"sellable", true},      {"quantityOfHold", 1000}};
  }
  // The trade tab holding one order (1, of 600000, held and sellable) under the name,
  // whose sale is answered so; with its row.
  std::pair<std::shared_ptr<JQTradeViewController>, std::shared_ptr<JQTradingCell>> openHoldingsOfOneOrder(
      const char* name, kit::HttpResponse sellAnswer) {
    transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {oneHeldOrder(name)}}}));
    transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
    transport->answer("GET", "/stockOrder/1/detail",
                      ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
    transport->answer("PUT", "/mainOrder/1/sell", std::move(sellAnswer));
    polled(10.5);
    auto trade = std::make_shared<JQTradeViewController>();
    JQTradeWireframe().configureDependenciesForViewController(trade);
    stack->push(trade, false);
    runtime.advance(std::chrono::seconds(1));
    return {trade, std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}))};
  }
  std::shared_ptr<JQWfdSelectorController> openSelector(const char* code = "600000") {
    JQStock stock = JQStock::instanceWithMarket(0, code);
    stock.stockName = "浦发银行";
    auto screen = JQWfdSelectorWireframe().pushWfdSelectorWithStock(stock, *stack);
    runtime.advance(std::chrono::seconds(1));
    return screen;
  }
  // Back at the root, the stock priced and the member logged in with the balance a buy needs.
  void backToRootWithAPrice() {
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(1));
    polled(12.34);
    login("2015.50", true);
  }
  // The buy confirmed on the confirmation view, as the user taps it.
  void confirmBuy(JQWfdSelectorController& screen) {
    ASSERT_TRUE(screen.btnNext()->isEnabled());
    ASSERT_TRUE(ui.window()->tap(*screen.btnNext()));
    runtime.advance(std::chrono::seconds(1));
    std::shared_ptr<JQWfdSelectorConfirmBuyView> confirm;
    for (const auto& view : ui.window()->subviews())
      if (auto found = std::dynamic_pointer_cast<JQWfdSelectorConfirmBuyView>(view)) confirm = found;
    ASSERT_TRUE(confirm);
    confirm->buyAction();
    runtime.advance(std::chrono::seconds(1));
  }

  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(std::make_shared<kit::Screen>());
};

TEST(TradeLogic, ShareCountsAndOptionRows) {
  struct Count {
    double amount, price;
    int64_t shares;
  };
  for (const Count& c : {Count{10000, 12.34, 800}, Count{5000, 12.34, 400}, Count{1000, 12.34, 0},
                         Count{100000, 10.5, 9500}, Count{10000, 0, 0}, Count{10000, -1, 0}}) {
    EXPECT_EQ(jqWfdShareCount(c.amount, c.price), c.shares) << c.amount << " at " << c.price;
  }
  EXPECT_EQ(jqWfdOptionRowHeight(1, 4, 90), 125);
  EXPECT_EQ(jqWfdOptionRowHeight(5, 5, 55), 90);
  EXPECT_EQ(jqWfdOptionRowHeight(6, 5, 55), 125);
  EXPECT_EQ(jqWfdOptionRowHeight(0, 5, 55), 100);
}

TEST(TradeLogic, CatalogueParsesTextNumbersAndNullsAndChoosesFirsts) {
  JQWfdSchemes schemes = jqParseWfdSchemes(json::parse(R"({"items": [
      {"holdingDays": "30", "holdingDaysLabel": "30天", "amounts": [
        {"amount": 10000, "amountLabel": "1万", "margins": [{"wfdSchemeId": 7, "margin": null, "fee": "7.75"}]},
        {"amount": 20000, "amountLabel": "2万", "margins": null}]},
      {"holdingDays": 5, "amounts": null}]})"));
  ASSERT_EQ(schemes.size(), 2u);
  EXPECT_EQ(schemes[0]->holdingDays, 30);
  EXPECT_EQ(schemes[0]->amounts[0]->margins[0]->margin, 0);
  EXPECT_DOUBLE_EQ(schemes[0]->amounts[0]->margins[0]->fee, 7.75);
  EXPECT_TRUE(schemes[0]->amounts[1]->margins.empty());
  EXPECT_TRUE(schemes[1]->amounts.empty());

  JQWfdSelectorVO vo;
  vo.setSchemes(schemes);
  EXPECT_EQ(vo.selectedScheme(), schemes[0].get());
  EXPECT_EQ(vo.selectedSchemeMargin()->wfdSchemeId, 7);
  EXPECT_DOUBLE_EQ(vo.amountNeeded(), 7.75);
  vo.setSelectedSchemeAmount(schemes[0]->amounts[1].get());
  EXPECT_EQ(vo.selectedSchemeMargin(), nullptr);
  EXPECT_EQ(vo.amountNeeded(), 0);
  vo.setSelectedScheme(schemes[0].get());  // the same period keeps the amount
  EXPECT_EQ(vo.selectedSchemeAmount(), schemes[0]->amounts[1].get());
  vo.setSelectedScheme(schemes[1].get());
  EXPECT_EQ(vo.selectedSchemeAmount(), nullptr);
  EXPECT_TRUE(jqParseWfdSchemes(json::object()).empty());
}

TEST(TradeLogic, ProfitSplitFollowsTheLatestPriceWithTheLossCap) {
  JQOrderDetailModels models = JQOrderDetailModels::parseOrderDetailWithDictionary(json::parse(R"({
      "buyOrder": {"priceOfBuy": 10.0, "quantityOfBuy": 1000, "orderTime": "2015-06-18 10:01:02"},
      "mainOrder": {"quantityOfHold": 1000, "partnerRatio": 0.8, "investorRatio": 0.2, "status": 2000},
      "wfdSchema": {"margin": 300, "stopLossPer": 0.05}})"));
  JQOrderDetailVO vo(models);
  EXPECT_EQ(vo.priceOfSell, "暂无");
  EXPECT_EQ(vo.sellOrderId, "0");
  EXPECT_EQ(vo.stopLossPer, "-5.00%");
  EXPECT_EQ(vo.buyOrderTime, "06-18 10:01:02");
  struct Case {
    double price, open;
    const char *scale, *partner, *investor;
  };
  for (const Case& c : {Case{10.50, 10, "+5.00%", "+400.00", "+100.00"}, Case{9.50, 10, "-5.00%", "-300.00", "-200.00"},
                        Case{9.80, 10, "-2.00%", "-200.00", "0.00"}, Case{9.70, 10, "-3.00%", "-300.00", "0.00"},
                        Case{0, 10, "暂无", "暂无", "暂无"}, Case{10.5, 0, "暂无", "暂无", "暂无"}}) {
    vo.calculateTradeProfitWithPrice(c.price, c.open);
    EXPECT_EQ(vo.profitLossScale, c.scale) << c.price;
    EXPECT_EQ(vo.partnerProfit, c.partner) << c.price;
    EXPECT_EQ(vo.investorProfit, c.investor) << c.price;
  }
}

// The trade times lose their first five characters, counted as characters, not bytes;
// a time of exactly five loses them all, a shorter one stays whole.
TEST(TradeLogic, TradeTimesLoseTheirFirstFiveCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"2015-06-18 10:01:02", "06-18 10:01:02"}, {"2015-", ""}, {"2015", "2015"},
      {"2015年06月18日", "06月18日"},             {"", ""},
  };
  for (const auto& [time, shown] : cases) {
    JQOrderDetailVO vo(JQOrderDetailModels::parseOrderDetailWithDictionary(
        json{{"buyOrder", {{"orderTime", time}}}, {"sellOrders", json::array({{{"orderTime", time}}})}}));
    EXPECT_EQ(vo.buyOrderTime, shown) << time;
    EXPECT_EQ(vo.sellOrderTime, shown) << time;
  }
}

TEST_F(TradeScreensTest, HoldingRowShowsWhatItsStatusAllows) {
  struct Case {
    int32_t status;
    bool sellable;
    double price;
    bool button, enabled, badge, spinner;
    const char* note;  // the settlement note when shown, else the profit text
  };
  const Case cases[] = {
      {2000, false, 10.5, true, false, false, false, "+500.00"},
      {2000, true, 10.0, true, true, false, false, "0.00"},
      {1000, true, 10.5, true, true, false, false, "待结算"},
      {1000, false, 10.5, false, false, true, false, "--"},
      {kJQOrderSelling, false, 10.5, false, false, false, true, "正在卖出..."},
      {2003, false, 0, false, false, true, false, "--"},
      {2004, false, 10.5, false, false, true, false, "待结算"},
  };
  JQTradingCell cell;
  EXPECT_TRUE(cell.sellingIndicator()->isHidden()) << "no spinner before an order is shown";
  for (const Case& c : cases) {
    auto order = std::make_shared<JQStockOrder>();
    order->status = c.status;
    order->sellable = c.sellable;
    order->quantityOfHold = 1000;
    order->assetsOfBuy = 10000;
    order->priceOfBuy = 10;
    order->statusName = "状态";
    order->marginLabel = "1000";
    order->terminationTime = "2026-03-20";
    order->updateCurrentPrice(c.price);
    cell.setStockOrder(order);
    // The figures as they come, their captions beside them.
    EXPECT_EQ(cell.quantityOfHold()->text(), "1000股");
    EXPECT_EQ(cell.margin()->text(), "1000");
    EXPECT_EQ(cell.terminationTime()->text(), "2026-03-20");
    EXPECT_EQ(!cell.sellBtn()->isHidden(), c.button) << c.status;
    if (c.button) {
      EXPECT_EQ(cell.sellBtn()->isEnabled(), c.enabled) << c.status;
    }
    EXPECT_EQ(!cell.status()->isHidden(), c.badge) << c.status;
    EXPECT_EQ(!cell.sellingIndicator()->isHidden(), c.spinner) << c.status;
    const std::string shown = cell.settling()->isHidden() ? cell.profit()->text() : cell.settling()->text();
    EXPECT_EQ(shown, c.note) << c.status;
  }
  // The server's note takes the height its text needs across the row (plus 8): a long
  // note shows whole and is taller than a short one.
  auto noteHeight = [&](const std::string& prompt) {
    auto order = std::make_shared<JQStockOrder>();
    order->status = 2000;
    order->prompt = prompt;
    order->hasPrompt = true;
    cell.setStockOrder(order);
    cell.layoutIfNeeded();
    EXPECT_FALSE(cell.prompt()->isHidden());
    const kit::Rect frame = cell.prompt()->frame();
    EXPECT_GE(frame.height(), kit::measureText(prompt, cell.prompt()->font(), frame.width()).size.height) << prompt;
    return frame.height();
  };
  const double shortNote = noteHeight("今日停牌");
  EXPECT_GT(noteHeight("该股票今日停牌，停牌期间无法卖出，复牌后可继续交易；持有期满将于复牌后第一个交易日结算，敬请留意。"), shortNote);
}

TEST_F(TradeScreensTest, SelectorBuysTheChosenDepositAfterItsChecks) {
  polled(12.34);
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  auto& vo = screen->eventHandler()->vo();
  ASSERT_EQ(vo.schemes().size(), 2u);
  EXPECT_EQ(screen->amountNeeded()->text(), "￥1007.75");
  EXPECT_EQ(screen->userAmount()->text(), "2015.50");
  EXPECT_EQ(screen->tableView()->rectForRow({1, 0}).height(), 125);
  {
    // Each figure of the option rows in its own words, its caption beside it.
    std::vector<std::string> texts;
    std::function<void(const kit::View&)> read = [&](const kit::View& view) {
      if (auto* label = dynamic_cast<const kit::Label*>(&view)) texts.push_back(label->text());
      for (const auto& child : view.subviews()) read(*child);
    };
    for (const auto& cell : screen->tableView()->visibleCells()) read(*cell);
    for (const char* figure : {"800股", "98.72%", "1000元", "7.75元", "第2个交易日14:50", "2次"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), figure), texts.end()) << figure;
  }
  // The 2万 amount, then its 10 % deposit (the first), refused, then 15 % tapped.
  screen->selectWfdSchemeAmount(vo.selectedScheme()->amounts[1].get());
  screen->selectWfdSchemeMargin(vo.selectedSchemeAmount()->margins[1].get());
  EXPECT_EQ(screen->amountNeeded()->text(), "￥3015.50");
  screen->selectWfdSchemeMargin(vo.selectedSchemeAmount()->margins[0].get());
  EXPECT_EQ(screen->amountNeeded()->text(), "￥2015.50");

  struct Case {
    const char* balance;
    bool realName, loggedIn;
    const char* alert;  // none: nothing is said
    bool sent;
  };
  // Without a login or a real name the confirmation ends in silence, nothing sent.
  const Case cases[] = {{"2015.49", true, true, "请先充值", false},
                        {"abc", true, true, "请先充值", false},
                        {"2015.50", false, true, nullptr, false},
                        {"2015.50", true, false, nullptr, false},
                        {"2015.50", true, true, nullptr, true}};
  for (const Case& c : cases) {
    context->session().logout();
    if (c.loggedIn) login(c.balance, c.realName);
    transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", json::array()}}));
    transport->answer("POST", "/stock/buy", ScriptedTransport::ok());
    const size_t before = transport->count("POST", "/stock/buy");
    confirmBuy(*screen);
    EXPECT_EQ(transport->count("POST", "/stock/buy") - before, c.sent ? 1u : 0u) << c.balance;
    if (c.alert) {
      ASSERT_TRUE(kit::Alert::shown()) << c.alert;
      EXPECT_EQ(kit::Alert::shown()->title(), c.alert);
      kit::Alert::shown()->press("确定");
    } else {
      EXPECT_FALSE(kit::Alert::shown()) << c.balance;
      EXPECT_FALSE(kit::Toast::shown()) << c.balance;
    }
    runtime.advance(std::chrono::seconds(2));
  }
  const auto sent = transport->requests("POST", "/stock/buy").back().data;
  EXPECT_EQ(sent["wfdSchemeId"], 4);
  EXPECT_EQ(sent["quantityOfIntent"], 1600);
  EXPECT_EQ(sent["priceOfIntent"], 12.34);
  EXPECT_EQ(stack->topScreen(), stack->screens().front()) << "success returns to the root";
}

// The answer to a buy is lost: the holdings are looked up for an order of the stock
// newer than the newest before the sending; while they cannot be had, or show none
// newer yet (the buy may still be on its way), a confirmation looks again and the buy
// is never sent twice.
TEST_F(TradeScreensTest, ALostBuyIsLookedUpInTheHoldingsAndNeverSentAgainBlind) {
  const json before = json::array({{{"orderId", 7}, {"stockCode", "600000"}}});
  const json bought = json::array({{{"orderId", 8}, {"stockCode", "600000"}}, {{"orderId", 7}, {"stockCode", "600000"}}});
  enum class Ends { Bought, NotSeenYet, Unknown };
  struct Case {
    const char* name;
    std::vector<kit::HttpResponse> holdings;  // before the sending, then the lookups
    Ends ends;
  };
  const Case cases[] = {
      {"the holdings show the order", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::ok({{"items", bought}})}, Ends::Bought},
      {"the holdings show none newer", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::ok({{"items", before}})}, Ends::NotSeenYet},
      {"the holdings cannot be had", {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::timedOut()}, Ends::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backToRootWithAPrice();
    auto screen = openSelector();
    ASSERT_TRUE(screen);
    size_t next = 0;
    transport->on("GET", "/stockOrderList/holding", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
      const size_t asked = next++;
      return asked < c.holdings.size() ? c.holdings[asked] : ScriptedTransport::timedOut();
    });
    transport->answer("POST", "/stock/buy", ScriptedTransport::timedOut());
    const size_t sent = transport->count("POST", "/stock/buy");
    const kit::TimePoint sentAt = runtime.now();
    confirmBuy(*screen);
    EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + 1);
    EXPECT_EQ(next, 2u);
    switch (c.ends) {
      case Ends::Bought:
        EXPECT_EQ(stack->topScreen(), stack->screens().front()) << "success returns to the root";
        break;
      case Ends::NotSeenYet:
      case Ends::Unknown:
        ASSERT_TRUE(kit::Toast::shown());
        if (c.ends == Ends::Unknown) {
          EXPECT_EQ(kit::Toast::shown()->text(), kJQBuyUnknownText);
        } else {
          // Not shown yet: it may still arrive, and the person learns from when a new buy may go.
          EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQBuyStillArrivingText, sentAt + kJQMayStillArrive));
        }
        // The person leaves the alert to look later, then buys again: looked up first.
        ASSERT_TRUE(kit::Alert::shown());
        EXPECT_EQ(kit::Alert::shown()->title(), kJQBuyUnknownTitle);
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
        confirmBuy(*screen);
        EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + 1);
        EXPECT_EQ(next, 3u);
        // Looking again once the holdings show the order: bought, told by the return to
        // the root; nothing more was sent.
        ASSERT_TRUE(kit::Alert::shown());
        transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", bought}}));
        ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookAgain));
        runtime.advance(std::chrono::seconds(1));
        EXPECT_EQ(stack->topScreen(), stack->screens().front());
        EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + 1);
        break;
    }
    runtime.advance(std::chrono::seconds(3));
  }
}

// A confirmation while the lookup of a lost buy is still running sends nothing, leaves
// no wait view up and says the earlier buy is being checked; the lookup then tells.
TEST_F(TradeScreensTest, AConfirmationDuringTheLookupSaysTheEarlierBuyIsBeingChecked) {
  const json before = json::array({{{"orderId", 7}, {"stockCode", "600000"}}});
  const json bought = json::array({{{"orderId", 8}, {"stockCode", "600000"}}, {{"orderId", 7}, {"stockCode", "600000"}}});
  backToRootWithAPrice();
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  size_t asked = 0;
  transport->on("GET", "/stockOrderList/holding", [&](const testing::RecordedRequest&) -> std::optional<kit::HttpResponse> {
    // The note answers; the lookup waits.
    if (asked++ == 0) return ScriptedTransport::ok({{"items", before}});
    return std::nullopt;
  });
  transport->answer("POST", "/stock/buy", ScriptedTransport::timedOut());
  const size_t sent = transport->count("POST", "/stock/buy");
  confirmBuy(*screen);
  ASSERT_EQ(asked, 2u) << "the lookup runs";
  runtime.advance(std::chrono::seconds(2));
  confirmBuy(*screen);
  EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + 1);
  EXPECT_EQ(asked, 2u);
  EXPECT_FALSE(screen->waitView()) << "no wait view left up";
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQBuyCheckingText);
  ASSERT_TRUE(transport->replyPending("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", bought}})));
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(stack->topScreen(), stack->screens().front()) << "found: bought, back at the root";
  EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + 1);
}

// A buy whose outcome is still unknown when the person leaves the selector ("稍后查看",
// then back): the selector opened next looks the holdings up before it sends, and
// sends nothing while they show no newer order of the stock and the earlier buy may
// still arrive (the partner would carry out both): the person is told from when a new
// buy may go. After that time a lookup that still shows nothing lets a new buy go. A
// buy of another stock confirmed meanwhile is not told as bought when the earlier one
// is found: the person learns of the earlier one, and the new buy goes out at the next
// confirmation. Every buy carries the module's channels in env, and nothing of its own.
TEST_F(TradeScreensTest, AnUnknownBuyIsLookedUpFromTheNextSelectorToo) {
  JQApiRequestBuilder::setTransactionChannel("sdk_vx");
  JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  const json before = json::array({{{"orderId", 7}, {"stockCode", "600000"}}});
  const json bought = json::array({{{"orderId", 8}, {"stockCode", "600000"}}, {{"orderId", 7}, {"stockCode", "600000"}}});
  struct Case {
    const char* name;
    const char* nextStock;     // the stock the next selector buys
    std::chrono::seconds later;  // from the first buy to the next selector
    std::vector<json> then;    // the next selector's lookups and notes before sending
    size_t sentAtFirst;        // buys sent in all after its first confirmation
    bool confirmAgain;         // confirmed a second time, then one more buy is sent
  };
  // The last case leaves the buy in doubt.
  const Case cases[] = {
      {"the holdings show the order", "600000", std::chrono::seconds(1), {bought}, 1, false},
      {"another stock, the earlier buy made", "600036", std::chrono::seconds(1), {bought, bought}, 1, true},
      {"none newer past the time it may arrive in: a new buy", "600000", kJQMayStillArrive, {before, before}, 2, false},
      {"none newer while it may still arrive: nothing sent", "600000", std::chrono::seconds(60), {before}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backToRootWithAPrice();
    transport->answerInTurn("GET", "/stockOrderList/holding",
                            {ScriptedTransport::ok({{"items", before}}), ScriptedTransport::timedOut()});
    transport->answer("POST", "/stock/buy", ScriptedTransport::timedOut());
    const size_t sent = transport->count("POST", "/stock/buy");
    const kit::TimePoint sentAt = runtime.now();
    {
      auto screen = openSelector();
      ASSERT_TRUE(screen);
      confirmBuy(*screen);
      ASSERT_TRUE(kit::Alert::shown());
      ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
    }
    stack->popToRoot(false);
    runtime.advance(sentAt + c.later - runtime.now());

    std::vector<kit::HttpResponse> then;
    for (const json& items : c.then) then.push_back(ScriptedTransport::ok({{"items", items}}));
    transport->answerInTurn("GET", "/stockOrderList/holding", then);
    const size_t looked = transport->count("GET", "/stockOrderList/holding");
    transport->answer("POST", "/stock/buy", ScriptedTransport::ok());
    polled(12.34, 10.0, c.nextStock);
    auto again = openSelector(c.nextStock);
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::dynamic_pointer_cast<JQWfdSelectorInteractor>(again->eventHandler()->interactor())->buyOutcomeUnknown());
    confirmBuy(*again);
    EXPECT_EQ(transport->count("POST", "/stock/buy"), sent + c.sentAtFirst);
    EXPECT_EQ(transport->count("GET", "/stockOrderList/holding"), looked + (c.confirmAgain ? 1 : c.then.size()))
        << "looked up before anything was sent";
    if (c.confirmAgain) {
      ASSERT_TRUE(kit::Toast::shown());
      EXPECT_EQ(kit::Toast::shown()->text(), kJQBuyEarlierMadeText);
      EXPECT_EQ(stack->topScreen(), again) << "not told as bought";
      confirmBuy(*again);
      ASSERT_EQ(transport->count("POST", "/stock/buy"), sent + c.sentAtFirst + 1);
      EXPECT_EQ(transport->requests("POST", "/stock/buy").back().data.value("stockCode", ""), "600036");
    }
    if (c.later < kJQMayStillArrive && c.then.front() == before) {
      EXPECT_EQ(stack->topScreen(), again) << "nothing bought";
      ASSERT_TRUE(kit::Toast::shown());
      const std::string line = jqOutcomeTextAt(kJQBuyStillArrivingText, sentAt + kJQMayStillArrive);
      EXPECT_EQ(kit::Toast::shown()->text(), line);
      ASSERT_TRUE(kit::Alert::shown());
      EXPECT_EQ(kit::Alert::shown()->message(), line) << "the alert says from when, too";
      EXPECT_TRUE(std::dynamic_pointer_cast<JQWfdSelectorInteractor>(again->eventHandler()->interactor())->buyOutcomeUnknown());
    } else {
      EXPECT_EQ(stack->topScreen(), stack->screens().front()) << "bought: back at the root";
    }
    for (const auto& buy : transport->requests("POST", "/stock/buy")) {
      EXPECT_EQ(buy.envelope["env"].value("transaction", ""), "sdk_vx");
      EXPECT_EQ(buy.envelope["env"].value("distribute", ""), "sdk_vx");
    }
  }
}

TEST_F(TradeScreensTest, WithoutAPriceTheCountIsZeroAndTheBuyIsRefused) {
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  confirmBuy(*screen);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->title(), "无法提交");
  EXPECT_EQ(screen->eventHandler()->vo().intentQuantity, 0);
  EXPECT_EQ(transport->count("POST", "/stock/buy"), 0u);
}

// The detail of order 1 (1000 shares of 600000 bought at 10.00) in the given state.
json heldOrderDetail(int status, bool sellable, const char* buyTime) {
  return json{{"buyOrder", {{"priceOfBuy", 10.0}, {"quantityOfBuy", 1000}, {"buyOrderId", 11}, {"orderTime", buyTime}}},
              {"mainOrder",
               {{"mainOrderId", 1}, {"mainOrderNo", "JQ1"}, {"stockMarket", 0}, {"stockCode", "600000"},
                {"stockName", "浦发银行"}, {"quantityOfHold", 1000}, {"status", status}, {"sellable", sellable},
                {"partnerRatio", 0.8}, {"investorRatio", 0.2}}},
              {"wfdSchema", {{"margin", 300}}},
              {"sellOrders", json::array()}};
}

// The service refuses a buy or a sale it has just had in words of its own: they are
// shown as a refusal, nothing is looked up and the screen stays as it was.
TEST_F(TradeScreensTest, ARepeatTheServiceRefusesIsShownInItsWords) {
  const char* refusal = "重复提交，请5秒后再试";
  polled(12.34);
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", json::array()}}));
  transport->answer("POST", "/stock/buy", ScriptedTransport::failure("REPEATED_REQUEST", refusal));
  // What the module's failure toast is given (FacadeTest shows it).
  std::vector<std::string> failures;
  const auto global = JQApi::registerGlobalApiCallback([&](const JQApiResponse& r) { failures.push_back(r.message); });
  confirmBuy(*screen);
  JQApi::unRegisterGlobalApiCallback(global);
  EXPECT_NE(std::find(failures.begin(), failures.end(), refusal), failures.end());
  EXPECT_FALSE(kit::Toast::shown() && kit::Toast::shown()->text() == refusal) << "no second toast of the selector's";
  EXPECT_FALSE(screen->waitView());
  EXPECT_EQ(stack->topScreen(), screen) << "not taken as bought";
  EXPECT_FALSE(screen->eventHandler()->interactor() &&
               std::dynamic_pointer_cast<JQWfdSelectorInteractor>(screen->eventHandler()->interactor())->buyOutcomeUnknown());
  EXPECT_EQ(transport->count("GET", "/stockOrderList/holding"), 1u) << "noted once, nothing looked up";

  // The sale from the order's detail.
  JQStockOrder order;
  order.orderId = 1;
  order.stock = JQStock::instanceWithMarket(0, "600000");
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::failure("REPEATED_REQUEST", refusal));
  auto wireframe = std::make_shared<JQOrderDetailWireframe>();
  wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
  runtime.advance(std::chrono::seconds(1));
  auto detail = wireframe->orderDetailController();
  ASSERT_TRUE(detail);
  const size_t read = transport->count("GET", "/stockOrder/1/detail");
  detail->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), refusal);
  EXPECT_EQ(stack->topScreen(), detail) << "not taken as sold";
  EXPECT_FALSE(detail->eventHandler()->saleUnknown());
  EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), read);
}

TEST_F(TradeScreensTest, DetailSellButtonSuspensionAndSameDayObjection) {
  auto wireframe = std::make_shared<JQOrderDetailWireframe>();
  JQStockOrder order;
  order.orderId = 1;
  order.stock = JQStock::instanceWithMarket(0, "600000");
  struct Case {
    int status;
    bool sellable, hidden, enabled;
  };
  polled(10.5);
  for (const Case& c : {Case{2003, false, false, false}, Case{2004, true, true, false}, Case{2000, true, false, true},
                        Case{3000, true, true, false}}) {
    transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(c.status, c.sellable, "2026-03-02 08:00:00")));
    wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
    runtime.advance(std::chrono::seconds(1));
    auto screen = wireframe->orderDetailController();
    EXPECT_EQ(screen->sellBtn()->isHidden(), c.hidden) << c.status;
    EXPECT_EQ(screen->sellBtn()->isEnabled(), c.enabled) << c.status;
    EXPECT_TRUE(screen->sellObjectionBg()->isHidden());
    stack->popToRoot(false);
  }
  // Trade times as the device's clock reads today, this day of another year, and yesterday.
  const kit::TimePoint now = runtime.now();
  const std::string today = kit::formatDate(now, "yyyy-MM-dd 08:00:00");
  const std::string anotherYear = "2001" + today.substr(4);
  const std::string yesterday = kit::formatDate(now - std::chrono::hours(24), "yyyy-MM-dd 08:00:00");
  // A stock without a price is suspended: the sale is switched off, and a price that
  // comes back while the screen is shown leaves it off.
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2000, true, yesterday.c_str())));
  polled(0);
  wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
  auto screen = wireframe->orderDetailController();
  ASSERT_TRUE(screen);
  // Before the detail has come, an objection fails the same-day test.
  screen->eventHandler()->showObjectionInteraceWithTradeType("B");
  runtime.advance(std::chrono::seconds(1));
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), "交易后当天有效");
  EXPECT_FALSE(screen->sellBtn()->isEnabled());
  EXPECT_EQ(screen->sellBtn()->title(kit::ControlState::Disabled), "停牌中");
  EXPECT_EQ(screen->label("profit").text(), "暂无");
  polled(10.5);
  screen->stockPriceUpdated();
  EXPECT_FALSE(screen->sellBtn()->isEnabled());
  EXPECT_EQ(screen->label("partnerProfit").text(), "+400.00");
  // Bought yesterday: no objection.
  screen->eventHandler()->showObjectionInteraceWithTradeType("B");
  runtime.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), "交易后当天有效");
  EXPECT_EQ(stack->topScreen(), screen);
  // Opened again with a price: the whole holding of the listed order goes, at the
  // latest price.
  stack->popToRoot(false);
  order.quantityOfHold = 700;
  wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
  runtime.advance(std::chrono::seconds(1));
  screen = wireframe->orderDetailController();
  EXPECT_TRUE(screen->sellBtn()->isEnabled());
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::ok());
  screen->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::seconds(1));
  ASSERT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  EXPECT_EQ(transport->requests("PUT", "/mainOrder/1/sell")[0].data["priceOfIntent"], 10.5);
  EXPECT_EQ(transport->requests("PUT", "/mainOrder/1/sell")[0].data["quantityOfIntent"], 700);

  // Bought on this day of another year: only the month and day are compared, so it passes.
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2000, true, anotherYear.c_str())));
  wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
  runtime.advance(std::chrono::seconds(1));
  screen = wireframe->orderDetailController();
  screen->eventHandler()->showObjectionInteraceWithTradeType("B");
  runtime.advance(std::chrono::seconds(1));
  auto objection = std::dynamic_pointer_cast<JQObjectionController>(stack->topScreen());
  ASSERT_TRUE(objection);
  EXPECT_EQ(objection->point().text(), "买入均价");
  stack->pop(false);
  ASSERT_EQ(stack->topScreen(), screen);
  // The relationship toggle turns its arrow over while its section is open, and back.
  kit::Button& toggle = *screen->relationshipButton();
  EXPECT_FALSE(toggle.image().empty());
  for (const double angle : {std::numbers::pi, 0.0}) {
    toggle.onTap(toggle);
    runtime.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(toggle.isSelected(), angle > 0);
    EXPECT_EQ(toggle.imageView()->transform(), kit::Transform::rotation(angle));
  }
  EXPECT_TRUE(JQOrderDetailPresenter::checObjectionAvailableWithTradeTime(today.substr(5)));
  EXPECT_FALSE(JQOrderDetailPresenter::checObjectionAvailableWithTradeTime(yesterday.substr(5)));
  EXPECT_FALSE(JQOrderDetailPresenter::checObjectionAvailableWithTradeTime("暂无"));
}

// The answer to a sale is lost: no failure is shown; the screen says the outcome is
// being looked up and asks for the order's detail again, which shows its state.
TEST_F(TradeScreensTest, ALostSaleReloadsTheOrderInsteadOfFailing) {
  const json held = heldOrderDetail(2000, true, "2026-03-02 08:00:00");
  auto wireframe = std::make_shared<JQOrderDetailWireframe>();
  JQStockOrder order;
  order.orderId = 1;
  order.stock = JQStock::instanceWithMarket(0, "600000");
  polled(10.5);
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(held));
  wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
  runtime.advance(std::chrono::seconds(1));
  auto screen = wireframe->orderDetailController();
  ASSERT_TRUE(screen);
  const size_t asked = transport->count("GET", "/stockOrder/1/detail");
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::timedOut());
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::timedOut());
  screen->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  // Looked up, and the detail could not be had either: the outcome is not known.
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQSellUnknownText);
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), asked + 1);
  EXPECT_EQ(stack->topScreen(), screen);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->title(), kJQSellUnknownTitle);
  kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
  // The detail could not be read again, so the screen still shows the order held:
  // selling again looks the order up, it sends nothing.
  screen->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), asked + 2);
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQSellUnknownText);
  kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
  // Back: the detail shows the order still held and not selling, so the sale is sent
  // again (the partner sells an order once). The earlier one reached the partner first
  // and the second is refused: looked up, the order shows the sale taken, which is said,
  // and the detail closes. Nothing says the sale failed.
  transport->answerInTurn("GET", "/stockOrder/1/detail",
                          {ScriptedTransport::ok(held),
                           ScriptedTransport::ok(heldOrderDetail(2001, false, "2026-03-02 08:00:00"))});
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::failure("ORDER_NOT_SELLABLE", "该订单当前不可卖出"));
  screen->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), asked + 4);
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 2u);
  EXPECT_FALSE(screen->eventHandler()->saleUnknown());
  EXPECT_NE(stack->topScreen(), screen) << "taken: the detail closes";
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQSellFoundMadeText);
}

// A sale from the detail whose answer was lost and whose lookup found it sold: back on
// the holdings nothing says the outcome is being looked up, and the order's row offers
// no "卖出" once the holdings are read again (their next reload).
TEST_F(TradeScreensTest, ALostDetailSaleFoundSoldLeavesNoStaleLineOrSaleOnTheHoldings) {
  auto held = [](bool sellable) {
    return json{{"orderId", 1}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", "浦发银行"},
                {"status", sellable ? 2000 : 2001}, {"statusName", sellable ? "持仓中" : "卖出中"},
                {"sellable", sellable}, {"quantityOfHold", 1000}};
  };
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {held(true)}}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
  polled(10.5);
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  JQStockOrder order;
  order.orderId = 1;
  order.stock = JQStock::instanceWithMarket(0, "600000");
  auto wireframe = std::make_shared<JQOrderDetailWireframe>();
  wireframe->presentOrderDetailFormViewController(*trade, order);
  runtime.advance(std::chrono::seconds(1));
  auto detail = wireframe->orderDetailController();
  ASSERT_TRUE(detail);
  ASSERT_EQ(stack->topScreen(), detail);
  // The sale's answer is lost; the service has it: the detail and the holdings show it sold.
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::timedOut());
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2001, false, "2026-03-02 08:00:00")));
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {held(false)}}}));
  detail->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(stack->topScreen(), trade);
  EXPECT_FALSE(kit::Toast::shown() && kit::Toast::shown()->text() == kJQSellCheckingText);
  runtime.advance(std::chrono::seconds(3));  // the holdings' next reload
  auto row = std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}));
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->sellBtn()->isEnabled() && !row->sellBtn()->isHidden()) << "no 卖出 of a sold order";
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
}

// A sale from the holdings whose answer is lost, and whose order still shows held, is
// not known. That mark is the order's, not the tab's: the order's detail, opened from
// its row, looks the order up before it sells. Once the order shows the sale taken, the
// detail says so in words and closes; while it shows it held and not selling, the sale
// goes out again (the partner sells an order once).
TEST_F(TradeScreensTest, ASaleInDoubtOnTheHoldingsIsLookedUpBeforeTheDetailSellsIt) {
  const json listed = oneHeldOrder("浦发银行");
  auto [trade, row] = openHoldingsOfOneOrder("浦发银行", ScriptedTransport::timedOut());
  ASSERT_TRUE(row);
  trade->sellStockOrderFromCell(*row);
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->title(), kJQSellUnknownTitle);
  kit::Alert::shown()->press(JQMoneyOutcome::kLookLater);
  ASSERT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);

  trade->didSelectRow(*trade->tableView(), {0, 0});
  runtime.advance(std::chrono::seconds(1));
  auto detail = trade->eventHandler()->orderDetailWireframe()->orderDetailController();
  ASSERT_TRUE(detail);
  ASSERT_EQ(stack->topScreen(), detail);
  EXPECT_TRUE(detail->eventHandler()->saleUnknown()) << "the holdings' sale is in doubt here too";
  const size_t lookups = transport->count("GET", "/stockOrder/1/detail");

  // The held sale has reached the partner: the order shows it selling. Looked up first,
  // found, said in words; nothing is sent.
  transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2001, false, "2026-03-02 08:00:00")));
  detail->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), lookups + 1);
  EXPECT_EQ(stack->topScreen(), trade);
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQSellFoundMadeText);
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  // Back on the holdings the order shows selling at once, with no "卖出", until the
  // holdings read again show it sold; then the mark has done its work.
  EXPECT_TRUE(trade->eventHandler()->isSelling(1));
  row = std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->sellBtn()->isHidden());
  json sold = listed;
  sold["status"] = 2001;
  sold["statusName"] = "卖出中";
  sold["sellable"] = false;
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {sold}}}));
  runtime.advance(std::chrono::seconds(3));
  EXPECT_FALSE(trade->eventHandler()->isSelling(1));
}

// The answer to a sale is lost and the order's detail is read: its status tells
// whether the sale was taken, not whether the order may be sold now (a held order
// cannot be sold outside trading hours or in a suspension either). An order still
// held leaves the sale not known (it may still arrive); selling again looks it up and,
// still held and not selling, sends it again: the partner sells an order once.
TEST_F(TradeScreensTest, ALostSaleIsJudgedByTheOrdersStatus) {
  struct Case {
    const char* name;
    int status;
    bool sold;
  };
  const Case cases[] = {{"held, not to be sold now", 2000, false},
                        {"held, its stock suspended", 2003, false},
                        {"selling", 2001, true},
                        {"settled", 3000, true}};
  polled(10.5);
  JQStockOrder order;
  order.orderId = 1;
  order.stock = JQStock::instanceWithMarket(0, "600000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stack->popToRoot(false);
    auto wireframe = std::make_shared<JQOrderDetailWireframe>();
    transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
    wireframe->presentOrderDetailFormViewController(*stack->screens().front(), order);
    runtime.advance(std::chrono::seconds(1));
    auto screen = wireframe->orderDetailController();
    ASSERT_TRUE(screen);
    transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::timedOut());
    transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(heldOrderDetail(c.status, false, "2026-03-02 08:00:00")));
    screen->clickSellOperate();
    ASSERT_TRUE(kit::Alert::shown());
    kit::Alert::shown()->press("确定");
    runtime.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(screen->eventHandler()->saleUnknown(), !c.sold);
    if (c.sold) {
      EXPECT_NE(stack->topScreen(), screen) << "taken: the detail closes";
    } else {
      EXPECT_EQ(stack->topScreen(), screen);
      ASSERT_TRUE(kit::Toast::shown());
      EXPECT_EQ(kit::Toast::shown()->text(), kJQSellNotFoundYetText);
      ASSERT_TRUE(kit::Alert::shown());
      ASSERT_TRUE(kit::Alert::shown()->press(JQMoneyOutcome::kLookLater));
      const size_t sales = transport->count("PUT", "/mainOrder/1/sell");
      const size_t lookups = transport->count("GET", "/stockOrder/1/detail");
      transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::ok());
      screen->eventHandler()->sellStockOrder();
      runtime.advance(std::chrono::milliseconds(500));
      EXPECT_EQ(transport->count("GET", "/stockOrder/1/detail"), lookups + 1) << "looked up first";
      EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), sales + 1) << "then sold again";
      EXPECT_FALSE(screen->eventHandler()->saleUnknown());
      EXPECT_NE(stack->topScreen(), screen) << "taken: the detail closes";
    }
  }
}

// A profile answer without a profile object leaves the stored profile: the selector
// still knows the member and shows the balance.
TEST_F(TradeScreensTest, AProfileAnswerWithoutAProfileKeepsTheStoredOne) {
  for (const json& answer : {json::object(), json{{"user", nullptr}}, json{{"user", "老王"}}}) {
    SCOPED_TRACE(answer.dump());
    transport->answer("GET", "/user/profile", ScriptedTransport::ok(answer));
    const size_t asked = transport->count("GET", "/user/profile");
    auto screen = openSelector();
    ASSERT_TRUE(screen);
    EXPECT_GT(transport->count("GET", "/user/profile"), asked);
    ASSERT_TRUE(JQUser::currentUser());
    EXPECT_EQ(JQUser::currentUser()->availableBalance, "2015.50");
    EXPECT_EQ(screen->userAmount()->text(), "2015.50");
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(1));
  }
}

// 提交 sends one objection at a time: taps while it is on its way do nothing; a refusal
// makes the button usable again with the reason kept; once taken it stays done.
TEST_F(TradeScreensTest, AnObjectionIsSubmittedOnceAtATime) {
  auto vo = std::make_shared<JQOrderDetailVO>(
      JQOrderDetailModels::parseOrderDetailWithDictionary(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
  vo->objectionStyle = "B";
  const std::string buyObjectionIdBefore = vo->buyObjectionId;
  auto wireframe = std::make_shared<JQObjectionWireframe>();
  wireframe->presentOjectionViewFormViewController(*stack->screens().front(), vo);
  runtime.advance(std::chrono::seconds(1));
  auto screen = std::dynamic_pointer_cast<JQObjectionController>(stack->topScreen());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->objectionView());
  auto submit = screen->objectionView()->submitBtn();
  screen->objectionView()->contentView()->setText("成交价不对");
  // No answer yet: the request stays on its way.
  ASSERT_TRUE(ui.window()->tap(*submit));
  EXPECT_FALSE(submit->isEnabled());
  ui.window()->tap(*submit);
  screen->eventHandler()->submitUserObjectionWithContent("成交价不对");
  runtime.drain();
  EXPECT_EQ(transport->count("POST", "/objection"), 1u);

  ASSERT_TRUE(transport->replyPending("POST", "/objection", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙")));
  runtime.advance(std::chrono::milliseconds(100));
  EXPECT_TRUE(submit->isEnabled());
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), "系统繁忙");
  EXPECT_EQ(screen->objectionView()->contentView()->text(), "成交价不对");

  transport->answer("POST", "/objection", ScriptedTransport::ok({{"objectionId", 5}}));
  ASSERT_TRUE(ui.window()->tap(*submit));
  runtime.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(transport->count("POST", "/objection"), 2u);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "异议提交成功");
  EXPECT_FALSE(submit->isEnabled()) << "taken: not sent again";
  // The detail's record is left as it came: the order shows its objection once it is
  // read again from the service.
  EXPECT_EQ(vo->buyObjectionId, buyObjectionIdBefore);
}

// What a submission after an earlier one is told: the earlier taken as this one
// ("异议提交成功", nothing more sent), or the partner's refusal in its own words.
void tssExpectObjectionTold(bool submitted) {
  if (submitted) {
    ASSERT_TRUE(kit::Alert::shown());
    EXPECT_EQ(kit::Alert::shown()->message(), "异议提交成功");
    kit::Alert::shown()->press("确定");
  } else {
    EXPECT_FALSE(kit::Alert::shown());
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), "该笔交易已提交过异议");
  }
}

// A submission whose answer is lost, and which the order's detail does not show yet, may
// still reach the partner: submitting again is then refused as already made, which is
// the first one taken, told as submitted. Without a lost one before, the refusal is told.
TEST_F(TradeScreensTest, AnObjectionRefusedAsMadeAfterALostOneIsTheLostOneTaken) {
  for (const bool lostFirst : {true, false}) {
    SCOPED_TRACE(lostFirst ? "lost before" : "refused at once");
    auto vo = std::make_shared<JQOrderDetailVO>(
        JQOrderDetailModels::parseOrderDetailWithDictionary(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
    vo->objectionStyle = "B";
    auto wireframe = std::make_shared<JQObjectionWireframe>();
    wireframe->presentOjectionViewFormViewController(*stack->screens().front(), vo);
    runtime.advance(std::chrono::seconds(1));
    auto screen = std::dynamic_pointer_cast<JQObjectionController>(stack->topScreen());
    ASSERT_TRUE(screen && screen->objectionView());
    auto submit = screen->objectionView()->submitBtn();
    screen->objectionView()->contentView()->setText("成交价不对");
    if (lostFirst) {
      transport->answer("POST", "/objection", ScriptedTransport::reply(502, "bad gateway", "text/plain"));
      transport->answer("GET", "/stockOrder/1/detail",
                        ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
      const kit::TimePoint sentAt = runtime.now();
      ASSERT_TRUE(ui.window()->tap(*submit));
      runtime.advance(std::chrono::milliseconds(100));
      ASSERT_TRUE(kit::Toast::shown());
      // Not in the detail while it may still arrive: not known, with the time.
      EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQObjectionNotYetText, jqMayStillArriveUntil(sentAt)));
      EXPECT_FALSE(kit::Alert::shown());
    }
    transport->answer("POST", "/objection", ScriptedTransport::failure("OBJECTION_EXISTS", "该笔交易已提交过异议"));
    ASSERT_TRUE(ui.window()->tap(*submit));
    runtime.advance(std::chrono::milliseconds(100));
    tssExpectObjectionTold(lostFirst);
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(3));
  }
}

// A submission whose answer is lost and which the detail does not show yet: the form
// opened again says at once that it may still arrive, until when. Once the detail shows
// it, the same reason is that objection, told submitted with nothing sent; another
// reason is not answered with the earlier one's outcome: it goes, and the partner's
// refusal is told in its own words.
TEST_F(TradeScreensTest, AnObjectionFoundArrivedAnswersOnlyTheSameReason) {
  for (const bool sameReason : {true, false}) {
    SCOPED_TRACE(sameReason ? "the same reason" : "another reason");
    const size_t postsBefore = transport->count("POST", "/objection");
    auto openForm = [&] {
      auto vo = std::make_shared<JQOrderDetailVO>(
          JQOrderDetailModels::parseOrderDetailWithDictionary(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
      vo->objectionStyle = "B";
      auto wireframe = std::make_shared<JQObjectionWireframe>();
      wireframe->presentOjectionViewFormViewController(*stack->screens().front(), vo);
      runtime.advance(std::chrono::milliseconds(100));
      return std::dynamic_pointer_cast<JQObjectionController>(stack->topScreen());
    };
    auto screen = openForm();
    ASSERT_TRUE(screen && screen->objectionView());
    screen->objectionView()->contentView()->setText("成交价不对");
    transport->answer("POST", "/objection", ScriptedTransport::reply(502, "bad gateway", "text/plain"));
    transport->answer("GET", "/stockOrder/1/detail",
                      ScriptedTransport::ok(heldOrderDetail(2000, true, "2026-03-02 08:00:00")));
    const kit::TimePoint sentAt = runtime.now();
    ASSERT_TRUE(ui.window()->tap(*screen->objectionView()->submitBtn()));
    runtime.advance(std::chrono::milliseconds(100));
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(3));

    screen = openForm();
    ASSERT_TRUE(screen && screen->objectionView());
    ASSERT_TRUE(kit::Toast::shown()) << "told as the form opens";
    EXPECT_EQ(kit::Toast::shown()->text(), jqOutcomeTextAt(kJQObjectionNotYetText, jqMayStillArriveUntil(sentAt)));

    json arrived = heldOrderDetail(2000, true, "2026-03-02 08:00:00");
    arrived["buyOrder"]["objectionId"] = 7;
    transport->answer("GET", "/stockOrder/1/detail", ScriptedTransport::ok(arrived));
    transport->answer("POST", "/objection", ScriptedTransport::failure("OBJECTION_EXISTS", "该笔交易已提交过异议"));
    screen->objectionView()->contentView()->setText(sameReason ? "成交价不对" : "卖出价也不对");
    ASSERT_TRUE(ui.window()->tap(*screen->objectionView()->submitBtn()));
    runtime.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(transport->count("POST", "/objection") - postsBefore, sameReason ? 1u : 2u);
    tssExpectObjectionTold(sameReason);
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(3));
  }
}

TEST_F(TradeScreensTest, ObjectionReasonStopsAt150Utf16Units) {
  JQObjectionView view({0, 0, 320, 230}, false);
  EXPECT_EQ(view.contentView()->placeholder(), "请输⼊入您的异议理由(限150个字)....");
  std::string text(149, 'a');
  view.contentView()->setText(text);
  EXPECT_TRUE(view.textViewShouldChange(*view.contentView(), {149, 0}, "异"));
  EXPECT_FALSE(view.textViewShouldChange(*view.contentView(), {149, 0}, "异议"));
  EXPECT_FALSE(view.textViewShouldChange(*view.contentView(), {149, 0}, "😀"));  // two units
  view.contentView()->setText(std::string(150, 'a'));
  EXPECT_TRUE(view.textViewShouldChange(*view.contentView(), {149, 1}, ""));
}

TEST_F(TradeScreensTest, SettlementPageMovesOnOnlyWithAnAnswer) {
  auto presenter = std::make_shared<JQSettlementPresenter>();
  auto interactor = std::make_shared<JQSettlementInteractor>();
  interactor->setOutput(presenter);
  presenter->setInteractor(interactor);
  auto page = [](int index) {
    json items = json::array();
    for (int i = 0; i < (index == 1 ? 15 : 5); ++i) items.push_back({{"orderId", index * 100 + i}, {"stockCode", "600000"}});
    return json{{"items", items}, {"pager", {{"pageIndex", index}, {"pageSize", 15}, {"totalPage", 2}, {"totalCount", 20}}}};
  };
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok(page(1)));
  presenter->loadStockOrdersAtFirstPage();
  runtime.drain();
  EXPECT_EQ(presenter->stockOrders().size(), 15u);
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  presenter->loadMoreStockOrders();
  runtime.drain();
  EXPECT_EQ(presenter->page().pageIndex, 1) << "a failed page is asked for again";
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok(page(2)));
  presenter->loadMoreStockOrders();
  runtime.drain();
  auto asked = transport->requests("GET", "/stockOrderList/settlement");
  EXPECT_EQ(asked[1].data["pageIndex"], 2);
  EXPECT_EQ(asked[2].data["pageIndex"], 2);
  EXPECT_EQ(presenter->stockOrders().size(), 20u);
  presenter->loadMoreStockOrders();
  runtime.drain();
  EXPECT_EQ(transport->requests("GET", "/stockOrderList/settlement").size(), 3u) << "no page after the last";
}

TEST_F(TradeScreensTest, ConfirmingASaleSellsTheOrderTheAlertNamed) {
  auto order = [](int64_t id, const char* name) {
    return json{{"orderId", id}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", name},
                {"status", 2000}, {"sellable", true}, {"quantityOfHold", 100}};
  };
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {order(1, "甲"), order(2, "乙")}}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 3}}}}));
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::ok());
  polled(10.5);
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  ASSERT_EQ(trade->eventHandler()->stockOrders().size(), 2u);
  EXPECT_EQ(runtime.defaults().integer(kJQSettlementUnReadedCount), 3) << "the settlement dot";
  auto first = std::dynamic_pointer_cast<JQTradingCell>(trade->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(first);
  trade->sellStockOrderFromCell(*first);
  ASSERT_TRUE(kit::Alert::shown());
  EXPECT_EQ(kit::Alert::shown()->message(), "是否卖出甲");
  // Meanwhile the list reloads with the rows the other way round.
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {order(2, "乙"), order(1, "甲")}}}));
  runtime.advance(std::chrono::seconds(3));
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  EXPECT_EQ(transport->count("PUT", "/mainOrder/2/sell"), 0u);
}

// The list reloads while the sale's alert is open: the confirmation marks the order of
// the alert's id in the list as it is now, so its row shows selling at once, and no
// second sale of it can be asked until the holdings show it sold.
TEST_F(TradeScreensTest, TheSaleMarksTheOrderByItsIdUntilTheHoldingsShowItSold) {
  auto order = [](int64_t id, const char* name, bool sellable = true) {
    return json{{"orderId", id}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", name},
                {"status", sellable ? 2000 : 2001}, {"statusName", sellable ? "持仓中" : "卖出中"},
                {"sellable", sellable}, {"quantityOfHold", 100}};
  };
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {order(1, "甲"), order(2, "乙")}}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  // The sale's answer takes its time.
  transport->on("PUT", "/mainOrder/1/sell", [](const testing::RecordedRequest&) { return std::nullopt; });
  polled(10.5);
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  auto rowOf = [&](int64_t id) -> std::shared_ptr<JQTradingCell> {
    const JQStockOrders orders = trade->eventHandler()->stockOrders();
    for (size_t i = 0; i < orders.size(); ++i)
      if (orders[i]->orderId == id)
        return std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, static_cast<int>(i)}));
    return nullptr;
  };
  auto sellFrom = [&](const std::shared_ptr<JQTradingCell>& row) {
    ASSERT_TRUE(row);
    trade->sellStockOrderFromCell(*row);
    ASSERT_TRUE(kit::Alert::shown());
  };
  sellFrom(rowOf(1));
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {order(2, "乙"), order(1, "甲")}}}));
  runtime.advance(std::chrono::seconds(3));
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(100));
  ASSERT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  auto row = rowOf(1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->stockOrder()->status, kJQOrderSelling);
  EXPECT_TRUE(row->sellBtn()->isHidden()) << "no 卖出 while it sells";
  EXPECT_FALSE(row->sellingIndicator()->isHidden());
  // Reloads while the sale is on its way keep the row selling; asking again sends nothing.
  runtime.advance(std::chrono::seconds(3));
  EXPECT_EQ(rowOf(1)->stockOrder()->status, kJQOrderSelling);
  trade->eventHandler()->sellStockOrder(rowOf(1)->stockOrder());
  runtime.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
  // Taken; the holdings then show it selling on the service: the mark has done its work.
  ASSERT_TRUE(transport->replyPending("PUT", "/mainOrder/1/sell", ScriptedTransport::ok()));
  transport->answer("GET", "/stockOrderList/holding",
                    ScriptedTransport::ok({{"items", {order(2, "乙"), order(1, "甲", false)}}}));
  runtime.advance(std::chrono::seconds(3));
  EXPECT_FALSE(trade->eventHandler()->isSelling(1));
  EXPECT_EQ(rowOf(1)->stockOrder()->status, 2001);
  EXPECT_EQ(rowOf(1)->status()->text(), "卖出中");
}

// A sale alert open on the holdings never outlives its order: when the holdings read
// again no longer offer the order for sale, the alert closes and says why; while they
// still do, it stays. Nothing is sent either way until "确定".
TEST_F(TradeScreensTest, AnOpenSaleAlertClosesInWordsWhenItsOrderIsGone) {
  auto order = [](int64_t id, bool sellable) {
    return json{{"orderId", id}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", "泰山信息"},
                {"status", sellable ? 2000 : 2001}, {"statusName", sellable ? "持仓中" : "卖出中"},
                {"sellable", sellable}, {"quantityOfHold", 100}};
  };
  struct Case {
    const char* name;
    json holdingsAfter;
    const char* said;  // nullptr: the alert stays
  };
  const Case cases[] = {
      {"sold elsewhere, gone from the holdings", json::array({order(2, true)}), kJQOrderGoneText},
      {"still listed, no longer sellable", json::array({order(1, false), order(2, true)}), kJQOrderNotSellableText},
      {"still offered for sale", json::array({order(2, true), order(1, true)}), nullptr},
  };
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::ok());
  polled(10.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stack->popToRoot(false);
    if (kit::Toast::shown()) kit::Toast::shown()->hide();
    transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {order(1, true), order(2, true)}}}));
    auto trade = std::make_shared<JQTradeViewController>();
    JQTradeWireframe().configureDependenciesForViewController(trade);
    stack->push(trade, false);
    runtime.advance(std::chrono::seconds(1));
    auto row = std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}));
    ASSERT_TRUE(row);
    trade->sellStockOrderFromCell(*row);
    auto alert = kit::Alert::shown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "是否卖出泰山信息");
    transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", c.holdingsAfter}}));
    runtime.advance(std::chrono::seconds(3));  // the holdings' next reload
    if (!c.said) {
      EXPECT_TRUE(alert->isShowing());
      alert->press("取消");
    } else {
      EXPECT_FALSE(alert->isShowing()) << "the alert went with its order";
      ASSERT_TRUE(kit::Toast::shown());
      EXPECT_EQ(kit::Toast::shown()->text(), c.said);
    }
    EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 0u);
    stack->popToRoot(false);
    runtime.advance(std::chrono::seconds(1));
  }
}

// A sale made from the order's detail, opened from the holdings: back on the list the
// order shows selling at once, with no "卖出", and a sale of it asked there anyway (an
// alert opened before) is refused in words; nothing is sold twice.
TEST_F(TradeScreensTest, ASaleFromTheDetailLeavesNoSaleOfItOnTheHoldings) {
  auto [trade, row] = openHoldingsOfOneOrder("泰山信息", ScriptedTransport::ok());
  ASSERT_TRUE(row);
  const std::shared_ptr<JQStockOrder> shown = row->stockOrder();

  trade->didSelectRow(*trade->tableView(), {0, 0});
  runtime.advance(std::chrono::seconds(1));
  auto detail = trade->eventHandler()->orderDetailWireframe()->orderDetailController();
  ASSERT_TRUE(detail);
  detail->clickSellOperate();
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  ASSERT_EQ(stack->topScreen(), trade) << "sold: the detail closes";
  ASSERT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);

  // The holdings have not been read again yet: the row shows the sale all the same.
  row = std::dynamic_pointer_cast<JQTradingCell>(trade->cellForRow(*trade->tableView(), {0, 0}));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->sellBtn()->isHidden()) << "no 卖出 of a sold order";
  EXPECT_FALSE(row->sellingIndicator()->isHidden());
  // A confirmation of the order the list showed before is refused in words.
  trade->eventHandler()->sellStockOrder(shown);
  runtime.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), kJQSellingAlreadyText);
  EXPECT_EQ(transport->count("PUT", "/mainOrder/1/sell"), 1u);
}

// The service refuses a sale in its own words (a repeat it will not take among them):
// the module's failure toast shows them, and the next reload offers the row again.
TEST_F(TradeScreensTest, ARefusedSaleIsToldAndTheRowIsOfferedAgain) {
  const json held{{"orderId", 1}, {"stockMarket", 0}, {"stockCode", "600000"}, {"stockName", "甲"},
                  {"status", 2000}, {"sellable", true}, {"quantityOfHold", 100}};
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", {held}}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  transport->answer("PUT", "/mainOrder/1/sell", ScriptedTransport::failure("REPEATED_REQUEST", "重复提交，请5秒后再试"));
  polled(10.5);
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  auto row = std::dynamic_pointer_cast<JQTradingCell>(trade->tableView()->cellForRow({0, 0}));
  ASSERT_TRUE(row);
  trade->sellStockOrderFromCell(*row);
  kit::Alert::shown()->press("确定");
  runtime.advance(std::chrono::milliseconds(500));
  // The module's failure toast says the service's words (FacadeTest); the tab adds no
  // second toast of its own.
  EXPECT_FALSE(kit::Toast::shown() && kit::Toast::shown()->text() == "重复提交，请5秒后再试");
  EXPECT_FALSE(trade->eventHandler()->isSelling(1));
  runtime.advance(std::chrono::seconds(3));  // the next reload brings the order as the service has it
  row = std::dynamic_pointer_cast<JQTradingCell>(trade->tableView()->cellForRow({0, 0}));
  EXPECT_EQ(row->stockOrder()->status, 2000);
  EXPECT_FALSE(row->sellBtn()->isHidden());
  EXPECT_TRUE(row->sellBtn()->isEnabled());
}

// A first page that cannot be had: the tab and the account lists say why instead of a
// blank page or "nothing", and a pull loads again.
TEST_F(TradeScreensTest, AFailedFirstLoadIsShownAndAPullLoadsAgain) {
  const json settled{{"items", {{{"orderId", 9}, {"stockCode", "600000"}, {"stockName", "甲"}}}},
                     {"pager", {{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 1}, {"totalCount", 1}}}};
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::timedOut());
  auto settlement = std::make_shared<JQSettlementViewController>();
  JQSettlementWireframe().configureDependenciesForViewController(settlement);
  stack->push(settlement, false);
  runtime.advance(std::chrono::seconds(1));
  // The list and the empty view stay as they were (the module's toast says why).
  ASSERT_EQ(settlement->tableView()->numberOfRows(0), 0);
  EXPECT_TRUE(settlement->emptyView()->isHidden());
  EXPECT_FALSE(settlement->tableView()->refreshHeader()->isRefreshing());
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok(settled));
  settlement->tableView()->refreshHeader()->beginRefreshing();
  runtime.advance(std::chrono::seconds(1));
  EXPECT_EQ(settlement->tableView()->numberOfRows(0), 1);
  EXPECT_TRUE(settlement->emptyView()->isHidden());
}

TEST_F(TradeScreensTest, BeyondTwentyFourHoldingsTheFirstRowsStayPolled) {
  json items = json::array();
  for (int i = 0; i < 30; ++i) {
    items.push_back({{"orderId", i + 1}, {"stockMarket", 0}, {"stockCode", std::to_string(600100 + i)},
                     {"stockName", "股" + std::to_string(i)}, {"status", 2000}});
  }
  transport->answer("GET", "/stockOrderList/holding", ScriptedTransport::ok({{"items", items}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  std::vector<JQStock> polled = JQStockMarketCenter::shareInstance().stocks();
  ASSERT_EQ(polled.size(), JQStockMarketCenter::kMaxStocks);
  auto isPolled = [&](const std::string& code) {
    return std::any_of(polled.begin(), polled.end(), [&](const JQStock& s) { return s.stockCode == code; });
  };
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(isPolled(std::to_string(600100 + i))) << "row " << i << " is on screen";
  EXPECT_FALSE(isPolled("600129")) << "the last row is not";
}

// The tab shell as the empty views' links reach it.
struct TsTabShell final : JQMainViewControllerDelegate {
  std::vector<std::string> shown;
  bool showSelectStockControllerFrom(JQMainViewController&) override { return shown.push_back("选股"), true; }
  bool showInformationControllerFrom(JQMainViewController&) override { return shown.push_back("资讯"), true; }
};

template <class Screen, class Wireframe>
std::shared_ptr<JQMainViewController> tsMakeTab() {
  auto screen = std::make_shared<Screen>();
  Wireframe().configureDependenciesForViewController(screen);
  return screen;
}

// A tab's list and the note it shows while empty.
template <class Screen, auto emptyNote>
std::pair<std::shared_ptr<kit::TableView>, std::shared_ptr<kit::View>> tsTabParts(JQMainViewController& screen) {
  auto& tab = dynamic_cast<Screen&>(screen);
  return {tab.tableView(), (tab.*emptyNote)()};
}

TEST_F(TradeScreensTest, AnEmptyTabIsPulledThroughItsNoteAndDropsItWhenRowsCome) {
  struct Tab {
    const char* name;
    const char* path;
    json rows;  // the answer after the pull
    bool links;
    std::function<std::shared_ptr<JQMainViewController>()> make;
    std::function<std::pair<std::shared_ptr<kit::TableView>, std::shared_ptr<kit::View>>(JQMainViewController&)> parts;
  };
  const json pager{{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 1}, {"totalCount", 1}};
  const json order{{"orderId", 7},     {"stockMarket", 0},     {"stockCode", "600000"},  {"stockName", "浦发银行"},
                   {"status", 2000},   {"statusName", "已结算"}, {"partnerProfit", 12.5}, {"amountLabel", "2万"}};
  const json trade{{"id", 1},           {"stockMarket", 0},         {"stockCode", "600000"}, {"stockName", "浦发银行"},
                   {"nickName", "股海"}, {"tradeType", "B"},         {"amountLabel", "2万"},  {"tradeTime", "10:01"}};
  const Tab tabs[] = {
      {"结算记录", "/stockOrderList/settlement", {{"items", {order}}, {"pager", pager}}, true,
       tsMakeTab<JQSettlementViewController, JQSettlementWireframe>,
       tsTabParts<JQSettlementViewController, &JQSettlementViewController::emptyView>},
      {"当前交易", "/stockOrderList/holding", {{"items", {order}}}, true,
       tsMakeTab<JQTradeViewController, JQTradeWireframe>,
       tsTabParts<JQTradeViewController, &JQTradeViewController::emptyResultView>},
      {"资讯动态", "/stock/trade/info", {{"items", {trade}}, {"pager", pager}}, false,
       tsMakeTab<JQInformationViewController, JQInformationWireframe>,
       tsTabParts<JQInformationViewController, &JQInformationViewController::emptyView>},
  };
  kit::Driver driver;
  for (const Tab& tab : tabs) {
    SCOPED_TRACE(tab.name);
    const json none{{"items", json::array()},
                    {"pager", {{"pageIndex", 1}, {"pageSize", 15}, {"totalPage", 0}, {"totalCount", 0}}}};
    transport->answer("GET", tab.path, ScriptedTransport::ok(none));
    if (std::string(tab.path) != "/stockOrderList/settlement")
      transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok(none));
    auto shell = std::make_shared<TsTabShell>();
    auto screen = tab.make();
    screen->setDelegate(shell);
    ui.window()->setRootScreen(kit::NavigationStack::make(screen));
    runtime.advance(std::chrono::seconds(1));
    auto [table, empty] = tab.parts(*screen);
    ASSERT_TRUE(table && empty);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->alpha(), 1);
    EXPECT_EQ(table->numberOfRows(0), 0);

    // A settled order meanwhile: the person pulls the list down through the note.
    transport->answer("GET", tab.path, ScriptedTransport::ok(tab.rows));
    const size_t asked = transport->count("GET", tab.path);
    kit::ActionResult pulled = driver.scroll(*table, {0, -(kit::RefreshHeader::kHeight + 16)});
    EXPECT_TRUE(pulled) << pulled.reason;
    runtime.advance(std::chrono::seconds(1));
    EXPECT_GT(transport->count("GET", tab.path), asked);
    EXPECT_EQ(table->numberOfRows(0), 1);
    EXPECT_TRUE(empty->isHidden()) << "the note has faded out";

    // Its links lead to the other tabs.
    if (tab.links) {
      transport->answer("GET", tab.path, ScriptedTransport::ok(none));
      screen->viewSelectStock();
      screen->viewInformation();
      EXPECT_EQ(shell->shown, (std::vector<std::string>{"选股", "资讯"}));
      empty->setHidden(false);
      empty->setAlpha(1);
      driver.layout();
      EXPECT_TRUE(driver.tapText("去选股"));
      EXPECT_EQ(shell->shown.back(), "选股");
    }
  }
}

TEST_F(TradeScreensTest, AHoldingWithoutAPriceIsNotSoldAndOneWithAPriceSellsAtIt) {
  transport->answer("GET", "/stockOrderList/holding",
                    ScriptedTransport::ok({{"items",
                                            {{{"orderId", 5}, {"stockMarket", 0}, {"stockCode", "600000"},
                                              {"stockName", "浦发银行"}, {"status", 2000}, {"sellable", true},
                                              {"quantityOfHold", 100}}}}}));
  transport->answer("GET", "/stockOrderList/settlement", ScriptedTransport::ok({{"pager", {{"totalCount", 0}}}}));
  transport->answer("PUT", "/mainOrder/5/sell", ScriptedTransport::ok());
  auto trade = std::make_shared<JQTradeViewController>();
  JQTradeWireframe().configureDependenciesForViewController(trade);
  stack->push(trade, false);
  runtime.advance(std::chrono::seconds(1));
  auto sell = [&] {
    auto row = std::dynamic_pointer_cast<JQTradingCell>(trade->tableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    trade->sellStockOrderFromCell(*row);
    ASSERT_TRUE(kit::Alert::shown());
    kit::Alert::shown()->press("确定");
    runtime.advance(std::chrono::milliseconds(100));
  };
  sell();
  EXPECT_EQ(transport->count("PUT", "/mainOrder/5/sell"), 0u) << "never at price 0";
  ASSERT_TRUE(kit::Toast::shown());
  EXPECT_EQ(kit::Toast::shown()->text(), "暂无最新价格，无法卖出");
  EXPECT_EQ(trade->eventHandler()->stockOrders().at(0)->status, 2000) << "not marked as selling";

  polled(10.5);
  runtime.advance(std::chrono::seconds(2));
  sell();
  ASSERT_EQ(transport->count("PUT", "/mainOrder/5/sell"), 1u);
  EXPECT_EQ(transport->requests("PUT", "/mainOrder/5/sell")[0].data["priceOfIntent"], 10.5);
}

// The option buttons: grey captions framed in light grey, the chosen one red with its
// red frame and the corner mark as its background; one chosen per row.
TEST_F(TradeScreensTest, TheOptionButtonsShowWhichIsChosen) {
  polled(12.34);
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  std::vector<std::shared_ptr<kit::Button>> buttons;
  std::function<void(const kit::View&)> find = [&](const kit::View& view) {
    for (const auto& child : view.subviews()) {
      if (auto button = std::dynamic_pointer_cast<kit::Button>(child); button && button->bounds().height() == 30)
        buttons.push_back(button);
      find(*child);
    }
  };
  for (const auto& cell : screen->tableView()->visibleCells()) find(*cell);
  ASSERT_GE(buttons.size(), 4u);
  int chosen = 0;
  for (const auto& button : buttons) {
    SCOPED_TRACE(button->currentTitle());
    const bool selected = button->isSelected();
    EXPECT_EQ(button->currentTitleColor(), selected ? kit::Color::rgb(196, 29, 41) : kit::Color::white(0.2));
    EXPECT_EQ(button->titleLabel()->font().size, 14);
    EXPECT_EQ(button->borderWidth(), 1);
    EXPECT_TRUE(button->backgroundImage(kit::ControlState::Normal).empty());
    EXPECT_EQ(button->backgroundImage(kit::ControlState::Selected).name, "sanjiao");
    EXPECT_EQ(button->borderColor(), selected ? kit::Color::rgb(196, 29, 41) : kit::Color::white(0.875));
    chosen += selected;
  }
  EXPECT_EQ(chosen, 3);

  // Each button carries its catalogue entry; a tap on another period reports that
  // entry through the cell's delegate, and the screen chooses it.
  const JQWfdScheme* other = nullptr;
  std::shared_ptr<JQWfdSchemeButton> tapped;
  for (const auto& button : buttons) {
    auto option = std::dynamic_pointer_cast<JQWfdSchemeButton>(button);
    ASSERT_TRUE(option);
    if (auto* scheme = std::get_if<const JQWfdScheme*>(&option->payload()); scheme && !option->isSelected())
      other = *scheme, tapped = option;
  }
  ASSERT_TRUE(tapped);
  tapped->onTap(*tapped);
  EXPECT_EQ(screen->eventHandler()->vo().selectedScheme(), other);
}

// The buy guide lies over the whole navigation view the first time a member sees the
// selector; only the clear button over its mark closes it, and it does not come back.
TEST_F(TradeScreensTest, TheBuyGuideShowsOncePerMemberAndOnlyItsMarkClosesIt) {
  runtime.defaults().setBool(JQWfdSelectorPresenter::guideKey(1001), false);
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  auto presenter = screen->eventHandler();
  auto guide = presenter->imgV();
  ASSERT_TRUE(guide);
  EXPECT_TRUE(runtime.defaults().boolean(JQWfdSelectorPresenter::guideKey(1001)));
  EXPECT_EQ(guide->superview().get(), stack->view().get());
  EXPECT_EQ(guide->frame(), stack->view()->bounds());
  EXPECT_EQ(ui.window()->tap(kit::Point{20, 300}), guide) << "a touch beside the mark stays on the guide";
  ASSERT_EQ(guide->subviews().size(), 1u);
  auto close = std::dynamic_pointer_cast<kit::Button>(guide->subviews()[0]);
  ASSERT_TRUE(close);
  EXPECT_TRUE(close->title().empty()) << "a clear area over the picture's mark";
  ASSERT_TRUE(ui.window()->tap(*close));
  EXPECT_FALSE(guide->superview());
  EXPECT_FALSE(presenter->imgV());
  presenter->addGuideInViewIfNeeded(*stack->view());
  EXPECT_FALSE(presenter->imgV()) << "shown once";
}

TEST_F(TradeScreensTest, TheSelectorHelpButtonShowsItsWholeMark) {
  polled(12.34);
  auto screen = openSelector();
  ASSERT_TRUE(screen);
  kit::Driver driver;
  driver.layout();
  auto& help = *screen->helpButton();
  help.layoutIfNeeded();
  // The mark alone, whole inside the 44-point button and not squeezed by words beside it.
  const kit::Rect mark = help.imageView()->frame();
  EXPECT_GE(mark.minX(), 0);
  EXPECT_LE(mark.maxX(), help.bounds().width());
  EXPECT_GE(mark.width(), 15);
  EXPECT_TRUE(help.currentTitle().empty());
}

TEST_F(TradeScreensTest, TheAgreementKeepsTheRulesRowClearOfItsConfirmButton) {
  auto agreement = JQProtocolExplainWireframe().presentInViewController(*stack->topScreen(), true, "协议签署和说明");
  ASSERT_TRUE(agreement);
  // The module is wired: the screen owns its presenter, which sees it and owns the
  // interactor reporting back to it.
  ASSERT_TRUE(agreement->eventHandler());
  EXPECT_EQ(agreement->eventHandler()->viewInterface().get(),
            static_cast<JQProtocolExplainViewInterface*>(agreement.get()));
  auto interactor = std::dynamic_pointer_cast<JQProtocolExplainInteractor>(agreement->eventHandler()->interactor());
  ASSERT_TRUE(interactor);
  EXPECT_EQ(interactor->output().get(),
            static_cast<JQProtocolExplainInteractorOutput*>(agreement->eventHandler().get()));
  runtime.advance(std::chrono::seconds(1));
  kit::Driver driver;
  driver.layout();
  auto rules = agreement->tableView()->cellForRow({1, 3});
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->textLabel()->text(), "交易规则说明");
  const kit::Rect row = rules->convertTo(rules->bounds(), nullptr);
  const kit::Rect button = agreement->confirmButton()->convertTo(agreement->confirmButton()->bounds(), nullptr);
  EXPECT_GE(button.minY(), row.maxY()) << "the button lies below the row, not over it";
  // The rules row takes its tap; the button its own.
  EXPECT_TRUE(ui.window()->hitTest({row.midX(), row.midY()})->isDescendantOf(*rules));
  EXPECT_TRUE(ui.window()->hitTest({button.midX(), button.midY()})->isDescendantOf(*agreement->confirmButton()));
  // Only the two agreements open: the sharing texts and the hint rows are read as text.
  for (int row = 0; row < 4; ++row) EXPECT_EQ(agreement->tableView()->selectsRow({1, row}), row >= 2) << row;
  EXPECT_FALSE(agreement->tableView()->selectsRow({0, 0}));
  EXPECT_EQ(agreement->button()->frame().width(), 55);
  EXPECT_EQ(agreement->button()->frame().height(), 44);
  // The first 20 characters of each explanation in bold, the rest in the label's font.
  const std::pair<const kit::Label*, const char*> bold[] = {
      {agreement->profitLabel().get(), "盈利分配：凡有盈利，参买人获取其中8成，"},
      {agreement->deficitLabel().get(), "亏损承担：首先由参买人交付的保证金承担，"}};
  for (const auto& [label, head] : bold) {
    ASSERT_TRUE(label->attributedText());
    const auto& runs = label->attributedText()->runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, head);
    EXPECT_EQ(runs[0].font, kit::Font::named("HelveticaNeue-Bold", 16));
    EXPECT_FALSE(runs[1].font);
  }
}

}  // namespace
}  // namespace stock
