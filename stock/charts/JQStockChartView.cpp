/*
 * Draws the parts both charts have in common on a grid of seven equal rows, and gives the style
 * properties their starting values. The subclasses call the drawing helpers from their own draw
 * pass, passing the same canvas, so stroke settings made here carry over into what they draw next.
 */
#include "stock/charts/JQStockChartView.h"

#include "kit/gfx/Canvas.h"
#include "stock/views/JQViewUtils.h"

namespace stock {

JQStockChartView::JQStockChartView(kit::Rect frame) : kit::View(frame) { setDefaultProperties(); }

void JQStockChartView::setDefaultProperties() {
  setBackgroundColor(kit::Color::white());
  frameBorderColor_ = kit::Color::white(0.878);
  dashLineColor_ = kit::Color::white(0.914);
  textFont_ = kit::Font::system(10);
  textColor_ = kit::Color::white(0.412);
  minuteLineColor_ = {0.475, 0.78, 0.969, 1};
  avgLineColor_ = {1.0, 0.545, 0.588, 1};
  volColor_ = {1.0, 0.796, 0.357, 1};
}

void JQStockChartView::dashedLine(kit::Canvas& canvas, kit::Point from, kit::Point to, const kit::Color& color) const {
  canvas.setLineWidth(1);
  // The dash stays set on the canvas afterwards, so a caller clears it before stroking solid
  // lines.
  canvas.setLineDash({2, 2}, 0);
  canvas.setStrokeColor(color);
  canvas.moveTo(from);
  canvas.lineTo(to);
  canvas.strokePath();
}

void JQStockChartView::drawFrameAndRows(kit::Canvas& canvas, const kit::Rect& rect, int emphasised) const {
  canvas.setLineWidth(1);
  canvas.setLineDash({});
  canvas.setStrokeColor(frameBorderColor_);
  canvas.strokeRect(rect);
  double rowHeight = rect.height() / 7;
  for (int i = 0; i <= 5; ++i) {
    double y = i * rowHeight;
    // Passing -1 emphasises no row, since i starts at 0.
    dashedLine(canvas, {0, y}, {rect.width(), y}, i == emphasised ? textColor_ : dashLineColor_);
  }
}

void JQStockChartView::drawVolumeLabels(kit::Canvas& canvas, double rowHeight, double maxVolume) const {
  // A largest volume of 500000 prints 50 here and 25 one row lower.
  canvas.drawText(jqTwoDecimals(maxVolume / 10000) + "万", {0, 5 * rowHeight}, textFont_, textColor_);
  canvas.drawText(jqTwoDecimals(maxVolume / 20000) + "万", {0, 6 * rowHeight}, textFont_, textColor_);
}

}  // namespace stock
