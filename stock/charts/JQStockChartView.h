#pragma once
// What the two stock charts share: a white view that draws itself completely from one
// data object, with the same seven style properties and direction colours. Setting a
// style property only stores it; the next draw uses it.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/ui/View.h"
#include "stock/views/JQDrawing.h"

namespace stock {

class JQStockChartView : public kit::View, public JQDrawing {
public:
  explicit JQStockChartView(kit::Rect frame = {});

  // Screen pictures draw the content through drawRect.
  void drawContent(kit::Canvas& canvas) override { drawRect(canvas, bounds()); }

  // Background and style properties back to their defaults.
  void setDefaultProperties();

  const kit::Color& frameBorderColor() const { return frameBorderColor_; }
  void setFrameBorderColor(kit::Color color) { frameBorderColor_ = color; }
  const kit::Color& dashLineColor() const { return dashLineColor_; }
  void setDashLineColor(kit::Color color) { dashLineColor_ = color; }
  const kit::Font& textFont() const { return textFont_; }
  void setTextFont(kit::Font font) { textFont_ = std::move(font); }
  const kit::Color& textColor() const { return textColor_; }
  void setTextColor(kit::Color color) { textColor_ = color; }
  const kit::Color& minuteLineColor() const { return minuteLineColor_; }
  void setMinuteLineColor(kit::Color color) { minuteLineColor_ = color; }
  const kit::Color& avgLineColor() const { return avgLineColor_; }
  void setAvgLineColor(kit::Color color) { avgLineColor_ = color; }
  const kit::Color& volColor() const { return volColor_; }
  void setVolColor(kit::Color color) { volColor_ = color; }

  // Rising, falling and unchanged.
  static kit::Color red() { return {0.918, 0, 0.078, 1}; }
  static kit::Color green() { return {0.141, 0.643, 0.255, 1}; }
  static kit::Color gray() { return kit::Color::white(0.5); }

protected:
  // The solid outer border and the horizontal dashed lines at 0 to 5 rows of seven;
  // the line at `emphasised` (if any) in the text colour.
  void drawFrameAndRows(kit::Canvas& canvas, const kit::Rect& rect, int emphasised) const;
  void dashedLine(kit::Canvas& canvas, kit::Point from, kit::Point to, const kit::Color& color) const;
  // The two volume labels: the largest volume in units of ten thousand at the top of the
  // volume area and half of it at its middle.
  void drawVolumeLabels(kit::Canvas& canvas, double rowHeight, double maxVolume) const;

private:
  kit::Color frameBorderColor_;
  kit::Color dashLineColor_;
  kit::Font textFont_;
  kit::Color textColor_;
  kit::Color minuteLineColor_;
  kit::Color avgLineColor_;
  kit::Color volColor_;
};

}  // namespace stock
