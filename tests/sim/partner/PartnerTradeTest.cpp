// The partner simulator's scheme trading end to end over loopback: the catalogue, the
// buy's checks and what it takes from the balance, fills on the next price tick, the
// sale and its settlement, the end of the holding period, the order lists and detail,
// objections, and the test injections.
#include "sim/partner/PartnerFields.h"
#include "sim/partner/PartnerSimulator.h"

#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using partnertest::json;
using partnertest::Reply;

// The tests' clock starts here, inside trading hours, and each test moves it by hand. Other times
// are written as offsets from it, so 10:00 plus 5400 seconds is 11:30.
constexpr int64_t kTradeThursday10am = 1768442400;  // 2026-01-15 10:00 in China
constexpr int64_t kTradeDay = 24 * 3600;
// The member that trades in these tests. This id plus one serves as the stranger who must not see
// the first member's orders or objections.
constexpr int kTradeMember = 880100;

// Each test gets a simulator of its own on a hand-moved clock, a client signing with the same
// salt, a session token and one stock to trade. Simulated time stands still between changes to
// `clock`, so two requests in a row see the same second. The clock lambda reads a member of this
// fixture, so `clock` must outlive the simulator: it is declared first and therefore destroyed
// after it.
class PartnerTradeTest : public ::testing::Test {
protected:
  void SetUp() override {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 200;
    options.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(clock.load())); };
    simulator = std::make_unique<sim::PartnerSimulator>(options);
    // The port is asked for only after a successful start. A fatal failure here ends SetUp, and
    // GoogleTest then skips the test body, which would otherwise use a null client.
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    client = std::make_unique<partnertest::Client>(simulator->port(), options.salt);
    token = login(kTradeMember);
    // The stock list is read without a session. Any listed stock with a price would do; the tests
    // take its market, code and name from this object rather than fixing them.
    stock = ok("/stocks")["items"][5];
  }

  // Trades a member token for a session token. A test that jumps a day or more must call this
  // again and replace `token`, because the session ends in between. On refusal it records a
  // failure and returns an empty string, which the client then sends as no token at all.
  std::string login(int memberId) {
    Reply reply = client->send("POST", "/refresh/session",
                               json{{"memberId", memberId}, {"token", partnertest::memberToken(memberId)}, {"channel", "sdk_vx"}});
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    return reply.succeeded() ? reply.response().at("token").get<std::string>() : "";
  }
  // Sends a GET that is expected to succeed. The check is not fatal: after a failure the caller
  // receives an empty object, and looking up a key in it yields null instead of stopping at this
  // point.
  json ok(const std::string& path, const std::optional<json>& data = std::nullopt, const std::string& who = "") {
    Reply reply = client->send("GET", path, data, who);
    EXPECT_TRUE(reply.succeeded()) << path << " " << reply.body.dump();
    return reply.succeeded() ? reply.response() : json::object();
  }
  // Answers the latest price in yuan, or 0.0 when the simulator returns no item for the stock,
  // which is how a removed price shows up in the injection test.
  double price() {
    json items = ok("/stock/latest/price",
                    json{{"items", {{{"stockMarket", stock["stockMarket"]}, {"stockCode", stock["stockCode"]}}}}})["items"];
    return items.empty() ? 0.0 : items[0]["price"].get<double>();
  }
  // The buy as the selector sends it: whole lots the amount buys at the latest price.
  json buyData(int schemeId, int amount) {
    const double latest = price();
    // The cast drops the part lot. At 12.34 yuan, 20000 buys 16.2 lots, so the quantity is 1600
    // and costs 19744. The price must not be zero, since the quotient would then not fit an int;
    // data needed after a price is removed has to be built before.
    const int quantity = static_cast<int>(amount / latest / 100) * 100;
    return json{{"wfdSchemeId", schemeId},       {"stockMarket", stock["stockMarket"]},
                {"stockCode", stock["stockCode"]}, {"stockName", stock["stockName"]},
                {"priceOfIntent", latest},       {"quantityOfIntent", quantity}};
  }
  // Reads one page of an order list for the fixture's member. A page size of 0 asks for the total
  // count alone and brings no items.
  json list(const char* which, int index = 1, int size = 15) {
    return ok(std::string("/stockOrderList/") + which, json{{"pageIndex", index}, {"pageSize", size}}, token);
  }
  std::string balance() { return ok("/user/profile", std::nullopt, token)["user"]["availableBalance"]; }
  // Three seconds is enough for the simulator to reach its next price and fill a waiting buy or
  // sale, unless the stock has no price.
  void tick() { clock += 3; }

  // Atomic, so the simulator may read the time from another thread while a test changes it.
  std::atomic<int64_t> clock{kTradeThursday10am};
  std::unique_ptr<sim::PartnerSimulator> simulator;
  std::unique_ptr<partnertest::Client> client;
  std::string token;
  json stock;
};

