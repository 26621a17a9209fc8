/*
 * Checks the plain data objects for paging, quotes, chart series and orders, without a runtime or
 * a transport. Most tests feed JSON to a parse function and read the fields back: numbers may
 * arrive as text, and missing fields must give usable defaults. The series tests add points one at
 * a time and watch both the stored points and the running extremes, which have to stay in step.
 */
#include "kit/core/Json.h"
#include "stock/foundation/JQPage.h"
#include "stock/foundation/JQStock.h"
#include "stock/foundation/JQStockOrder.h"
#include "stock/foundation/JQStockSeries.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

TEST(JQPage, PagingRules) {
  JQPage page = JQPage::defaultPage();
  page.nextPage();
  EXPECT_EQ(page.pageIndex, 1);
  EXPECT_EQ(page.pageSize, 15);
  // Before any reply has filled the page, both questions are answered with false, so neither can
  // stand for the opposite of the other.
  EXPECT_FALSE(page.hasMorePages());
  EXPECT_FALSE(page.isLastPage());

  // Page 3 of 3, with the index sent as text. nextPage() must then stay at 3 rather than run past
  // the end, while setFirstPage() keeps the total, so there are more pages again.
  page = JQPage::parseFromResponse(*kit::parseJson(R"({"pageIndex":"3","pageSize":15,"totalPage":3,"totalCount":40})"));
  EXPECT_TRUE(page.isLastPage());
  EXPECT_FALSE(page.hasMorePages());
  page.nextPage();
  EXPECT_EQ(page.pageIndex, 3);
  page.setFirstPage();
  EXPECT_TRUE(page.isFirstPage());
  EXPECT_TRUE(page.hasMorePages());

  // A reply without paging fields does not give the default page: here isLastPage() is true, there
  // it is false.
  page = JQPage::parseFromResponse(nlohmann::json::object());
  EXPECT_FALSE(page.isFirstPage());
  EXPECT_TRUE(page.isLastPage());
}

TEST(JQStockDetail, QuoteWithLargeTurnoverAndWithoutOrderBook) {
  // Text and plain numbers are mixed on purpose, and the volumes and turnover exceed 32 bits.
  // volOutside and the whole stockPosition are left out and must read as zeros.
  auto detail = JQStockDetail::parseFromApiResponse(*kit::parseJson(R"({
      "stockMarket":"1","stockCode":"000001","stockName":"平安银行","haveFavourite":"1",
      "lastPrice":"12.34","preClosePrice":12.0,"amplitude":0.0523,
      "totalVolumeTrade":5123456789,"totalValueTrade":"63250000000","volInside":3000000000})"));
  EXPECT_EQ(detail.stockMarket, 1);
  EXPECT_EQ(detail.stockCode, "000001");
  EXPECT_TRUE(detail.haveFavourite);
  EXPECT_DOUBLE_EQ(detail.lastPrice, 12.34);
  EXPECT_EQ(detail.totalVolumeTrade, 5123456789);
  EXPECT_EQ(detail.totalValueTrade, 63250000000);
  EXPECT_EQ(detail.volInside, 3000000000);
  EXPECT_EQ(detail.volOutside, 0);
  EXPECT_EQ(detail.stockPosition.bidSize1, 0);
  EXPECT_EQ(detail.stockPosition.offerPx5, 0.0);

  auto book = JQStockDetail::parseFromApiResponse(
      *kit::parseJson(R"({"stockPosition":{"bidSize1":4000000000,"bidPx1":12.33,"offerSize5":"700","offerPx5":"12.40"}})"));
  EXPECT_EQ(book.stockPosition.bidSize1, 4000000000);
  EXPECT_DOUBLE_EQ(book.stockPosition.bidPx1, 12.33);
  EXPECT_EQ(book.stockPosition.offerSize5, 700);
  EXPECT_DOUBLE_EQ(book.stockPosition.offerPx5, 12.40);
}

// The text "0" is the case to watch: a test for non-empty text would take it as true. Null and a
// missing key both mean not a favourite.
TEST(JQStockDetail, FavouriteFlagReadings) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"haveFavourite":1})", true},     {R"({"haveFavourite":true})", true}, {R"({"haveFavourite":"1"})", true},
      {R"({"haveFavourite":"0"})", false},  {R"({"haveFavourite":null})", false}, {R"({})", false},
  };
  for (const auto& [json, expected] : cases)
    EXPECT_EQ(JQStockDetail::parseFromApiResponse(*kit::parseJson(json)).haveFavourite, expected) << json;
}

