/*
 * Draws one stock's days as candles over volume bars, scaled so that the highest price lies on the
 * top line and the lowest on the line four rows down. A new data object only marks the view for
 * redrawing; each draw then works everything out again from the stored object. Wicks are stroked
 * day by day, while bodies and bars are collected by colour and filled together at the end.
 */
#include "stock/charts/JQStockDailyDataView.h"

#include "kit/gfx/Canvas.h"
#include "kit/gfx/TextMetrics.h"
#include "stock/views/JQViewUtils.h"

#include <algorithm>
#include <cmath>

namespace stock {

void JQStockDailyDataView::setStockDailyDataVO(std::shared_ptr<const JQStockDailyDataVO> data) {
  if (data == data_) return;
  data_ = std::move(data);
  setNeedsDisplay();
}

void JQStockDailyDataView::drawRect(kit::Canvas& canvas, const kit::Rect& rect) {
  displayed();
  const double width = rect.width(), height = rect.height();
  const double rowHeight = height / 7;
  drawFrameAndRows(canvas, rect, -1);

  // Leaving here also keeps the candle width below from being divided by zero days.
  if (!data_ || data_->readOnlyDailyDatas().empty()) return;
  const auto& days = data_->readOnlyDailyDatas();
  const double candleWidth = static_cast<float>(width) / static_cast<float>(days.size());
  const double maxHigh = data_->maxHighPrice;
  const double step = (maxHigh - data_->minLowPrice) / 4;
  // Written as a negation so that a NaN step leaves as well as a zero or negative one; the price
  // range divides in yOf.
  if (!(step > 0)) return;

  // The price scale and the dates, under the candles drawn after them.
  for (int k = 0; k <= 4; ++k)
    canvas.drawText(jqTwoDecimals(maxHigh - k * step), {0, k * rowHeight}, textFont(), textColor());
  if (data_->startDate && data_->endDate) {
    kit::Size start = kit::TextMetrics::size(*data_->startDate, textFont(), 0);
    kit::Size end = kit::TextMetrics::size(*data_->endDate, textFont(), 0);
    // Subtracting the text height rests both dates on the line where the volume area begins.
    canvas.drawText(*data_->startDate, {0, 5 * rowHeight - start.height}, textFont(), textColor());
    canvas.drawText(*data_->endDate, {width - end.width, 5 * rowHeight - end.height}, textFont(), textColor());
  }

  const double range = static_cast<float>(maxHigh - data_->minLowPrice);
  // Higher prices get smaller y. With a high of 12 and a low of 8, a price of 11 gives 1 / 4 of
  // four rows, so it lies one row down.
  auto yOf = [&](double price) { return (maxHigh - price) / range * (4 * rowHeight); };
  const double scale = JQViewUtils::screenScale();
  // At a screen scale of 2 a body is 1 narrower than its slot, at 3 it is 2 narrower, and at 1
  // neighbours touch.
  const double bodyWidth = candleWidth - scale + 1;
  const bool hasVolume = data_->maxVol > 0;

  std::vector<kit::Rect> rising, falling;
  canvas.setLineDash({});
  canvas.setLineWidth(1);
  for (size_t i = 0; i < days.size(); ++i) {
    const JQStockDailyData& day = days[i];
    const double x = candleWidth * static_cast<double>(i);
    const double yOpen = yOf(day.openPx), yClose = yOf(day.closePx);
    // The added 1 keeps a day that closed at its opening price visible as a thin bar.
    const kit::Rect body{x, std::min(yOpen, yClose), bodyWidth, std::abs(yOpen - yClose) + 1};
    const bool up = day.closePx >= day.openPx;
    auto& path = up ? rising : falling;
    path.push_back(body);
    if (hasVolume) {
      double barHeight = static_cast<float>(day.volToday) / static_cast<float>(data_->maxVol) *
                         static_cast<float>(2 * rowHeight);
      path.push_back({x, height - barHeight, bodyWidth, barHeight});
    }
    const double wickX = body.x() + body.width() / 2;
    canvas.setStrokeColor(up ? red() : green());
    canvas.moveTo({wickX, yOf(day.highPx)});
    canvas.lineTo({wickX, yOf(day.lowPx)});
    // Stroked at once because the colour changes by day; the bodies filled later cover the middle
    // of each wick.
    canvas.strokePath();
  }
  canvas.setStrokeColor(kit::Color::clear());
  for (auto [rects, color] : {std::pair{&rising, red()}, std::pair{&falling, green()}}) {
    if (rects->empty()) continue;
    canvas.setFillColor(color);
    for (const auto& r : *rects) canvas.addRect(r);
    canvas.fillPath();
  }

  if (hasVolume) drawVolumeLabels(canvas, rowHeight, static_cast<double>(data_->maxVol));
}

}  // namespace stock