TEST_F(PartnerTradeTest, CatalogueHasTwoPeriodsOfFourAmountsOfThreeDeposits) {
  const json items = ok("/wfdSchemes")["items"];  // no token needed
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["holdingDaysLabel"], "2天");
  EXPECT_EQ(items[1]["holdingDaysLabel"], "5天");
  const char* labels[] = {"1万", "2万", "5万", "10万"};
  const double fees[] = {7.75, 15.50, 38.75, 77.50};
  // Ids run on without gaps through periods, amounts and deposits: id = 12p + 3a + m + 1. The
  // other tests rely on this: 1 is 1万 at 10% for two days, 5 is 2万 at 15%, 12 is 10万 at 20%, and
  // 24 is the last.
  int id = 1;
  for (int p = 0; p < 2; ++p) {
    ASSERT_EQ(items[p]["amounts"].size(), 4u);
    for (int a = 0; a < 4; ++a) {
      const json& amount = items[p]["amounts"][a];
      EXPECT_EQ(amount["amountLabel"], labels[a]);
      ASSERT_EQ(amount["margins"].size(), 3u);
      for (int m = 0; m < 3; ++m) {
        const json& margin = amount["margins"][m];
        EXPECT_EQ(margin["wfdSchemeId"], id++);
        // The deposit is 10, 15 or 20 percent of the amount. For 2万 at 15% that is 20000 * 15 /
        // 100 = 3000, the figure the buying tests expect to see frozen.
        EXPECT_EQ(margin["margin"], amount["amount"].get<int>() * (10 + 5 * m) / 100);
        EXPECT_DOUBLE_EQ(margin["fee"].get<double>(), fees[a]);
        // A larger deposit allows a deeper loss: 0.08, 0.12 and 0.16. The comparison tolerates
        // rounding in the last bits, as the sum here need not equal the parsed number exactly.
        EXPECT_DOUBLE_EQ(margin["stopLossPer"].get<double>(), 0.08 + 0.04 * m);
        EXPECT_EQ(margin["extensionDays"], p == 0 ? 2 : 0);
      }
    }
  }
}

TEST_F(PartnerTradeTest, BuyChecksRefuseWithoutTakingMoney) {
  struct Case {
    const char* name;
    // Changes a buy that would otherwise pass in one respect, so that the code returned can be put
    // down to that respect.
    std::function<void(json&)> spoil;
    const char* code;
  };
  // The first scheme id past the catalogue is 25. Quantities from `buyData` are already the most
  // whole lots the amount allows, so 200 more shares must exceed it, while 50 fewer leave a broken
  // lot. Lowering the price also lowers the total, so the deviation is not hidden by the amount
  // check.
  const Case cases[] = {
      {"unknown scheme", [](json& d) { d["wfdSchemeId"] = 25; }, "SCHEME_NOT_FOUND"},
      {"odd lot", [](json& d) { d["quantityOfIntent"] = d["quantityOfIntent"].get<int>() - 50; }, "PARAM_ERROR"},
      {"beyond the amount", [](json& d) { d["quantityOfIntent"] = d["quantityOfIntent"].get<int>() + 200; },
       "AMOUNT_EXCEEDED"},
      {"price 2% off", [](json& d) { d["priceOfIntent"] = d["priceOfIntent"].get<double>() * 0.98; }, "PRICE_DEVIATES"},
      {"an index", [](json& d) { d["stockMarket"] = 0, d["stockCode"] = "000001"; }, "STOCK_NOT_FOUND"},
      {"deposit above the balance", [](json& d) { d["wfdSchemeId"] = 12; }, "BALANCE_NOT_ENOUGH"},  // 10万 at 20%
  };
  for (const Case& c : cases) {
    // The deposit case needs a quantity that suits 10万, so that the buy is consistent with scheme
    // 12 and fails only because its deposit of 20000 is more than the balance of 10000.
    json data = buyData(c.name == std::string("deposit above the balance") ? 12 : 5,
                        c.name == std::string("deposit above the balance") ? 100000 : 20000);
    c.spoil(data);
    EXPECT_EQ(client->send("POST", "/stock/buy", data, token).code(), c.code) << c.name;
  }
  // The clock moves only after the loop, since outside trading hours the earlier cases could be
  // refused for the time instead of their own fault.
  clock = kTradeThursday10am + 5400;  // 11:30, the midday break
  EXPECT_EQ(client->send("POST", "/stock/buy", buyData(5, 20000), token).code(), "NOT_TRADING_TIME");
  EXPECT_EQ(balance(), "10000.00");
  EXPECT_EQ(list("holding")["pager"]["totalCount"], 0);
}

