// The time-share chart's geometry on the recording canvas: a 320 x 210 chart has rows of
// 30 points, columns of 80 and minutes of 4/3 points.
#include "stock/charts/JQStockMinuteDataView.h"

#include "../support/Recording.h"
#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace stock {
namespace {

using kit::draw::StrokePath;
using testing::texts;

const kit::Color kRed{0.918, 0, 0.078, 1}, kGreen{0.141, 0.643, 0.255, 1}, kText = kit::Color::white(0.412);

class MinuteChartTest : public testing::StockUiTest {
protected:
  std::shared_ptr<JQStockMinuteDataView> chart = JQStockMinuteDataView::make({0, 0, 320, 210});

  static std::shared_ptr<JQStockMinuteDataVO> series(double preClose,
                                                     std::vector<std::tuple<const char*, double, int64_t>> points) {
    auto vo = std::make_shared<JQStockMinuteDataVO>();
    vo->preClosePrice = preClose;
    for (auto [time, price, qty] : points) {
      JQStockMinuteData point;
      point.time = time;
      point.tradePrice = price;
      point.tradeQty = qty;
      vo->addFromStockMinuteData(point);
    }
    return vo;
  }
  // The solid strokes (the price line and the bar outlines), in order.
  static std::vector<kit::Path> solidStrokes(const kit::RecordingCanvas& canvas) {
    std::vector<kit::Path> out;
    for (const auto& c : canvas.commands())
      if (auto* s = c.as<StrokePath>(); s && c.state.dash.empty()) out.push_back(s->path);
    return out;
  }
};

TEST_F(MinuteChartTest, EmptyChartIsTheGridAndTheTimeAxis) {
  for (bool withEmptyData : {false, true}) {
    if (withEmptyData) chart->setStockMinuteDataVO(std::make_shared<JQStockMinuteDataVO>());
    auto canvas = testing::record(*chart);
    ASSERT_EQ(canvas.all<kit::draw::StrokeRect>().size(), 1u);
    EXPECT_EQ(canvas.all<kit::draw::StrokeRect>()[0].rect, (kit::Rect{0, 0, 320, 210}));

    // Six dashed rows (none at 180), the previous close in the text colour; three columns.
    struct Line {
      kit::Point from, to;
      kit::Color color;
    };
    const kit::Color grid = kit::Color::white(0.914);
    const std::vector<Line> expected = {
        {{0, 0}, {320, 0}, grid},     {{0, 30}, {320, 30}, grid},   {{0, 60}, {320, 60}, kText},
        {{0, 90}, {320, 90}, grid},   {{0, 120}, {320, 120}, grid}, {{0, 150}, {320, 150}, grid},
        {{0, 0}, {0, 210}, grid},     {{80, 0}, {80, 210}, grid},   {{160, 0}, {160, 210}, grid}};
    std::vector<Line> dashed;
    for (const auto& c : canvas.commands()) {
      auto* s = c.as<StrokePath>();
      if (!s || c.state.dash != std::vector<double>{2, 2}) continue;
      ASSERT_EQ(s->path.size(), 2u);
      dashed.push_back({std::get<kit::path::Move>(s->path[0]).to, std::get<kit::path::Line>(s->path[1]).to,
                        c.state.strokeColor});
      EXPECT_EQ(c.state.lineWidth, 1);
    }
    ASSERT_EQ(dashed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(dashed[i].from, expected[i].from) << i;
      EXPECT_EQ(dashed[i].to, expected[i].to) << i;
      EXPECT_EQ(dashed[i].color, expected[i].color) << i;
    }

    // The time axis sits on the volume area (labels 12 high, digits 5.5 wide).
    const std::vector<testing::DrawnText> axis = {{"9:30", 0, 138, kText},
                                                  {"10:30", 66.5, 138, kText},
                                                  {"11:30/13:00", 130.5, 138, kText},
                                                  {"14:00", 226.5, 138, kText},
                                                  {"15:00", 293, 138, kText}};
    auto drawn = texts(canvas);
    ASSERT_EQ(drawn.size(), axis.size()) << canvas.describe();
    for (size_t i = 0; i < axis.size(); ++i) {
      EXPECT_EQ(drawn[i].text, axis[i].text);
      EXPECT_DOUBLE_EQ(drawn[i].x, axis[i].x) << axis[i].text;
      EXPECT_DOUBLE_EQ(drawn[i].y, axis[i].y) << axis[i].text;
      EXPECT_EQ(drawn[i].color, axis[i].color);
    }
    EXPECT_TRUE(solidStrokes(canvas).empty());
    EXPECT_TRUE(canvas.all<kit::draw::FillPath>().empty());
  }
}

TEST_F(MinuteChartTest, ScaleLabelsLineAndBars) {
  // 09:32 is missing (the line joins across it); 15:00 has slot 240 and is never drawn.
  chart->setStockMinuteDataVO(series(10.00, {{"09:30", 10.00, 1000},
                                             {"09:31", 10.50, 1234567},
                                             {"09:33", 9.80, 617284},
                                             {"15:00", 10.20, 10}}));
  auto canvas = testing::record(*chart);

  // Five rows of price and unsigned percentage, ending at the right edge.
  const std::vector<testing::DrawnText> scale = {
      {"10.50", 0, 0, kRed},       {"5.00%", 293.5, 0, kRed},     {"10.25", 0, 30, kRed},
      {"2.50%", 293.5, 30, kRed},  {"10.00", 0, 60, kText},      {"0.00%", 293.5, 60, kText},
      {"9.75", 0, 90, kGreen},     {"2.50%", 293.5, 90, kGreen}, {"9.50", 0, 120, kGreen},
      {"5.00%", 293.5, 120, kGreen}};
  auto drawn = texts(canvas);
  ASSERT_EQ(drawn.size(), 5 + scale.size() + 2) << canvas.describe();
  for (size_t i = 0; i < scale.size(); ++i) {
    EXPECT_EQ(drawn[5 + i].text, scale[i].text) << i;
    EXPECT_DOUBLE_EQ(drawn[5 + i].x, scale[i].x) << scale[i].text;
    EXPECT_DOUBLE_EQ(drawn[5 + i].y, scale[i].y) << scale[i].text;
    EXPECT_EQ(drawn[5 + i].color, scale[i].color) << scale[i].text;
  }
  // The scale lies under the price line and the bars, drawn before them.
  EXPECT_LT(testing::lastTextAt(canvas, {"10.50", "5.00%", "9.50"}), testing::firstShapeAt(canvas));
  // Volume in ten thousands at the top and the middle of the volume area.
  EXPECT_EQ(drawn[15].text, "123.46万");
  EXPECT_EQ(drawn[15].y, 150);
  EXPECT_EQ(drawn[16].text, "61.73万");
  EXPECT_EQ(drawn[16].y, 180);

  // The price line: the close on the middle, the high at the top, 9.80 at 60 + 24.
  auto strokes = solidStrokes(canvas);
  ASSERT_EQ(strokes.size(), 2u);
  const kit::Path line = {kit::path::Move{{0, 60}}, kit::path::Line{{4.0 / 3, 0}}, kit::path::Line{{4, 84}}};
  ASSERT_EQ(strokes[0].size(), line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    kit::Point got = i == 0 ? std::get<kit::path::Move>(strokes[0][i]).to : std::get<kit::path::Line>(strokes[0][i]).to;
    kit::Point want = i == 0 ? std::get<kit::path::Move>(line[i]).to : std::get<kit::path::Line>(line[i]).to;
    EXPECT_NEAR(got.x, want.x, 1e-9) << i;
    EXPECT_NEAR(got.y, want.y, 1e-9) << i;
  }

  // One area of bars, filled and outlined in the volume colour; the largest fills rows 5-6.
  auto fills = canvas.all<kit::draw::FillPath>();
  ASSERT_EQ(fills.size(), 1u);
  ASSERT_EQ(fills[0].path.size(), 3u);
  EXPECT_EQ(fills[0].path, strokes[1]);
  auto bar = [&](size_t i) { return std::get<kit::path::Box>(fills[0].path[i]).rect; };
  EXPECT_NEAR(bar(1).x(), 4.0 / 3, 1e-9);
  EXPECT_NEAR(bar(1).y(), 150, 1e-4);
  EXPECT_NEAR(bar(1).height(), 60, 1e-4);
  EXPECT_NEAR(bar(1).width(), 4.0 / 3, 1e-9);
  EXPECT_NEAR(bar(2).height(), 30, 1e-3);
  EXPECT_NEAR(bar(2).x(), 4, 1e-9);
}

TEST_F(MinuteChartTest, ZeroRangesDrawAFlatLineAndNoBars) {
  // Every price at the previous close and no volume: nothing to scale by.
  chart->setStockMinuteDataVO(series(10.00, {{"09:30", 10.00, 0}, {"10:00", 10.00, 0}, {"13:00", 10.00, 0}}));
  auto canvas = testing::record(*chart);
  auto strokes = solidStrokes(canvas);
  ASSERT_EQ(strokes.size(), 1u);
  for (const auto& element : strokes[0]) {
    kit::Point p = std::holds_alternative<kit::path::Move>(element) ? std::get<kit::path::Move>(element).to
                                                                    : std::get<kit::path::Line>(element).to;
    EXPECT_EQ(p.y, 60);
    EXPECT_TRUE(std::isfinite(p.x));
  }
  EXPECT_TRUE(canvas.all<kit::draw::FillPath>().empty());
  EXPECT_EQ(texts(canvas).size(), 5u) << "time axis only: no scale, no volume labels";

  // Without a previous close the line and bars are drawn but there is no scale.
  chart->setStockMinuteDataVO(series(0, {{"09:30", 10.00, 5}, {"09:31", 10.50, 10}}));
  canvas = testing::record(*chart);
  EXPECT_EQ(solidStrokes(canvas).size(), 2u);
  EXPECT_EQ(texts(canvas).size(), 5u + 2u);
}

TEST_F(MinuteChartTest, OnlyANewDataObjectRedraws) {
  auto data = series(10, {{"09:30", 10.1, 5}});
  chart->setStockMinuteDataVO(data);
  int requests = chart->displayRequests();
  chart->setStockMinuteDataVO(data);
  EXPECT_EQ(chart->displayRequests(), requests);
  chart->setStockMinuteDataVO(series(10, {{"09:30", 10.1, 5}}));
  EXPECT_EQ(chart->displayRequests(), requests + 1);
  chart->setStockMinuteDataVO(nullptr);
  EXPECT_EQ(chart->displayRequests(), requests + 2);
}

}  // namespace
}  // namespace stock
