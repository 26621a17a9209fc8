// Pictures of both charts for a sample stock of the simulated market, drawn by cairo into
// the build folder (stock-timeshare.png, stock-kline.png) for people to look at. The
// series come from the partner simulator's price walk, sampled minute by minute.
#include "sim/partner/MarketPrices.h"
#include "sim/partner/StockCatalogue.h"
#include "stock/charts/JQStockDailyDataView.h"
#include "stock/charts/JQStockMinuteDataView.h"
#include "stock/views/JQViewUtils.h"

#include "kit/gfx/ImageCodec.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace stock {
namespace {

using namespace std::chrono;

class ChartPicturesTest : public testing::StockUiTest {
protected:
  sim::partner::StockCatalogue catalogue{20, 20240607};
  sim::partner::MarketPrices market{20240607, seconds(3), catalogue.all().size()};
  const sim::partner::ListedStock* stock = catalogue.listedStocks().front();

  // China time on the day (days since 1970 in China) at hh:mm.
  static sim::partner::ChinaTime at(int64_t day, int hhmm) {
    return {day, (hhmm / 100) * 3600 + (hhmm % 100) * 60, static_cast<int>((day + 4) % 7)};
  }
  static std::string clock(int minute) {
    // The trading minute's clock time: 09:30 + minute, skipping the lunch break.
    int total = 9 * 60 + 30 + minute + (minute >= 120 ? 90 : 0);
    char text[24];  // room for the format of any two ints
    std::snprintf(text, sizeof text, "%02d:%02d", total / 60, total % 60);
    return text;
  }
  static std::string date(int64_t day) {
    auto ymd = year_month_day(sys_days(days(day)));
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
  }
  static bool weekday(int64_t day) { return (day + 4) % 7 >= 1 && (day + 4) % 7 <= 5; }
  const int64_t today = floor<days>(sys_days{2026y / March / 2}).time_since_epoch().count();
};

TEST_F(ChartPicturesTest, TimeShareAndKLineOfASampleStock) {
  // The time-share chart of the whole day.
  auto minutes = std::make_shared<JQStockMinuteDataVO>();
  minutes->preClosePrice = market.quote(*stock, at(today, 925), true).initPriceFen / 100.0;
  int64_t previous = market.quote(*stock, at(today, 925), true).initPriceFen;
  for (int minute = 0; minute < 240; ++minute) {
    auto quote = market.quote(*stock, at(today, std::stoi(clock(minute).erase(2, 1))), true);
    JQStockMinuteData point;
    point.time = clock(minute);
    point.tradePrice = quote.priceFen / 100.0;
    // Volume follows how far the price moved, with a busy opening and close.
    point.tradeQty = 2000 + 800 * std::abs(quote.priceFen - previous) + (minute < 20 || minute > 225 ? 6000 : 0);
    previous = quote.priceFen;
    ASSERT_TRUE(minutes->addFromStockMinuteData(point)) << point.time;
  }
  auto timeShare = JQStockMinuteDataView::make({0, 0, 320, 210});
  timeShare->setStockMinuteDataVO(minutes);
  const std::string timeShareFile = std::string(TARNWEL_BUILD_DIR) + "/stock-timeshare.png";
  ASSERT_TRUE(JQViewUtils::writePicture(*timeShare, *timeShare, timeShareFile));

  // The K-line chart of the last 30 trading days. The simulated market starts each day
  // afresh; the days are chained so that each opens near the previous close.
  auto dailies = std::make_shared<JQStockDailyDataVO>();
  std::vector<int64_t> tradingDays;
  for (int64_t day = today; tradingDays.size() < 30; --day)
    if (weekday(day)) tradingDays.insert(tradingDays.begin(), day);
  double chain = 1;
  for (int64_t day : tradingDays) {
    JQStockDailyData bar;
    bar.date = date(day);
    const double reference = market.quote(*stock, at(day, 925), true).initPriceFen / 100.0;
    if (!dailies->readOnlyDailyDatas().empty()) chain = dailies->readOnlyDailyDatas().back().closePx / reference;
    bar.openPx = chain * market.quote(*stock, at(day, 930), true).openFen / 100.0;
    bar.closePx = chain * market.quote(*stock, at(day, 1500), true).priceFen / 100.0;
    bar.highPx = bar.lowPx = bar.openPx;
    for (int minute = 0; minute < 240; minute += 5) {
      double price = chain * market.quote(*stock, at(day, std::stoi(clock(minute).erase(2, 1))), true).priceFen / 100.0;
      bar.highPx = std::max(bar.highPx, price);
      bar.lowPx = std::min(bar.lowPx, price);
    }
    bar.highPx = std::max({bar.highPx, bar.closePx});
    bar.lowPx = std::min({bar.lowPx, bar.closePx});
    bar.volToday = static_cast<int64_t>((bar.highPx - bar.lowPx) / bar.openPx * 4e7) + 400000;
    dailies->addFromStockDailyData(bar);
  }
  dailies->startDate = dailies->readOnlyDailyDatas().front().date;
  dailies->endDate = dailies->readOnlyDailyDatas().back().date;
  auto kLine = JQStockDailyDataView::make({0, 0, 320, 210});
  kLine->setStockDailyDataVO(dailies);
  const std::string kLineFile = std::string(TARNWEL_BUILD_DIR) + "/stock-kline.png";
  ASSERT_TRUE(JQViewUtils::writePicture(*kLine, *kLine, kLineFile));

  // Both pictures are the chart's size at scale 2 and not blank.
  for (const auto& file : {timeShareFile, kLineFile}) {
    auto image = kit::imageFromFile(file);
    ASSERT_TRUE(image) << file;
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 420);
    int coloured = 0;
    for (const auto& p : image->pixels()) coloured += (p.red != p.green || p.green != p.blue);
    EXPECT_GT(coloured, 2000) << file;
  }
}

}  // namespace
}  // namespace stock
