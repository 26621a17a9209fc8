// The stock title, the quote block and the summary cell with its two charts.
#include "stock/market/JQStockSummaryCell.h"
#include "stock/views/JQStockSummaryView.h"
#include "stock/views/JQStockTitleView.h"

#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQStockMarketCenter.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::ScriptedTransport;

const kit::Color kRed{0.918, 0, 0.078, 1}, kGreen{0.141, 0.643, 0.255, 1}, kGray = kit::Color::white(0.5);

// The summary view is made with the fixture, before SetUp starts the API. Each test gets its own,
// and its labels carry over from one setStockDetail call to the next within a test.
class StockSummaryTest : public testing::StockUiTest {
protected:
  void SetUp() override { JQApi::start(); }
  void TearDown() override { JQApi::shutdown(); }

  // The market centre learns the latest price of Pudong Bank: 10.50 against 10.00.
  void pricePolled() {
    // The answer has to be scripted before updateStocksPrice sends the request, and the stock has
    // to be added before that for the centre to ask about it.
    transport->answer("GET", "/stock/latest/price",
                      ScriptedTransport::ok({{"items",
                                              {{{"stockMarket", 0},
                                                {"stockCode", "600000"},
                                                {"price", 10.50},
                                                {"initPrice", 10.00},
                                                {"offerPx", 10.49},
                                                {"openPx", 10.10}}}}}));
    auto& centre = JQStockMarketCenter::shareInstance();
    centre.addStockWithMarket(0, "600000");
    centre.updateStocksPrice();
    // Draining runs the queued work, so the reply has reached the centre before the price is
    // looked up.
    runtime.drain();
    // A failed ASSERT in a helper only returns from the helper; the calling test would carry on
    // without a price.
    ASSERT_TRUE(centre.latestPriceOfStockWithMarket(0, "600000"));
  }
  // Each call makes a new object, with prices on both sides of the previous close of 10.00 so that
  // both colours occur. The amplitude is a fraction: 0.0523 is shown as 5.23%.
  static std::shared_ptr<JQStockDetail> detail() {
    auto d = std::make_shared<JQStockDetail>();
    d->stockMarket = 0;
    d->stockCode = "600000";
    d->stockName = "浦发银行";
    d->preClosePrice = 10.00;
    d->openPrice = 10.10;
    d->upperLimit = 11.00;
    d->lowerLimit = 9.00;
    d->highPrice = 10.60;
    d->lowPrice = 9.90;
    d->totalValueTrade = 250000000;
    d->amplitude = 0.0523;
    return d;
  }
  std::shared_ptr<JQStockSummaryView> summary = JQStockSummaryView::make();
};

TEST_F(StockSummaryTest, TitleShowsMarketAndCode) {
  JQStockTitleView title({0, 0, 100, 44});
  JQStock stock = JQStock::instanceWithMarket(0, "600000");
  stock.stockName = "浦发银行";
  title.setStock(stock);
  EXPECT_EQ(title.nameLabel()->text(), "浦发银行");
  EXPECT_EQ(title.codeLabel()->text(), "SH600000");
  // The same title view is used again, which shows that a second stock replaces the first one's
  // code.
  title.setStock(JQStock::instanceWithMarket(1, "000001"));
  EXPECT_EQ(title.codeLabel()->text(), "SZ000001");
  EXPECT_EQ(title.nameLabel()->frame().y(), 10);
  EXPECT_EQ(title.codeLabel()->frame().y(), title.nameLabel()->frame().maxY());
}

