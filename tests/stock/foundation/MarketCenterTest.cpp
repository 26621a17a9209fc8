/*
 * Drives the market centre on virtual time against a scripted transport that plays the price and
 * trading-day services. A test adds stocks, moves the China-time clock, and then either polls
 * directly with updateStocksPrice or lets the loop begun by start do it; the recorded requests and
 * the announced prices show what happened. Answers to a direct poll are delivered through the
 * runtime's queues, so tests call runtime.drain before they look at stored prices.
 */
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQStockMarketCenter.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace stock {
namespace {

using namespace std::chrono_literals;
using testing::RecordedRequest;
using testing::ScriptedTransport;
using testing::StockTest;

// Latest prices for whatever was asked, rising a fen with every answer.
struct PriceServer {
  // Counts answers across the whole test, so a price tells which answer it came from: the third
  // gives 10.0 + 3 * 0.01 = 10.03. Atomic, so that the count holds when answers are made on
  // another thread.
  std::atomic<int> answers{0};
  std::optional<kit::HttpResponse> operator()(const RecordedRequest& request) {
    int n = ++answers;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : request.data["items"])
      items.push_back({{"stockMarket", item["stockMarket"]},
                       {"stockCode", item["stockCode"]},
                       {"price", 10.0 + n * 0.01},
                       {"initPrice", 10.0},
                       {"offerPx", 10.02},
                       {"openPx", 9.98}});
    return ScriptedTransport::ok({{"items", items}});
  }
};

class MarketCenter : public StockTest {
protected:
  void SetUp() override {
    JQApi::start();
    // The lambda refers to the one PriceServer instead of copying it: the atomic member makes it
    // uncopyable, and a handler put back later in a test goes on with the same count.
    transport->on("GET", "/stock/latest/price", [this](const RecordedRequest& r) { return prices(r); });
    transport->answer("GET", "/trading/day", ScriptedTransport::ok({{"tradingDay", true}}));
  }
  // Looked up at each use, because the poll-selection test replaces the context and must not hold
  // on to the old centre.
  JQStockMarketCenter& centre() { return JQStockMarketCenter::shareInstance(); }
  size_t polls() const { return transport->count("GET", "/stock/latest/price"); }
  // The codes the last poll asked for, in order.
  std::vector<std::string> lastPolledCodes() const {
    std::vector<std::string> codes;
    auto all = transport->requests("GET", "/stock/latest/price");
    if (!all.empty())
      for (const auto& item : all.back().data["items"]) codes.push_back(item["stockCode"]);
    return codes;
  }

  PriceServer prices;
};

struct PollCase {
  std::optional<int> lastPoll;  // China-time HHmm of the stock's previous poll
  int now;
  bool polled;
};

// Which stocks a poll fetches depends on the China-time clock and each stock's last
// update: all of them from 09:15 to 11:30 and 13:00 to 15:00; once more after each
// period; before 09:15 only stocks never fetched.
TEST_F(MarketCenter, PollSelectionByTimeOfDayAndLastUpdate) {
  // A poll made in the closing minute still belongs to the period, so 1130 followed by 1131 polls
  // once more, while 1131 followed by 1132 does not. The last row shows that a stock never fetched
  // is polled even in the midday break.
  const PollCase cases[] = {
      {std::nullopt, 800, true}, {800, 801, false},  {800, 914, false},  {800, 915, true},
      {1129, 1130, true},        {1129, 1131, true}, {1130, 1131, true}, {1131, 1132, false},
      {1131, 1259, false},       {1131, 1300, true}, {1459, 1500, true}, {1459, 1501, true},
      {1500, 1502, true},        {1501, 1502, false}, {1501, 2359, false}, {std::nullopt, 1200, true},
  };
  for (const auto& c : cases) {
    std::string code = "6000" + std::to_string(10 + (&c - cases));
    centre().addStockWithMarket(0, code);
    if (c.lastPoll) {
      advanceToChinaTime(*c.lastPoll);
      centre().updateStocksPrice();
      runtime.drain();
    }
    // Counted after the preparing poll, so that only a request made at the row's "now" can raise
    // it.
    size_t before = polls();
    advanceToChinaTime(c.now);
    centre().updateStocksPrice();
    runtime.drain();
    bool polled = polls() > before && lastPolledCodes().front() == code;
    EXPECT_EQ(polled, c.polled) << "last " << c.lastPoll.value_or(-1) << " now " << c.now;
    // Each row starts the next morning, with this row's stock only.
    advanceToChinaTime(759);
    context.reset();
    context = makeContext();
    JQApi::start();
  }
}

TEST_F(MarketCenter, KeepsTheTwentyFourMostRecentStocksNewestFirst) {
  for (int i = 0; i < 25; ++i) centre().addStockWithMarket(i % 2, "00" + std::to_string(1000 + i));
  // 001010 was added with i = 10 and so with market 0; the same market and code are needed here
  // for it to be the same entry.
  centre().addStockWithMarket(0, "001010");  // already there: moves to the front
  auto stocks = centre().stocks();
  ASSERT_EQ(stocks.size(), 24u);
  EXPECT_EQ(stocks.front().stockCode, "001010");
  EXPECT_EQ(stocks[1].stockCode, "001024");
  EXPECT_EQ(stocks.back().stockCode, "001001");  // 001000, the first added, is gone
  centre().updateStocksPrice();
  EXPECT_EQ(lastPolledCodes().size(), 24u);
  EXPECT_EQ(lastPolledCodes().front(), "001010");
}

TEST_F(MarketCenter, PollsEveryThreeSecondsPlusTheRequestAndAnnouncesPrices) {
  int announced = 0;
  nlohmann::json lastPrices;
  JQStockMarketCenter::subscribe([&](const kit::Notification& n) {
    ++announced;
    lastPrices = n.userInfo[NotificationKeyOfRealtimeStocksPrice];
  });
  centre().addStockWithMarket(1, "000001");
  advanceToChinaTime(1000);
  centre().start();
  EXPECT_EQ(polls(), 1u) << "one poll at once";
  runtime.advance(3s);
  runtime.advance(3s);
  EXPECT_EQ(polls(), 3u);
  EXPECT_EQ(announced, 3);
  auto latest = centre().latestPriceOfStockWithMarket(1, "000001");
  ASSERT_TRUE(latest);
  EXPECT_DOUBLE_EQ(latest->price, 10.03);
  EXPECT_DOUBLE_EQ(latest->openPx, 9.98);
  // The key is the market digit followed by the code, 1 and 000001. The update time is kept as
  // HHmm, so 10:00:06 reads as 1000.
  EXPECT_DOUBLE_EQ(lastPrices["1000001"]["price"].get<double>(), 10.03);
  EXPECT_EQ(lastPrices["1000001"]["updated"], 1000);

  // A slow answer holds the loop: the next poll is 3 seconds after it arrives.
  transport->on("GET", "/stock/latest/price", [](const RecordedRequest&) { return std::nullopt; });
  runtime.advance(3s);
  EXPECT_EQ(polls(), 4u);
  runtime.advance(60s);
  EXPECT_EQ(polls(), 4u);
  transport->on("GET", "/stock/latest/price", [this](const RecordedRequest& r) { return prices(r); });
  // A time-out ends the wait just as an answer does, and the 3 seconds count from here: no poll
  // after 2 seconds, one after 1 more.
  ASSERT_TRUE(transport->replyPending("GET", "/stock/latest/price", ScriptedTransport::timedOut()));
  runtime.advance(2s);
  EXPECT_EQ(polls(), 4u);
  runtime.advance(1s);
  EXPECT_EQ(polls(), 5u);

  centre().stop();
  runtime.advance(30s);
  EXPECT_EQ(polls(), 5u);
}

TEST_F(MarketCenter, StopAndStartWithinAPauseLeaveOneLoop) {
  centre().addStockWithMarket(0, "600000");
  advanceToChinaTime(1000);
  centre().start();  // polls at 10:00:00, then 03, 06...
  runtime.advance(1s);
  centre().stop();
  centre().start();  // polls at 10:00:01, then 04, 07, 10
  EXPECT_EQ(polls(), 2u);
  // The clock stands at 10:00:10 after this: 2 polls plus those at 04, 07 and 10 make 5. A
  // surviving first loop would add 03, 06 and 09 and make 8.
  runtime.advance(9s);
  EXPECT_EQ(polls(), 5u);
}

TEST_F(MarketCenter, AFailedTradeDayQueryIsRetriedEveryThreeSecondsUntilStopped) {
  std::vector<kit::TimePoint> asked;
  transport->on("GET", "/trading/day", [&](const RecordedRequest&) {
    asked.push_back(runtime.now());
    // Fail alternately without a response and with a server error.
    return asked.size() % 2 ? ScriptedTransport::timedOut() : ScriptedTransport::reply(500, "{}");
  });
  auto start = runtime.now();
  centre().start();
  // However long the service is away, the pause does not grow: the answer comes 3
  // seconds after the service is back at the latest.
  for (int i = 0; i < 100; ++i) runtime.advance(2s);
  // 200 seconds have passed, so a query at 0 and then one every 3 seconds up to 198 make 67.
  std::vector<long> seconds;
  for (auto t : asked) seconds.push_back(std::chrono::duration_cast<std::chrono::seconds>(t - start).count());
  ASSERT_EQ(seconds.size(), 67u);
  for (size_t i = 0; i < seconds.size(); ++i) EXPECT_EQ(seconds[i], static_cast<long>(3 * i));
  EXPECT_FALSE(centre().isTradeDay());

  centre().stop();
  runtime.advance(1h);
  EXPECT_EQ(asked.size(), 67u);

  // A new start asks again, and a success ends the retries.
  transport->on("GET", "/trading/day", [&](const RecordedRequest&) {
    asked.push_back(runtime.now());
    // Query 68, sent by the new start, fails; 69 succeeds, and at the end of the hour the count is
    // still 69.
    return asked.size() < 69 ? ScriptedTransport::timedOut() : ScriptedTransport::ok({{"tradingDay", true}});
  });
  centre().start();
  runtime.advance(1h);
  EXPECT_EQ(asked.size(), 69u);
  EXPECT_TRUE(centre().isTradeDay());
}

TEST_F(MarketCenter, TradingHoursOfATradingDayInChinaTime) {
  EXPECT_FALSE(centre().isInTradingTime()) << "not known to be a trading day yet";
  centre().queryTodayIsTradeDay();
  runtime.drain();
  // An opening minute counts as inside and a closing minute as outside: 930 is in, 1130 is out.
  const std::pair<int, bool> cases[] = {{929, false},  {930, true},  {1129, true}, {1130, false},
                                        {1259, false}, {1300, true}, {1459, true}, {1500, false}};
  for (const auto& [time, open] : cases) {
    advanceToChinaTime(time);
    EXPECT_EQ(centre().currentHourMinuteAsInteger(), time);
    EXPECT_EQ(centre().isInTradingTime(), open) << time;
  }
  // The argument puts the close that many minutes later: with 10, 1509 is still inside and 1510 is
  // not.
  advanceToChinaTime(1509);
  EXPECT_TRUE(centre().isInTradingTime(10));
  advanceToChinaTime(1510);
  EXPECT_FALSE(centre().isInTradingTime(10));
  centre().forceInTradingTime();
  EXPECT_TRUE(centre().isInTradingTime());
}

TEST_F(MarketCenter, PricesWithoutAReferenceGiveNoRecordAndFailedPollsChangeNothing) {
  // The answer also names a stock that was not asked for and gives its numbers as strings; both
  // are accepted. It is the initPrice of 0 that denies 600001 a record, since its price is 9.5.
  transport->answer("GET", "/stock/latest/price",
                    ScriptedTransport::ok({{"items",
                                            {{{"stockMarket", 0}, {"stockCode", "600001"}, {"price", 9.5}, {"initPrice", 0}},
                                             {{"stockMarket", "1"}, {"stockCode", "000002"}, {"price", "8.5"}, {"initPrice", "8.4"}}}}}));
  int announced = 0;
  JQStockMarketCenter::subscribe([&](const kit::Notification&) { ++announced; });
  centre().addStockWithMarket(0, "600001");
  centre().updateStocksPrice();
  runtime.drain();
  EXPECT_EQ(centre().latestPriceOfStockWithMarket(0, "600001"), std::nullopt);
  ASSERT_TRUE(centre().latestPriceOfStockWithMarket(1, "000002"));
  EXPECT_DOUBLE_EQ(centre().latestPriceOfStockWithMarket(1, "000002")->initPrice, 8.4);
  EXPECT_EQ(announced, 1);

  transport->answer("GET", "/stock/latest/price", ScriptedTransport::reply(500, "{}"));
  // A stock not yet fetched makes this poll send a request whatever the hour, so the server error
  // is really met.
  centre().addStockWithMarket(0, "600002");
  centre().updateStocksPrice();
  runtime.drain();
  EXPECT_EQ(announced, 1);
  EXPECT_DOUBLE_EQ(centre().latestPriceOfStockWithMarket(1, "000002")->price, 8.5);
}

// Screens subscribe from the main thread while polls read the list on the background
// queue: each poll works on its own copy.
TEST_F(MarketCenter, SubscribingWhilePollsRunIsSafe) {
  advanceToChinaTime(1000);
  centre().addStockWithMarket(0, "600000");
  std::thread subscriber([&] {
    // 40 different stocks run through a list limited to 24, so entries keep being dropped while
    // polls read it. i % 2 and i % 40 agree in parity, so each code keeps one market.
    for (int i = 0; i < 2000; ++i) centre().addStockWithMarket(i % 2, std::to_string(100000 + i % 40));
  });
  // At 10:00 every listed stock is due, and 600000 was added before the thread began, so each of
  // the 200 calls has something to ask for.
  for (int i = 0; i < 200; ++i) centre().updateStocksPrice();
  subscriber.join();
  runtime.drain();
  EXPECT_EQ(centre().stocks().size(), 24u);
  EXPECT_EQ(polls(), 200u);
}

}  // namespace
}  // namespace stock