TEST_F(PartnerTradeTest, BuyFillsSellsAndSettlesPayingDepositAndShareBackOnce) {
  Reply bought = client->send("POST", "/stock/buy", buyData(5, 20000), token);  // 2万, 15%: 3000 + 15.50
  ASSERT_TRUE(bought.succeeded()) << bought.body.dump();
  const int64_t orderId = bought.response()["orderId"];
  EXPECT_EQ(bought.response()["statusName"], "买入中");
  json user = ok("/user/profile", std::nullopt, token)["user"];
  EXPECT_EQ(user["availableBalance"], "6984.50");
  EXPECT_EQ(user["freezeBalance"], "3000.00");
  EXPECT_EQ(user["stockIncome"], "0.00");  // nothing is held until the buy fills
  // The pair is available and frozen money in fen. 10000.00 less the deposit of 3000 and the fee
  // of 15.50 leaves 698450 fen, and only the deposit is frozen.
  EXPECT_EQ(simulator->balancesOf(kTradeMember), (std::pair<int64_t, int64_t>{698450, 300000}));

  json held = list("holding", 1, 1000000)["items"][0];  // the holdings tab's one page
  EXPECT_EQ(held["status"], 1000);
  EXPECT_EQ(held["sellable"], false);
  tick();
  held = list("holding")["items"][0];
  EXPECT_EQ(held["status"], 2000);
  EXPECT_EQ(held["statusName"], "持仓中");
  EXPECT_EQ(held["sellable"], true);
  EXPECT_EQ(held["amountLabel"], "2万");
  EXPECT_EQ(held["marginLabel"], "3000");
  for (const char* key : {"orderId", "stockMarket", "stockCode", "stockName", "quantityOfBuy", "priceOfBuy", "assetsOfBuy",
                          "quantityOfHold", "quantityOfGive", "statusOfGive", "quantityOfSell", "priceOfSell",
                          "amountOfSell", "amountOfDividends", "statusOfDividends", "terminationTime",
                          "terminationDate", "sellable", "status", "statusName", "profit", "holdingDays",
                          "holdingDaysLabel", "margin", "marginLabel", "amount", "amountLabel", "modifyTime",
                          "partnerProfit", "investorProfit", "prompt", "settlementTime"}) {
    EXPECT_TRUE(held.contains(key)) << key;
  }
  const int quantity = held["quantityOfHold"];
  // Money is compared in whole fen. Rounding matters because a price times 100 may land just under
  // the integer, and a plain cast would then lose a fen.
  const int64_t buyFen = std::llround(held["priceOfBuy"].get<double>() * 100);
  // The profile's stock income is the holding's live profit at the latest price, as the
  // held row shows it, and moves with the price.
  for (int step = 0; step < 3; ++step) {
    // The price and the profile are read in the same simulated second, so both rest on one price.
    // The clock moves on only after the comparison.
    const int64_t latestFen = std::llround(price() * 100);
    EXPECT_EQ(ok("/user/profile", std::nullopt, token)["user"]["stockIncome"],
              sim::partner::fenText((latestFen - buyFen) * quantity));
    clock += 1;
  }

  // Another member sees none of it.
  const std::string other = login(kTradeMember + 1);
  const std::string sellPath = "/mainOrder/" + std::to_string(orderId) + "/sell";
  EXPECT_EQ(client->send("PUT", sellPath, json{{"quantityOfIntent", quantity}, {"priceOfIntent", price()}}, other).code(),
            "ORDER_NOT_FOUND");
  EXPECT_EQ(ok("/stockOrderList/holding", json{{"pageIndex", 1}, {"pageSize", 15}}, other)["pager"]["totalCount"], 0);

  tick();
  Reply sold = client->send("PUT", sellPath, json{{"quantityOfIntent", quantity}, {"priceOfIntent", price()}}, token);
  ASSERT_TRUE(sold.succeeded()) << sold.body.dump();
  EXPECT_EQ(sold.response()["statusName"], "卖出中");
  // The same sale again at once is refused as a repeat; another one as not sellable.
  EXPECT_EQ(client->send("PUT", sellPath, json{{"quantityOfIntent", quantity}, {"priceOfIntent", price()}}, token).code(),
            "REPEATED_REQUEST");
  // One fen more makes this a different request, so it gets past the check for repeats and reaches
  // the one on the order's state.
  EXPECT_EQ(
      client->send("PUT", sellPath, json{{"quantityOfIntent", quantity}, {"priceOfIntent", price() + 0.01}}, token).code(),
      "ORDER_NOT_SELLABLE");
  // The sale has been accepted but not filled, so the order is not yet among the settled ones. It
  // changes lists on the tick below.
  EXPECT_EQ(list("settlement", 1, 0)["pager"]["totalCount"], 0);
  tick();
  EXPECT_EQ(list("holding")["pager"]["totalCount"], 0);
  json counted = list("settlement", 1, 0);
  EXPECT_EQ(counted["pager"]["totalCount"], 1);
  EXPECT_TRUE(counted["items"].empty());
  json settled = list("settlement")["items"][0];
  EXPECT_EQ(settled["status"], 3000);
  EXPECT_EQ(settled["statusName"], "已结算");
  EXPECT_FALSE(settled["settlementTime"].get<std::string>().empty());

  const int64_t sellFen = std::llround(settled["priceOfSell"].get<double>() * 100);
  const int64_t profit = (sellFen - buyFen) * quantity;
  // The member keeps four fifths of a profit but bears a loss alone, down to the deposit. A profit
  // of 16000 fen gives 12800; a loss of 400000 fen is cut to 300000, which uses up the whole
  // deposit.
  const int64_t share = profit > 0 ? profit * 4 / 5 : std::max<int64_t>(profit, -300000);
  EXPECT_EQ(std::llround(settled["partnerProfit"].get<double>() * 100), share);
  // Deposit and share return to the available balance and nothing stays frozen, while the fee of
  // 15.50 is not given back. With a share of 12800 fen the balance is 1011250.
  EXPECT_EQ(simulator->balancesOf(kTradeMember), (std::pair<int64_t, int64_t>{698450 + 300000 + share, 0}));
  EXPECT_EQ(ok("/user/profile", std::nullopt, token)["user"]["stockIncome"], "0.00");  // nothing held now
  // Ten more minutes give a second settlement of the same order the chance to show in the balance.
  clock += 600;
  EXPECT_EQ(simulator->balancesOf(kTradeMember).first, 698450 + 300000 + share) << "paid back once";
  // Both trades join the feed and the hot list.
  json feed = ok("/stock/trade/info", json{{"pageIndex", 1}, {"pageSize", 2}})["items"];
  // The feed puts the newest trade first, so the sale comes before the buy that opened the order.
  EXPECT_EQ(feed[0]["tradeType"], "S");
  EXPECT_EQ(feed[1]["tradeType"], "B");
  EXPECT_EQ(ok("/hot/stock/list", json{{"pageIndex", 1}, {"pageSize", 1}})["items"][0]["stockCode"], stock["stockCode"]);
}

