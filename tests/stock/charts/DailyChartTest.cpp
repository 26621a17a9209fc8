// The K-line chart's geometry on the recording canvas: a 300 x 210 chart on a screen of
// scale 2 has rows of 30 points; three days make candles 100 wide with 1-point gaps.
#include "stock/charts/JQStockDailyDataView.h"

#include "../support/Recording.h"
#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::texts;

const kit::Color kRed{0.918, 0, 0.078, 1}, kGreen{0.141, 0.643, 0.255, 1}, kText = kit::Color::white(0.412);

struct Day {
  double open, close, high, low;
  int64_t volume;
};

std::shared_ptr<JQStockDailyDataVO> series(const std::vector<Day>& days, bool dates = true) {
  auto vo = std::make_shared<JQStockDailyDataVO>();
  for (const Day& d : days) {
    JQStockDailyData day;
    day.openPx = d.open;
    day.closePx = d.close;
    day.highPx = d.high;
    day.lowPx = d.low;
    day.volToday = d.volume;
    vo->addFromStockDailyData(day);
  }
  if (dates) {
    vo->startDate = "20260226";
    vo->endDate = "20260302";
  }
  return vo;
}

void expectRect(const kit::Rect& got, const kit::Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x(), want.x(), 1e-6) << what;
  EXPECT_NEAR(got.y(), want.y(), 1e-6) << what;
  EXPECT_NEAR(got.width(), want.width(), 1e-6) << what;
  EXPECT_NEAR(got.height(), want.height(), 1e-6) << what;
}

class DailyChartTest : public testing::StockUiTest {
protected:
  std::shared_ptr<JQStockDailyDataView> chart = JQStockDailyDataView::make({0, 0, 300, 210});
};

TEST_F(DailyChartTest, CandlesWicksVolumeScaleAndDates) {
  // A rising day, a falling day, and a day that closes at its open (red, 1 point high,
  // no volume). Highest high 12, lowest low 10: y = (12 - p) x 60.
  chart->setStockDailyDataVO(series({{10.5, 11.5, 12.0, 10.2, 300}, {11.5, 10.8, 11.8, 10.0, 150},
                                     {11.0, 11.0, 11.2, 10.9, 0}}));
  auto canvas = testing::record(*chart);

  auto drawn = texts(canvas);
  const std::vector<testing::DrawnText> labels = {
      {"12.00", 0, 0, kText},     {"11.50", 0, 30, kText}, {"11.00", 0, 60, kText},   {"10.50", 0, 90, kText},
      {"10.00", 0, 120, kText},   {"20260226", 0, 138, kText}, {"20260302", 256, 138, kText},
      {"0.03万", 0, 150, kText},  {"0.01万", 0, 180, kText}};
  ASSERT_EQ(drawn.size(), labels.size()) << canvas.describe();
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(drawn[i].text, labels[i].text);
    EXPECT_DOUBLE_EQ(drawn[i].x, labels[i].x) << labels[i].text;
    EXPECT_DOUBLE_EQ(drawn[i].y, labels[i].y) << labels[i].text;
  }

  // The scale and the dates lie under the wicks and candles, drawn before them.
  EXPECT_LT(testing::lastTextAt(canvas, {"12.00", "10.00", "20260226", "20260302"}), testing::firstShapeAt(canvas));

  // Wicks through the body's middle, in the day's colour.
  struct Wick {
    double x, top, bottom;
    kit::Color color;
  };
  const std::vector<Wick> wicks = {{49.5, 0, 108, kRed}, {149.5, 12, 120, kGreen}, {249.5, 48, 66, kRed}};
  std::vector<const kit::DrawCommand*> solid;
  for (const auto& c : canvas.commands())
    if (c.as<kit::draw::StrokePath>() && c.state.dash.empty()) solid.push_back(&c);
  ASSERT_EQ(solid.size(), wicks.size());
  for (size_t i = 0; i < wicks.size(); ++i) {
    const auto& path = solid[i]->as<kit::draw::StrokePath>()->path;
    kit::Point top = std::get<kit::path::Move>(path[0]).to, bottom = std::get<kit::path::Line>(path[1]).to;
    EXPECT_NEAR(top.x, wicks[i].x, 1e-6) << i;
    EXPECT_NEAR(top.y, wicks[i].top, 1e-6) << i;
    EXPECT_NEAR(bottom.x, wicks[i].x, 1e-6) << i;
    EXPECT_NEAR(bottom.y, wicks[i].bottom, 1e-6) << i;
    EXPECT_EQ(solid[i]->state.strokeColor, wicks[i].color) << i;
  }

  // One fill per direction: bodies and volume bars together.
  std::vector<const kit::DrawCommand*> fills;
  for (const auto& c : canvas.commands())
    if (c.as<kit::draw::FillPath>()) fills.push_back(&c);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0]->state.fillColor, kRed);
  EXPECT_EQ(fills[1]->state.fillColor, kGreen);
  auto box = [&](size_t fill, size_t i) {
    return std::get<kit::path::Box>(fills[fill]->as<kit::draw::FillPath>()->path.at(i)).rect;
  };
  ASSERT_EQ(fills[0]->as<kit::draw::FillPath>()->path.size(), 4u);
  ASSERT_EQ(fills[1]->as<kit::draw::FillPath>()->path.size(), 2u);
  expectRect(box(0, 0), {0, 30, 99, 61}, "rising body");
  expectRect(box(0, 1), {0, 150, 99, 60}, "rising bar");
  expectRect(box(0, 2), {200, 60, 99, 1}, "body of a day closing at its open");
  expectRect(box(0, 3), {200, 210, 99, 0}, "bar of a day without volume");
  expectRect(box(1, 0), {100, 30, 99, 43}, "falling body");
  expectRect(box(1, 1), {100, 180, 99, 30}, "falling bar");
}

