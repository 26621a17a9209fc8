/*
 * Draws one trading day as 240 minute slots across the full width, with a price line above and
 * volume bars below. The grid and time axis come first and need no data; the scales, line and bars
 * follow only when there is a positive highest price. A single pass over the minutes builds the
 * line as the canvas's current path and gathers the bars aside, and both are painted after it.
 */
#include "stock/charts/JQStockMinuteDataView.h"

#include "kit/gfx/Canvas.h"
#include "kit/gfx/TextMetrics.h"
#include "stock/views/JQViewUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace stock {
namespace {

std::string percent(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f%%", value);
  return text;
}

}  // namespace

void JQStockMinuteDataView::setStockMinuteDataVO(std::shared_ptr<const JQStockMinuteDataVO> data) {
  if (data == data_) return;
  data_ = std::move(data);
  setNeedsDisplay();
}

void JQStockMinuteDataView::drawRect(kit::Canvas& canvas, const kit::Rect& rect) {
  displayed();
  const double width = rect.width(), height = rect.height();
  const double rowHeight = height / 7;
  const double colWidth = width / 4;
  const double pointWidth = 4 * colWidth / 240;

  // Border, six rows (the previous close emphasised) and three columns.
  drawFrameAndRows(canvas, rect, 2);
  for (int j = 0; j <= 2; ++j) dashedLine(canvas, {j * colWidth, 0}, {j * colWidth, height}, dashLineColor());

  // The time axis, bottoms on the top of the volume area.
  struct Tick {
    const char* text;
    double x;  // where the label is anchored
    double anchor;  // 0 left edge, 0.5 centre, 1 right edge
  };
  // Each column holds 60 of the 240 slots, so slot 60 falls on the 10:30 line. The midday break
  // has no slots, which is why 11:30 and 13:00 share the middle label.
  const Tick ticks[] = {{"9:30", 0, 0},
                        {"10:30", colWidth, 0.5},
                        {"11:30/13:00", 2 * colWidth, 0.5},
                        {"14:00", 3 * colWidth, 0.5},
                        {"15:00", 4 * colWidth, 1}};
  for (const Tick& tick : ticks) {
    kit::Size size = kit::TextMetrics::size(tick.text, textFont(), 0);
    // The anchor is the share of the label's width that lies left of x: a label 40 wide centred on
    // x = 100 starts at 80, and the last one ends at the right edge.
    canvas.drawText(tick.text, {tick.x - size.width * tick.anchor, 5 * rowHeight - size.height}, textFont(),
                    textColor());
  }

  if (!data_ || data_->maxTradePrice <= 0) return;
  const double preClose = data_->preClosePrice;
  // The larger distance sets both halves of the scale. With a previous close of 10, a high of 10.6
  // and a low of 9.8 it is 0.6, so the scale runs from 9.4 to 10.6.
  const double maxDiff =
      std::max(std::abs(data_->maxTradePrice - preClose), std::abs(data_->minTradePrice - preClose));
  const double middle = 2 * rowHeight;

  // The price and percentage scale, under the line and the bars drawn after it.
  if (preClose != 0 && maxDiff > 0) {
    struct ScaleRow {
      double y;
      double price;
      std::string right;
      kit::Color color;
    };
    // With a previous close of 10 and a difference of 0.6 these are 3 and 6 percent. The lower
    // rows reuse them without a minus sign; the green colour marks the fall.
    const double halfPercent = maxDiff / 2 / preClose * 100;
    const double fullPercent = maxDiff / preClose * 100;
    const ScaleRow rows[] = {{0, preClose + maxDiff, percent(fullPercent), red()},
                             {rowHeight, preClose + maxDiff / 2, percent(halfPercent), red()},
                             {middle, preClose, "0.00%", textColor()},
                             {3 * rowHeight, preClose - maxDiff / 2, percent(halfPercent), green()},
                             {4 * rowHeight, preClose - maxDiff, percent(fullPercent), green()}};
    for (const ScaleRow& row : rows) {
      canvas.drawText(jqTwoDecimals(row.price), {0, row.y}, textFont(), row.color);
      double rightWidth = kit::TextMetrics::width(row.right, textFont());
      canvas.drawText(row.right, {4 * colWidth - rightWidth, row.y}, textFont(), row.color);
    }
  }

  // One pass over the trading minutes: the price line and the volume bars.
  const auto& minutes = data_->readOnlyMinutesData();
  // Guards the division by the largest volume further down.
  const bool hasVolume = data_->maxQty > 0;
  std::vector<kit::Rect> bars;
  bool started = false;
  for (int k = 0; k < 240; ++k) {
    auto it = minutes.find(k);
    // A minute without data takes no part: the line runs straight from the previous known minute
    // to the next, and the slot has no bar.
    if (it == minutes.end()) continue;
    const JQStockMinuteData& minute = it->second;
    const double x = pointWidth * k;
    // Without a range (every price at the previous close) the line lies on the middle.
    const double offset = maxDiff > 0 ? std::abs(minute.tradePrice - preClose) / maxDiff * middle : 0;
    // The offset has no sign, so the comparison picks the side. With a previous close of 10 and a
    // range of 0.6, a price of 10.3 is half of the two rows above the middle, at y = one row.
    const double y = minute.tradePrice > preClose ? middle - offset : middle + offset;
    if (!started) {
      canvas.moveTo({x, y});
      started = true;
    } else {
      canvas.lineTo({x, y});
    }
    if (hasVolume) {
      float ratio = static_cast<float>(minute.tradeQty) / static_cast<float>(data_->maxQty);
      // The largest volume fills both volume rows, and half of it fills one.
      double barHeight = static_cast<double>(ratio * static_cast<float>(rowHeight)) * 2;
      // Kept in a list because the price line is still being built as the canvas's path; a
      // rectangle added now would be stroked with it.
      bars.push_back({x, height - barHeight, pointWidth, barHeight});
    }
  }
  // The grid's dash is still set, so it is cleared before the price line.
  canvas.setLineDash({});
  canvas.setLineWidth(1);
  canvas.setStrokeColor(avgLineColor());
  if (started) canvas.strokePath();

  // The bars as one area, filled and outlined.
  if (!bars.empty()) {
    canvas.setFillColor(volColor());
    canvas.setStrokeColor(volColor());
    for (const auto& bar : bars) canvas.addRect(bar);
    canvas.fillPath();
    // The fill used up the path, so the rectangles are added again for the outline.
    for (const auto& bar : bars) canvas.addRect(bar);
    canvas.strokePath();
  }

  if (hasVolume) drawVolumeLabels(canvas, rowHeight, static_cast<double>(data_->maxQty));
}

}  // namespace stock