TEST_F(PartnerTradeTest, PeriodEndSellsByItselfWithItsReason) {
  ASSERT_TRUE(client->send("POST", "/stock/buy", buyData(1, 10000), token).succeeded());  // 2天
  tick();
  json held = list("holding")["items"][0];
  EXPECT_EQ(held["terminationTime"], "2026-01-19 14:50");  // Friday, then Monday
  // Four calendar days bring Thursday 10:00 to Monday 10:00, and 4 hours 50 minutes more reach the
  // termination time exactly. The weekend does not count towards the holding period.
  clock = kTradeThursday10am + 4 * kTradeDay + 4 * 3600 + 50 * 60;  // Monday 14:50
  token = login(kTradeMember);  // the session ended meanwhile
  held = list("holding")["items"][0];
  // At the termination time the order is on sale but not yet settled: 2001 here, then 3000 after
  // the next tick fills the sale.
  EXPECT_EQ(held["status"], 2001);
  EXPECT_EQ(held["prompt"], "持仓到期，系统已自动卖出");
  tick();
  json detail = ok("/stockOrder/" + std::to_string(held["orderId"].get<int64_t>()) + "/detail", std::nullopt, token);
  EXPECT_EQ(detail["mainOrder"]["status"], 3000);
  EXPECT_EQ(detail["sellOrders"][0]["reasonOfSellLabel"], "持仓到期");
}

