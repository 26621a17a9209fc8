// The partner simulator's market calls end to end over loopback: the quote and its book,
// the day's chart and the daily series, the best risers, banners with their pictures and
// pages, the platform totals, the hot and heavy lists with the members' orders on top,
// the trade feed, the market open all hours, and the members' data kept in a state file.
#include "sim/partner/PartnerSimulator.h"

#include "kit/gfx/ImageCodec.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

namespace {

using partnertest::json;
using partnertest::Reply;

// The three times are Unix seconds, which count in UTC, eight hours behind China. 1768442400 is
// 02:00 UTC on 15 January, so 10:00 there.
constexpr int64_t kThursday10am = 1768442400;  // 2026-01-15 10:00 in China
constexpr int64_t kThursday9am = 1768438800;   // before the opening
constexpr int64_t kSaturday3am = 1768590000;   // 2026-01-17 03:00 in China
constexpr int kMember = 880002;

// Gives each test a running simulator, a client for its port and a clock the test moves by hand.
// Time stands still between requests unless a test changes clockSeconds, so two calls in a row
// describe the same moment and their figures can be compared exactly.
class PartnerMarketTest : public ::testing::Test {
protected:
  void SetUp() override { start(); }
  // The simulator goes before the folder, so nothing still has the state file in use when it is
  // deleted. Tests that never create the folder are fine too: remove_all on a missing path does
  // nothing.
  void TearDown() override {
    simulator.reset();
    std::filesystem::remove_all(folder);
  }

  // Replaces the running simulator, so a test can call it again for a restart or for other
  // options. It returns void because gtest's ASSERT macros need that.
  void start(std::function<void(sim::PartnerSimulatorOptions&)> adjust = {}) {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 300;
    // Reads clockSeconds anew at each call, so a test can move the time of a simulator that is
    // already running.
    options.clock = [this] { return std::chrono::system_clock::time_point(std::chrono::seconds(clockSeconds.load())); };
    // Runs after the defaults above, so a test can override any of them, the clock included.
    if (adjust) adjust(options);
    // The old simulator must be gone before the new one is built. With the assignment alone the
    // new one would be constructed while the old still lived, and on a shared state file it would
    // meet the old one's lock.
    simulator.reset();
    simulator = std::make_unique<sim::PartnerSimulator>(options);
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    // A client is tied to one port and salt, so it is made anew with each simulator.
    client = std::make_unique<partnertest::Client>(simulator->port(), options.salt);
  }

  // Trades the partner's member token for a session token, which the calls that act for a member
  // take. It returns a value, so it can't use ASSERT: a refused login is recorded as a failure and
  // gives an empty token.
  std::string login(int memberId = kMember) {
    Reply reply = client->send("POST", "/refresh/session",
                               json{{"memberId", memberId}, {"token", partnertest::memberToken(memberId)}, {"channel", "sdk_vx"}});
    EXPECT_TRUE(reply.succeeded()) << reply.body.dump();
    return reply.succeeded() ? reply.response().at("token").get<std::string>() : "";
  }
  // Sends a GET that must succeed and hands back only the response part. A refusal is recorded
  // with its path and body, and the test goes on with an empty object. Calls that should be
  // refused go through client->send instead, where the code can be checked.
  json ok(const std::string& path, const std::optional<json>& data = std::nullopt, const std::string& token = "") {
    Reply reply = client->send("GET", path, data, token);
    EXPECT_TRUE(reply.succeeded()) << path << " " << reply.body.dump();
    return reply.succeeded() ? reply.response() : json::object();
  }
  // The price call takes a list of stocks. This asks for one and unwraps it, giving an empty
  // object if the list comes back empty.
  json latest(int market, const std::string& code) {
    json items = ok("/stock/latest/price", json{{"items", {{{"stockMarket", market}, {"stockCode", code}}}}})["items"];
    return items.empty() ? json::object() : items[0];
  }
  // Pages count from 1; an index of 0 is refused with PARAM_ERROR.
  json page(const std::string& path, int index, int size, const std::string& token = "") {
    return ok(path, json{{"pageIndex", index}, {"pageSize", size}}, token);
  }
  // A scheme buy of 100 shares at the latest price (the 5万 scheme at 10 %).
  Reply buyLot(const json& stock, const std::string& token) {
    const int market = stock["stockMarket"];
    // The intended price is the quote of this very moment, since the clock doesn't move between
    // this request and the order.
    const double price = latest(market, stock["stockCode"])["price"];
    return client->send("POST", "/stock/buy",
                        json{{"wfdSchemeId", 7}, {"stockMarket", market}, {"stockCode", stock["stockCode"]},
                             {"stockName", stock["stockName"]}, {"priceOfIntent", price}, {"quantityOfIntent", 100}},
                        token);
  }
  // A listed stock of the market (not an index).
  json someStock(int market, int skip = 0) {
    // Kept in a local so that the references the loop takes into it stay valid.
    const json stocks = ok("/stocks");
    for (const json& item : stocks["items"]) {
      // The market is tested first, so skip only counts down on stocks of that market. With skip =
      // 1 the first match lowers it to 0 and the second is returned.
      if (item["stockMarket"] == market && skip-- == 0) return item;
    }
    return json::object();
  }