TEST_F(StockSummaryTest, QuoteBlockColoursTellTheDirection) {
  // A row holds a reference to the label, not its text, so check reads whatever the label shows at
  // that moment.
  struct Shown {
    const JQStockPriceLabel& label;
    const char* text;
    kit::Color color;
  };
  auto check = [](const std::vector<Shown>& rows, const char* when) {
    for (const auto& row : rows) {
      EXPECT_EQ(row.label.text(), row.text) << when;
      EXPECT_EQ(row.label.textColor(), row.color) << when << " " << row.text;
    }
  };
  // Before a quote every label reads "--"; without a latest price the first three stay so.
  auto d = detail();
  summary->setStockDetail(d);
  check({{*summary->currentPrice(), "--", kGray}, {*summary->increasePer(), "--", kGray}}, "no latest price");

  pricePolled();
  // This is the same object as before, and the view must still refresh, because only the latest
  // price has changed. The summary cell differs: it ignores a detail it already has.
  summary->setStockDetail(d);
  // Against the previous close the latest price gives 10.50 - 10.00 = 0.50, and 0.50 / 10.00 =
  // 5.00%. The turnover of 250000000 is 2.5 hundred millions, cut to 2.00.
  check({{*summary->currentPrice(), "10.50", kRed},
         {*summary->increasedValue(), "0.50", kRed},
         {*summary->increasePer(), "5.00%", kRed},
         {*summary->openPrice(), "10.10", kRed},
         {*summary->preClosePrice(), "10.00", kGreen},
         {*summary->higherPrice(), "11.00", kRed},
         {*summary->lowerPrice(), "9.00", kGreen},
         {*summary->highestPrice(), "10.60", kRed},
         {*summary->lowestPrice(), "9.90", kGreen},
         {*summary->tradeAmount(), "2.00", kRed},
         {*summary->amp(), "5.23%", kRed}},
        "with a quote");

  // A market's turnover, far beyond 32 bits as the partner sends it: read whole, and
  // shown in whole hundreds of millions.
  for (const auto& [sent, shown] : {std::pair<int64_t, const char*>{136812345678, "1368.00"},
                                    {6325000000, "63.00"}}) {
    // The value goes through the parser so that a narrowing there would show up as well.
    // 136812345678 is 1368.12 hundred millions and reads 1368.00; 6325000000 is 63.25 and reads
    // 63.00.
    d->totalValueTrade =
        JQStockDetail::parseFromApiResponse(nlohmann::json{{"totalValueTrade", sent}}).totalValueTrade;
    summary->setStockDetail(d);
    check({{*summary->tradeAmount(), shown, kRed}}, "a turnover beyond 32 bits");
  }

  // Turnover under a hundred million and no amplitude; no upper limit.
  d->totalValueTrade = 99999999;
  d->amplitude = 0;
  d->upperLimit = 0;
  summary->setStockDetail(d);
  // Zeros do not all look alike: 99999999 comes to 0 whole hundred millions and reads "--", as
  // does the missing limit, while an amplitude of 0 is still shown as a percentage.
  check({{*summary->tradeAmount(), "--", kGray}, {*summary->amp(), "0.00%", kGray}, {*summary->higherPrice(), "--", kGray}},
        "small values");

  // No detail: step 4 reads as zeros; the latest price stays.
  summary->setStockDetail(nullptr);
  // The current price comes from the market centre and not from the detail, so it survives the
  // null.
  check({{*summary->openPrice(), "--", kGray},
         {*summary->lowerPrice(), "0.00", kGreen},
         {*summary->amp(), "0.00%", kGray},
         {*summary->currentPrice(), "10.50", kRed}},
        "no detail");
}

TEST_F(StockSummaryTest, CellStartsOnTheTimeShareChartAndMakesTheKLineOnDemand) {
  auto cell = JQStockSummaryCell::make({{"minuteTitle", "分时"}, {"dailyTitle", "日K"}, {"minuteSelected", true}});
  ASSERT_TRUE(cell->summaryView()) << "the quote block comes from its interface file";
  EXPECT_EQ(cell->summaryView()->superview(), cell->sumaryPlaceHolder());
  ASSERT_TRUE(cell->minuteDataView());
  EXPECT_EQ(cell->minuteDataView()->superview(), cell->chartContainer());
  EXPECT_FALSE(cell->dailyDataView());

  auto daily = std::make_shared<JQStockDailyDataVO>();
  // The K-line view does not exist yet, so the cell itself has to hold this series until
  // viewDailyViewAction makes the view.
  cell->setStockDailyVO(daily);
  auto minutes = std::make_shared<JQStockMinuteDataVO>();
  cell->setMinuteDataVO(minutes);
  // Shared pointers compare by address, so the chart must hold this very object and not a copy.
  EXPECT_EQ(cell->minuteDataView()->stockMinuteDataVO(), minutes);

  cell->viewDailyViewAction();
  ASSERT_TRUE(cell->dailyDataView());
  EXPECT_EQ(cell->dailyDataView()->stockDailyDataVO(), daily) << "the daily series kept for it";
  // The chart in use is the last subview of the container; switching back puts the time-share
  // chart last again.
  EXPECT_EQ(cell->chartContainer()->subviews().back(), cell->dailyDataView());
  EXPECT_TRUE(cell->btnDaily()->isSelected());
  EXPECT_FALSE(cell->btnMinute()->isSelected());
  cell->viewMinuteViewAction();
  EXPECT_EQ(cell->chartContainer()->subviews().back(), cell->minuteDataView());
  EXPECT_TRUE(cell->btnMinute()->isSelected());

  auto d = detail();
  cell->setStockDetail(d);
  EXPECT_EQ(cell->summaryView()->stockDetail(), d);
  // The detail is cleared behind the cell's back. If the cell passed the same detail on again, the
  // summary would no longer be empty, so the null below proves that the call was dropped.
  cell->summaryView()->setStockDetail(nullptr);
  cell->setStockDetail(d);
  EXPECT_FALSE(cell->summaryView()->stockDetail()) << "the same detail again changes nothing";
}

}  // namespace
}  // namespace stock