TEST_F(PartnerTradeTest, DetailHasFourPartsForTheOwnerOnly) {
  Reply bought = client->send("POST", "/stock/buy", buyData(5, 20000), token);
  ASSERT_TRUE(bought.succeeded());
  tick();
  const std::string path = "/stockOrder/" + std::to_string(bought.response()["orderId"].get<int64_t>()) + "/detail";
  json detail = ok(path, std::nullopt, token);
  EXPECT_EQ(detail["mainOrder"]["partnerRatio"], 0.8);
  EXPECT_EQ(detail["mainOrder"]["investorRatio"], 0.2);
  EXPECT_EQ(detail["mainOrder"]["stockCode"], stock["stockCode"]);
  EXPECT_EQ(detail["wfdSchema"]["margin"], 3000);
  EXPECT_EQ(detail["wfdSchema"]["stopLossPer"], 0.12);
  EXPECT_GT(detail["buyOrder"]["priceOfBuy"].get<double>(), 0);
  // The order time is that of the request. The fill came after the clock had moved three seconds,
  // and it does not change this value.
  EXPECT_EQ(detail["buyOrder"]["orderTime"], "2026-01-15 10:00:00");
  EXPECT_EQ(detail["sellOrders"], json::array());
  // A stranger gets the same answer as for an order that does not exist, so the reply does not
  // reveal that the id is in use.
  EXPECT_EQ(client->send("GET", path, std::nullopt, login(kTradeMember + 1)).code(), "ORDER_NOT_FOUND");
}

TEST_F(PartnerTradeTest, ObjectionOncePerTradeOnItsDayWithAReplyAMinuteLater) {
  Reply bought = client->send("POST", "/stock/buy", buyData(5, 20000), token);
  ASSERT_TRUE(bought.succeeded());
  tick();
  const std::string path = "/stockOrder/" + std::to_string(bought.response()["orderId"].get<int64_t>()) + "/detail";
  json detail = ok(path, std::nullopt, token);
  // `detail` is captured by reference, so once it is reassigned for the second order further down,
  // the same lambda builds an objection to that order.
  auto objection = [&](const std::string& content) {
    return json{{"tradeType", "B"},
                {"orderTime", detail["buyOrder"]["orderTime"].get<std::string>().substr(5)},
                {"objectionContent", content},
                {"mainOrderNo", detail["mainOrder"]["mainOrderNo"]},
                {"orderId", std::to_string(detail["buyOrder"]["buyOrderId"].get<int64_t>())},
                {"mainOrderId", std::to_string(detail["mainOrder"]["mainOrderId"].get<int64_t>())}};
  };
  std::string longest;
  // The character takes three bytes in UTF-8, so this text is 150 characters but 450 bytes. It is
  // accepted below and refused with one more letter, which shows that the limit counts characters.
  for (int i = 0; i < 150; ++i) longest += "异";
  EXPECT_EQ(client->send("POST", "/objection", objection(""), token).code(), "OBJECTION_CONTENT_INVALID");
  EXPECT_EQ(client->send("POST", "/objection", objection(longest + "x"), token).code(), "OBJECTION_CONTENT_INVALID");
  EXPECT_EQ(client->send("POST", "/objection", objection("x"), login(kTradeMember + 1)).code(), "ORDER_NOT_FOUND");
  json sale = objection("x");
  sale["tradeType"] = "S";
  EXPECT_EQ(client->send("POST", "/objection", sale, token).code(), "ORDER_NOT_FOUND") << "nothing sold yet";

  Reply raised = client->send("POST", "/objection", objection(longest), token);
  ASSERT_TRUE(raised.succeeded()) << raised.body.dump();
  const int objectionId = raised.response()["objectionId"];
  EXPECT_EQ(ok(path, std::nullopt, token)["buyOrder"]["objectionId"], objectionId);
  // The text differs from the first objection, so it is the trade that may be disputed once,
  // whatever the content.
  EXPECT_EQ(client->send("POST", "/objection", objection("again"), token).code(), "OBJECTION_EXISTS");

  const std::string objectionPath = "/objection/" + std::to_string(objectionId);
  json shown = ok(objectionPath, std::nullopt, token);
  EXPECT_EQ(shown["objectionContent"], longest);
  EXPECT_FALSE(shown.contains("replyContent"));
  clock += 60;
  shown = ok(objectionPath, std::nullopt, token);
  EXPECT_FALSE(shown["replyContent"].get<std::string>().empty());
  EXPECT_FALSE(shown["replyTime"].get<std::string>().empty());
  EXPECT_EQ(client->send("GET", objectionPath, std::nullopt, login(kTradeMember + 1)).code(), "OBJECTION_NOT_FOUND");

  // The next day, a trade of yesterday can no longer be disputed.
  Reply second = client->send("POST", "/stock/buy", buyData(1, 10000), token);
  ASSERT_TRUE(second.succeeded());
  clock += kTradeDay;
  token = login(kTradeMember);
  detail = ok("/stockOrder/" + std::to_string(second.response()["orderId"].get<int64_t>()) + "/detail", std::nullopt, token);
  EXPECT_EQ(client->send("POST", "/objection", objection("late"), token).code(), "OBJECTION_EXPIRED");
}