  // Atomic because the test writes it while the simulator, answering requests on its own threads,
  // reads it. Declared before the simulator, it is also destroyed after it, so the clock never
  // reads a dead member.
  std::atomic<int64_t> clockSeconds{kThursday10am};
  std::unique_ptr<sim::PartnerSimulator> simulator;
  std::unique_ptr<partnertest::Client> client;
  // The process id keeps test processes running side by side out of each other's folder.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("partner-market-" + std::to_string(getpid()));
};

// The day's volume and turnover are the market's own figures, whole: an index's and a
// dear stock's turnover late in the day pass 2^31 yuan, and no two are the same capped
// number. The turnover is the volume at the middle of the day's range.
TEST_F(PartnerMarketTest, VolumeAndTurnoverGoOutWholeBeyondThirtyTwoBits) {
  clockSeconds = kThursday10am + (4 * 60 + 50) * 60;  // 14:50
  std::vector<json> keys{{{"stockMarket", 0}, {"stockCode", "000001"}}, {{"stockMarket", 1}, {"stockCode", "399001"}}};
  // Takes three stocks from each market: skip % 2 alternates the market while skip / 2 runs 0, 0,
  // 1, 1, 2, 2. With the two indexes that makes eight keys.
  for (int skip = 0; skip < 6; ++skip) {
    const json stock = someStock(skip % 2, skip / 2);
    keys.push_back({{"stockMarket", stock["stockMarket"]}, {"stockCode", stock["stockCode"]}});
  }
  std::set<int64_t> turnovers;
  bool beyond = false;
  for (const json& key : keys) {
    SCOPED_TRACE(key.dump());
    const json detail = ok("/stock/detail", key);
    ASSERT_TRUE(detail["totalValueTrade"].is_number_integer());
    const int64_t volume = detail["totalVolumeTrade"].get<int64_t>();
    const int64_t turnover = detail["totalValueTrade"].get<int64_t>();
    const double middle = (detail["highPrice"].get<double>() + detail["lowPrice"].get<double>()) / 2;
    // The slack is half a cent per share for rounding the middle price, plus one yuan for rounding
    // the turnover. On 1,000,000 shares that is 5,001 yuan.
    EXPECT_NEAR(static_cast<double>(turnover), static_cast<double>(volume) * middle, 1.0 + static_cast<double>(volume) * 0.005);
    EXPECT_EQ(detail["volInside"].get<int64_t>() + detail["volOutside"].get<int64_t>(), volume);
    // INT32_MAX is what a figure capped to 32 bits would show, so that exact value counts as a
    // failure even though it is a possible turnover.
    EXPECT_NE(turnover, INT32_MAX);
    beyond = beyond || turnover > INT32_MAX;
    turnovers.insert(turnover);
  }
  EXPECT_TRUE(beyond) << "an index's turnover passes 2^31";
  EXPECT_EQ(turnovers.size(), keys.size()) << "each its own figure";
  const json days = ok("/stock/daily/datas", keys[0])["items"];
  ASSERT_FALSE(days.empty());
  // The last day is today, whose volume is still growing, here for the index in the first key.
  EXPECT_NE(days.back()["volToday"].get<int64_t>(), INT32_MAX);
}

TEST_F(PartnerMarketTest, DetailIsTheQuoteOfTheWalkWithAFiveLevelBook) {
  const json stock = someStock(0);
  const json key = {{"stockMarket", 0}, {"stockCode", stock["stockCode"]}};
  // Three rounds a minute apart, so the detail and the latest price must agree as the price moves
  // and not just at one moment.
  for (int tick = 0; tick < 3; ++tick) {
    json detail = ok("/stock/detail", key);
    json price = latest(0, stock["stockCode"]);
    EXPECT_EQ(detail["stockName"], stock["stockName"]);
    EXPECT_EQ(detail["lastPrice"], price["price"]);
    EXPECT_EQ(detail["preClosePrice"], price["initPrice"]);
    EXPECT_EQ(detail["openPrice"], price["openPx"]);
    EXPECT_LE(detail["lowPrice"].get<double>(), detail["lastPrice"].get<double>());
    EXPECT_GE(detail["highPrice"].get<double>(), detail["lastPrice"].get<double>());
    // The limit is 10 % above the previous close, and 0.006 leaves room for rounding to a cent:
    // 10.03 gives 11.033, and 11.03 is 0.003 away.
    EXPECT_NEAR(detail["upperLimit"].get<double>(), price["initPrice"].get<double>() * 1.1, 0.006);
    const json& book = detail["stockPosition"];
    // The best bid is the last price itself, and the best offer is the one the price call reports.
    // The levels below then step strictly away from these two, bids down and offers up.
    EXPECT_EQ(book["bidPx1"], detail["lastPrice"]);
    EXPECT_EQ(book["offerPx1"], price["offerPx"]);
    for (int level = 2; level <= 5; ++level) {
      const std::string n = std::to_string(level), previous = std::to_string(level - 1);
      EXPECT_LT(book["bidPx" + n].get<double>(), book["bidPx" + previous].get<double>());
      EXPECT_GT(book["offerPx" + n].get<double>(), book["offerPx" + previous].get<double>());
      EXPECT_GT(book["bidSize" + n].get<int>(), 0);
    }
    EXPECT_GT(detail["totalVolumeTrade"].get<int64_t>(), 0);
    EXPECT_FALSE(detail["haveFavourite"].get<bool>());
    clockSeconds += 60;
  }
  // The member's own mark shows with the token, and the token is optional.
  const std::string token = login();
  ASSERT_TRUE(client->send("POST", "/stock/favourite", json{{"items", {key}}}, token).succeeded());
  EXPECT_TRUE(ok("/stock/detail", key, token)["haveFavourite"].get<bool>());
  EXPECT_FALSE(ok("/stock/detail", key)["haveFavourite"].get<bool>());
  // A token that isn't valid counts as none here: the call still succeeds, only without the
  // member's mark.
  EXPECT_FALSE(ok("/stock/detail", key, "expired")["haveFavourite"].get<bool>());

  // An index has no book; an unknown code is refused.
  json index = ok("/stock/detail", json{{"stockMarket", 1}, {"stockCode", "399001"}});
  EXPECT_EQ(index["stockName"], "深证成指");
  EXPECT_EQ(index["stockPosition"]["bidSize1"], 0);
  EXPECT_EQ(client->send("GET", "/stock/detail", json{{"stockMarket", 0}, {"stockCode", "999999"}}).code(),
            "STOCK_NOT_FOUND");
  // A missing code is a malformed request, unlike a well-formed code that no stock has.
  EXPECT_EQ(client->send("GET", "/stock/detail", json{{"stockMarket", 0}}).code(), "PARAM_ERROR");
}

TEST_F(PartnerMarketTest, MinuteSeriesRunsFromTheOpeningToNowAndEndsAtTheLatestPrice) {
  const json stock = someStock(1);
  const json request = {{"stockMarket", 1}, {"stockCode", stock["stockCode"]}, {"startTime", "090000"},
                        {"endTime", "150000"}};
  json items = ok("/stock/minute/datas", request)["items"];
  // Both ends count, so thirty minutes make 31 points.
  ASSERT_EQ(items.size(), 31u) << "09:30 to 10:00";
  EXPECT_EQ(items.front()["time"], "09:30");
  EXPECT_EQ(items.back()["time"], "10:00");
  EXPECT_EQ(items.back()["tradePrice"], latest(1, stock["stockCode"])["price"]);
  // The opening point carries no volume, which is why the loop below starts at 1.
  EXPECT_EQ(items.front()["tradeQty"], 0);
  EXPECT_GT(items.back()["tradeQty"].get<int>(), 0);
  // Volumes differ from minute to minute (a histogram, not one flat block), in whole lots.
  std::set<int> volumes;
  for (size_t i = 1; i < items.size(); ++i) {
    EXPECT_EQ(items[i]["tradeQty"].get<int>() % 100, 0) << i;
    volumes.insert(items[i]["tradeQty"].get<int>());
  }
  EXPECT_GT(volumes.size(), 5u);

  // Past the lunch break the axis jumps from 11:30 to 13:01; bounds cut the series.
  clockSeconds = kThursday10am + 4 * 3600;  // 14:00
  items = ok("/stock/minute/datas", request)["items"];
  // 121 points from 09:30 to 11:30, then 60 from 13:01 to 14:00. Counting from 0, index 120 is the
  // last of the morning.
  EXPECT_EQ(items.size(), 181u);
  EXPECT_EQ(items[120]["time"], "11:30");
  EXPECT_EQ(items[121]["time"], "13:01");
  json morning = request;
  morning["endTime"] = "113000";
  // The end bound is inclusive: the 11:30 point is kept, giving 121 and not 120.
  EXPECT_EQ(ok("/stock/minute/datas", morning)["items"].size(), 121u);

  clockSeconds = kThursday9am;
  // Before the opening the call still succeeds, with an empty list and no error.
  EXPECT_TRUE(ok("/stock/minute/datas", request)["items"].empty());
  // Each bound is needed and must be HHmmss, the start first: anything else is refused
  // before the series is read.
  const std::pair<const char*, json> bounds[] = {
      {"startTime", "9:00"}, {"startTime", nullptr}, {"endTime", nullptr}, {"startTime", 90000},
      {"endTime", "085959"}, {"endTime", "240000"},
  };
  // "085959" is a well-formed time but lies one second before the 090000 start, while 90000 is a
  // number where text is needed.
  for (const auto& [field, value] : bounds) {
    json bad = request;
    // A null in the table means the field is left out of the request, not sent as null.
    if (value.is_null()) bad.erase(field);
    else bad[field] = value;
    EXPECT_EQ(client->send("GET", "/stock/minute/datas", bad).code(), "PARAM_ERROR") << bad.dump();
  }
}

TEST_F(PartnerMarketTest, DailySeriesHasSixtyTradingDaysWithTodayLast) {
  const json stock = someStock(0, 3);
  const json key = {{"stockMarket", 0}, {"stockCode", stock["stockCode"]}};
  json days = ok("/stock/daily/datas", key)["items"];
  ASSERT_EQ(days.size(), 60u);
  EXPECT_EQ(days.back()["date"], "20260115");
  // Today's bar is unfinished at 10:00, so its close is simply the latest price.
  EXPECT_EQ(days.back()["closePx"], latest(0, stock["stockCode"])["price"]);
  EXPECT_EQ(days[days.size() - 2]["date"], "20260114");
  // The dates are compared as text, which works because year, month and day are zero-padded and in
  // that order. The strict comparison also rules out a date given twice.
  for (size_t i = 1; i < days.size(); ++i) EXPECT_LT(days[i - 1]["date"], days[i]["date"]);
  for (const json& day : days) {
    EXPECT_GE(day["highPx"].get<double>(), std::max(day["openPx"].get<double>(), day["closePx"].get<double>()));
    EXPECT_LE(day["lowPx"].get<double>(), std::min(day["openPx"].get<double>(), day["closePx"].get<double>()));
    EXPECT_GT(day["volToday"].get<int>(), 0);
  }
  // Weekends are not trading days: on Saturday the series ends on Friday.
  clockSeconds = kSaturday3am;
  days = ok("/stock/daily/datas", key)["items"];
  // Still sixty: the window slides on with the calendar, so Friday comes in at the end and
  // Thursday moves to second last.
  ASSERT_EQ(days.size(), 60u);
  EXPECT_EQ(days.back()["date"], "20260116");
  EXPECT_EQ(days[days.size() - 2]["date"], "20260115");
}

TEST_F(PartnerMarketTest, BestStocksAreTheMarketsTenTopRisers) {
  for (int market : {0, 1}) {
    json items = ok("/market/best/stocks", json{{"stockMarket", market}})["items"];
    ASSERT_EQ(items.size(), 10u);
    // Higher than any real change, so the first stock always passes.
    double previous = 1e9;
    for (const json& item : items) {
      EXPECT_EQ(item["stockMarket"], market);
      json price = latest(market, item["stockCode"]);
      // The rise is worked out from the price call and not taken from the list, so the order is
      // checked against the quotes. Equal rises may follow each other, and 1e-12 absorbs
      // floating-point error.
      double change = (price["price"].get<double>() - price["initPrice"].get<double>()) / price["initPrice"].get<double>();
      EXPECT_LE(change, previous + 1e-12);
      previous = change;
      EXPECT_EQ(item["initPrice"], price["initPrice"]);
    }
  }
}

TEST_F(PartnerMarketTest, BannersPointAtPicturesOfTheAskedSizeAndAtPages) {
  json items = ok("/banner", json{{"width", 750}, {"height", 302}})["items"];
  ASSERT_EQ(items.size(), 3u);
  httplib::Client http("127.0.0.1", simulator->port());
  for (const json& banner : items) {
    std::string address = banner["imageUrl"];
    const std::string base = "http://127.0.0.1:" + std::to_string(simulator->port());
    // rfind with position 0 matches only at the very start, so this means "begins with". It must
    // hold before the address is cut by the length of the base to get the path.
    ASSERT_EQ(address.rfind(base, 0), 0u) << address;
    auto picture = http.Get(address.substr(base.size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // The picture is decoded so that its real size is measured, whatever the headers say.
    auto image = kit::decodePng(std::span(reinterpret_cast<const uint8_t*>(picture->body.data()), picture->body.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 750);
    EXPECT_EQ(image->height(), 302);
    std::string url = banner["actionParam"]["url"];
    auto page = http.Get(url.substr(base.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Ties each banner to its own page: the page has to contain the title given in that banner's
    // action.
    EXPECT_NE(page->body.find(banner["actionParam"]["title"].get<std::string>()), std::string::npos);
  }
  for (const char* name : {"help", "invest-agreement", "trade-rules", "card-agreement", "limits"}) {
    auto page = http.Get(std::string("/pages/") + name + ".html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << name;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=UTF-8");
  }
  EXPECT_EQ(http.Get("/pages/nothing.html")->status, 404);
  EXPECT_EQ(client->send("GET", "/banner", json{{"width", 0}, {"height", 258}}).code(), "PARAM_ERROR");
}

TEST_F(PartnerMarketTest, TotalsAreNumericTextThatGrows) {
  json first = ok("/global/stock/amount");
  ASSERT_TRUE(first["globalBorrowAmount"].is_string());
  clockSeconds += 600;
  json later = ok("/global/stock/amount");
  // Compared as numbers, because as text "9" would come after "10". std::stod throws when the text
  // doesn't start with a number, which fails the test as well.
  EXPECT_GT(std::stod(later["globalBorrowAmount"].get<std::string>()),
            std::stod(first["globalBorrowAmount"].get<std::string>()));
  EXPECT_GT(std::stod(later["globalProfitAmount"].get<std::string>()), 0);
}

TEST_F(PartnerMarketTest, HotAndHeavyListFortyStocksWithTheMembersOrdersOnTop) {
  for (const char* path : {"/hot/stock/list", "/heavy/stock/list"}) {
    std::set<std::string> codes;
    for (int index = 1; index <= 3; ++index) {
      json reply = page(path, index, 15);
      EXPECT_EQ(reply["pager"]["totalCount"], 40) << path;
      EXPECT_EQ(reply["pager"]["totalPage"], 3);
      // Forty stocks in pages of 15 fall into 15, 15 and 10.
      EXPECT_EQ(reply["items"].size(), index < 3 ? 15u : 10u);
      for (const json& item : reply["items"]) {
        codes.insert(item["stockCode"]);
        EXPECT_GT(item["initPrice"].get<double>(), 0);
        EXPECT_FALSE(item["stockName"].get<std::string>().empty());
      }
    }
    // The set spans all three pages, so forty distinct codes mean that no stock is repeated from
    // one page to the next.
    EXPECT_EQ(codes.size(), 40u) << path;
  }
  // A member's order puts its stock first in both lists (the token is optional).
  const json stock = someStock(1, 7);
  const std::string token = login();
  Reply bought = buyLot(stock, token);
  ASSERT_TRUE(bought.succeeded()) << bought.body.dump();
  // Asked without a token, so the order lifts the stock for everyone and not just for the member
  // who placed it. The heavy list is asked with the token.
  EXPECT_EQ(page("/hot/stock/list", 1, 4)["items"][0]["stockCode"], stock["stockCode"]);
  EXPECT_EQ(page("/heavy/stock/list", 1, 4, token)["items"][0]["stockCode"], stock["stockCode"]);
  EXPECT_EQ(client->send("GET", "/hot/stock/list", json{{"pageIndex", 0}, {"pageSize", 4}}).code(), "PARAM_ERROR");
}

TEST_F(PartnerMarketTest, TradeFeedIsSeededTradesNewestFirstWithTheMembersOwn) {
  // A page size of 40 is more than the 35 trades, so one request brings the whole feed.
  json reply = page("/stock/trade/info", 1, 40);
  EXPECT_EQ(reply["pager"]["totalCount"], 35);
  json items = reply["items"];
  ASSERT_EQ(items.size(), 35u);
  // Times are text such as "01-15 10:00", month first and zero-padded, so within a year text order
  // is time order. Trades in the same minute compare equal, hence GE.
  for (size_t i = 1; i < items.size(); ++i) EXPECT_GE(items[i - 1]["tradeTime"], items[i]["tradeTime"]);
  for (const json& trade : items) {
    EXPECT_TRUE(trade["tradeType"] == "B" || trade["tradeType"] == "S");
    EXPECT_FALSE(trade["amountLabel"].get<std::string>().empty());
    EXPECT_FALSE(trade["nickName"].get<std::string>().empty());
  }
  // Two full pages hold 30 of the 35 trades, leaving 5.
  EXPECT_EQ(page("/stock/trade/info", 3, 15)["items"].size(), 5u);

  const json stock = someStock(0, 2);
  const std::string token = login();
  // The name is set before the order, so the feed has to show the chosen one and not a default.
  ASSERT_TRUE(client->send("PUT", "/member/nickName/modification", json{{"newNickName", "小舟"}}, token).succeeded());
  ASSERT_TRUE(buyLot(stock, token).succeeded());
  json first = page("/stock/trade/info", 1, 15)["items"][0];
  EXPECT_EQ(first["stockCode"], stock["stockCode"]);
  EXPECT_EQ(first["nickName"], "小舟");
  EXPECT_EQ(first["tradeType"], "B");
  EXPECT_EQ(first["tradeTime"], "01-15 10:00");
}

TEST_F(PartnerMarketTest, OpenAllHoursTradesEveryDayAtAnyHour) {
  clockSeconds = kSaturday3am;
  const json stock = someStock(0);
  json before = latest(0, stock["stockCode"]);
  clockSeconds += 30;
  // Out of hours the price stands still as the clock runs. The same thirty seconds must change it
  // once the market is open all hours.
  EXPECT_EQ(latest(0, stock["stockCode"])["price"], before["price"]) << "closed on Saturday night";

  // This is a new simulator, yet the stock picked from the first is used again, so the test relies
  // on the same codes being listed after each start. The price is read afresh below for the
  // comparison.
  start([](sim::PartnerSimulatorOptions& options) { options.openAllHours = true; });
  EXPECT_EQ(ok("/trading/day")["tradingDay"], true);
  before = latest(0, stock["stockCode"]);
  EXPECT_GT(before["openPx"].get<double>(), 0);
  clockSeconds += 30;
  EXPECT_NE(latest(0, stock["stockCode"])["price"], before["price"]);
  // The whole day lies on the chart axis: three hours in, an eighth of it.
  json items = ok("/stock/minute/datas", json{{"stockMarket", 0}, {"stockCode", stock["stockCode"]},
                                              {"startTime", "090000"}, {"endTime", "150000"}})["items"];
  // 03:00 is 180 of the day's 1440 minutes, an eighth. An eighth of the 240 trading minutes is 30,
  // so the chart runs from 09:30 to 10:00, which is 31 points.
  EXPECT_EQ(items.size(), 31u);
  EXPECT_EQ(items.back()["time"], "10:00");
  // Saturday gets a bar of its own here, while with normal hours the series would end on Friday
  // the 16th.
  EXPECT_EQ(ok("/stock/daily/datas", json{{"stockMarket", 0}, {"stockCode", stock["stockCode"]}})["items"].back()["date"],
            "20260117");
}

TEST_F(PartnerMarketTest, StateFileKeepsMembersDataAndAnUnreadableOneIsLeftAlone) {
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "partner.json").string();
  auto withState = [&](sim::PartnerSimulatorOptions& options) { options.statePath = path; };
  // Takes the place of the simulator from SetUp, which was started without a state path.
  start(withState);
  const json stock = someStock(1, 4);
  std::string token = login();
  ASSERT_TRUE(client->send("PUT", "/member/nickName/modification", json{{"newNickName", "留存"}}, token).succeeded());
  ASSERT_TRUE(client->send("POST", "/stock/favourite",
                           json{{"items", {{{"stockMarket", 1}, {"stockCode", stock["stockCode"]}}}}}, token)
                  .succeeded());

  // Stops the first simulator and starts a second on the same file, so whatever the second knows
  // of the member was read from there.
  start(withState);
  token = login();
  EXPECT_EQ(ok("/user/profile", std::nullopt, token)["user"]["nickName"], "留存");
  json favourites = ok("/favourite/stock/list", std::nullopt, token)["items"];
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0]["stockCode"], stock["stockCode"]);

  // The simulator on the file stops first: the next meets the unreadable file, not the
  // first one's lock on it (which it would wait five seconds for, and not read).
  client.reset();
  simulator.reset();
  { std::ofstream(path) << "{ not json"; }
  // Built by hand instead of through start(), because the state error has to be looked at between
  // construction and starting. It runs on the default options, without the test's clock.
  sim::PartnerSimulatorOptions options;
  options.statePath = path;
  sim::PartnerSimulator broken(options);
  // The file is read in the constructor, so the error, which names the file, is there before
  // start() is called.
  EXPECT_NE(broken.stateError().find("partner.json"), std::string::npos);
  // An unreadable file doesn't stop the simulator from starting and serving members.
  ASSERT_TRUE(broken.start());
  partnertest::Client other(broken.port(), options.salt);
  // Another member logs in, so the simulator has been at work with members before the file is
  // checked.
  ASSERT_TRUE(other.send("POST", "/refresh/session", json{{"memberId", 5}, {"token", partnertest::memberToken(5)}, {"channel", "c"}}).succeeded());
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{ not json") << "an unreadable state file is never written over";
}

}  // namespace