// The trading-minute axis: 09:30 is 0, 11:30 and 13:00 are 120, 15:00 is 240; minutes
// outside the two periods have no slot.
TEST(JQStockMinuteDataVO, MinutesLandInTheirSlotsOrAreDropped) {
  // In the afternoon the slot is 120 plus the minutes since 13:00, so 14:59 gives 120 + 119 = 239.
  // The last row holds malformed times; "9:30" is refused because it lacks the leading zero.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"09:30", 0},          {"10:30", 60},         {"11:29", 119},        {"11:30", 120},
      {"13:00", 120},        {"13:01", 121},        {"14:59", 239},        {"15:00", 240},
      {"09:25", std::nullopt}, {"09:29", std::nullopt}, {"08:45", std::nullopt}, {"11:31", std::nullopt},
      {"12:00", std::nullopt}, {"12:59", std::nullopt}, {"15:01", std::nullopt}, {"20:00", std::nullopt},
      {"9:30", std::nullopt},  {"24:00", std::nullopt}, {"", std::nullopt},      {"10-30", std::nullopt},
  };
  for (const auto& [time, slot] : cases) {
    // A new series for each case, since 11:30 and 13:00 share a slot and extremes left by an
    // earlier case would hide a wrong update.
    JQStockMinuteDataVO series;
    bool placed = series.addFromStockMinuteData({time, 10.0, 10.5, 100});
    EXPECT_EQ(placed, slot.has_value()) << time;
    if (slot) {
      ASSERT_EQ(series.readOnlyMinutesData().size(), 1u) << time;
      EXPECT_EQ(series.readOnlyMinutesData().begin()->first, *slot) << time;
    } else {
      EXPECT_TRUE(series.readOnlyMinutesData().empty()) << time;
      // A refused point must not touch the extremes either, so the time has to be judged before
      // they are updated.
      EXPECT_EQ(series.maxTradePrice, 0.0) << time;
      EXPECT_EQ(series.maxQty, 0) << time;
    }
  }
}

TEST(JQStockMinuteDataVO, ExtremesAndReplacement) {
  JQStockMinuteDataVO series;
  // The minimum starts at the largest float, so that the first price added is lower; a series
  // without points still reports this value, not 0.
  EXPECT_EQ(series.minTradePrice, 3.4028234663852886e38);
  series.addFromStockMinuteData({"11:30", 10.0, 10.8, 5000000000});
  series.addFromStockMinuteData({"13:00", 10.0, 10.2, 300});
  series.addFromStockMinuteData({"13:01", 10.0, 10.9, 5000000000});
  // Three points fill two slots: 11:30 and 13:00 both land in 120, and 13:01 lands in 121. The
  // minimum is 10.2 although each point also carries 10.0, so only the trade price counts towards
  // it.
  EXPECT_EQ(series.readOnlyMinutesData().size(), 2u);
  EXPECT_DOUBLE_EQ(series.readOnlyMinutesData().at(120).tradePrice, 10.2);  // the later point in the shared slot
  EXPECT_DOUBLE_EQ(series.maxTradePrice, 10.9);
  EXPECT_DOUBLE_EQ(series.minTradePrice, 10.2);
  EXPECT_EQ(series.maxQty, 5000000000);
  // A 20:00 point (an evening replay, say) cannot stretch the axis or the extremes.
  series.addFromStockMinuteData({"20:00", 10.0, 99.0, 9000000000});
  EXPECT_DOUBLE_EQ(series.maxTradePrice, 10.9);
  EXPECT_EQ(series.maxQty, 5000000000);
}

TEST(JQStockDailyDataVO, DaysKeepTheirOrderAndStrictExtremes) {
  JQStockDailyDataVO series;
  EXPECT_EQ(series.minLowPrice, 3.4028234663852886e38);
  auto day = JQStockDailyData::parseFromResponse(
      *kit::parseJson(R"({"date":"20260302","volToday":6000000000,"highPx":"11.5","lowPx":0.0,"closePx":11})"));
  // The same object is added twice with only the date changed, so the second day equals the
  // extremes of the first and must leave them as they are. The low of 0.0 counts as a real price,
  // not as a missing one.
  series.addFromStockDailyData(day);
  day.date = "20260303";
  series.addFromStockDailyData(day);
  ASSERT_EQ(series.readOnlyDailyDatas().size(), 2u);
  EXPECT_EQ(series.readOnlyDailyDatas()[1].date, "20260303");
  EXPECT_EQ(series.maxVol, 6000000000);
  EXPECT_DOUBLE_EQ(series.maxHighPrice, 11.5);
  EXPECT_EQ(series.minLowPrice, 0.0);
}

TEST(JQStockOrder, ParsedOrdersOwnTheirStocks) {
  auto json = *kit::parseJson(R"({"orderId":42,"stockMarket":1,"stockCode":"000001","stockName":"平安银行",
      "quantityOfHold":"3000000000","priceOfBuy":"12.5","sellable":true,"status":3,"amountLabel":"1万",
      "holdingDays":2,"profit":-12.5})");
  // Both orders come from the same JSON. If they shared one stock, the price set on the first
  // would show up in the second as 12.8 instead of 0.0.
  auto a = JQStockOrder::parseFromResponse(json);
  auto b = JQStockOrder::parseFromResponse(json);
  EXPECT_EQ(a.orderId, 42);
  EXPECT_EQ(a.quantityOfHold, 3000000000);
  EXPECT_DOUBLE_EQ(a.priceOfBuy, 12.5);
  EXPECT_TRUE(a.sellable);
  EXPECT_EQ(a.amountLabel, "1万");
  EXPECT_EQ(a.stockName(), "平安银行");
  EXPECT_EQ(a.currentPrice(), 0.0);
  a.updateCurrentPrice(12.8);
  a.updateInitPrice(12.6);
  EXPECT_EQ(a.currentPrice(), 12.8);
  EXPECT_EQ(a.initPrice(), 12.6);
  EXPECT_EQ(b.currentPrice(), 0.0);

  // Even an order parsed from an empty object has a stock behind it, so its accessors can be
  // called and give 0 and empty text.
  auto bare = JQStockOrder::parseFromResponse(nlohmann::json::object());
  EXPECT_EQ(bare.stockMarket(), 0);
  EXPECT_EQ(bare.stockCode(), "");
}

}  // namespace
}  // namespace stock