TEST_F(DailyChartTest, DaysWithoutVolumeDrawNoBars) {
  chart->setStockDailyDataVO(series({{10, 11, 11, 10, 0}, {11, 10.5, 11.2, 10.4, 0}}));
  auto canvas = testing::record(*chart);
  size_t boxes = 0;
  for (const auto& fill : canvas.all<kit::draw::FillPath>()) {
    for (const auto& element : fill.path) {
      kit::Rect r = std::get<kit::path::Box>(element).rect;
      EXPECT_TRUE(std::isfinite(r.y()) && std::isfinite(r.height()));
      EXPECT_LE(r.maxY(), 4 * 30 + 1) << "only bodies, in the price area";
      ++boxes;
    }
  }
  EXPECT_EQ(boxes, 2u);
  EXPECT_EQ(texts(canvas).size(), 5u + 2u) << "scale and dates, no volume labels";
}

TEST_F(DailyChartTest, FlatOrEmptySeriesAndOneDayOnly) {
  // No data, no days, or every high and low equal: the border and six dashed rows.
  for (auto data : {std::shared_ptr<JQStockDailyDataVO>(), series({}), series({{10, 10, 10, 10, 5}, {10, 10, 10, 10, 7}})}) {
    chart->setStockDailyDataVO(data);
    auto canvas = testing::record(*chart);
    ASSERT_EQ(canvas.commands().size(), 7u) << canvas.describe();
    EXPECT_TRUE(canvas.commands()[0].as<kit::draw::StrokeRect>());
  }
  // Without both dates none is drawn; one day spans the width less the gap.
  auto one = series({{10, 11, 11.5, 9.5, 40}}, false);
  one->startDate = "20260302";
  chart->setStockDailyDataVO(one);
  auto canvas = testing::record(*chart);
  for (const auto& t : texts(canvas)) EXPECT_NE(t.text, "20260302");
  expectRect(std::get<kit::path::Box>(canvas.all<kit::draw::FillPath>()[0].path[0]).rect, {0, 30, 299, 61}, "body");
}

}  // namespace
}  // namespace stock