TEST_F(PartnerTradeTest, InjectionsRefuseFailAFillAndRemoveAPrice) {
  // The injection covers one buy. The same request at the same second succeeds right after it, so
  // a refused buy does not count as the first of a repeated pair either.
  simulator->refuseNextBuy("RISK_CONTROL", "风控拒绝");
  Reply refused = client->send("POST", "/stock/buy", buyData(1, 10000), token);
  EXPECT_EQ(refused.code(), "RISK_CONTROL");
  EXPECT_EQ(refused.body["message"], "风控拒绝");

  // A failed fill gives deposit and fee back and closes the order.
  ASSERT_TRUE(client->send("POST", "/stock/buy", buyData(1, 10000), token).succeeded());
  // Scheme 1 takes a deposit of 1000 and a fee of 7.75 out of 10000.
  EXPECT_EQ(balance(), "8992.25");
  simulator->failNextFill();
  tick();
  EXPECT_EQ(balance(), "10000.00");
  json failed = list("settlement")["items"][0];
  EXPECT_EQ(failed["status"], -1);
  EXPECT_EQ(failed["prompt"], "买入未成交，保证金和管理费已退回");

  // Without a price there is no buy and no fill; the price comes back and the order fills.
  const json data = buyData(1, 10000);
  ASSERT_TRUE(client->send("POST", "/stock/buy", data, token).succeeded());
  simulator->removePrice(stock["stockMarket"], stock["stockCode"]);
  EXPECT_EQ(price(), 0.0);
  json another = data;
  // One lot less keeps this from being refused as a repeat of the accepted buy, so the missing
  // price is what decides.
  another["quantityOfIntent"] = data["quantityOfIntent"].get<int>() - 100;
  EXPECT_EQ(client->send("POST", "/stock/buy", another, token).code(), "STOCK_SUSPENDED");
  tick();
  // The tick passes without a price, so the buy keeps waiting instead of failing. Once the price
  // is back it fills with no further move of the clock.
  EXPECT_EQ(list("holding")["items"][0]["status"], 1000);
  simulator->restorePrice(stock["stockMarket"], stock["stockCode"]);
  json held = list("holding")["items"][0];
  EXPECT_EQ(held["status"], 2000);

  simulator->refuseNextSale("SYSTEM_BUSY", "系统繁忙，请稍后再试");
  const std::string sellPath = "/mainOrder/" + std::to_string(held["orderId"].get<int64_t>()) + "/sell";
  const json sale{{"quantityOfIntent", held["quantityOfHold"]}, {"priceOfIntent", price()}};
  EXPECT_EQ(client->send("PUT", sellPath, sale, token).code(), "SYSTEM_BUSY");
  // The very same sale passes now: the injected refusal was used up and left the order sellable.
  ASSERT_TRUE(client->send("PUT", sellPath, sale, token).succeeded());
  simulator->failNextFill();
  tick();
  held = list("holding")["items"][0];
  EXPECT_EQ(held["status"], 2000) << "a failed sale leaves the order held";
  EXPECT_EQ(held["sellable"], true);
}

}  // namespace
