#pragma once
// The intraday (time-share) chart of one stock or index: the price line against the
// previous close, the volume histogram, a dashed grid of seven rows and four columns,
// the time axis of the trading day and the price, percentage and volume scales.
//
// Rows 0-3 are the price area, symmetric about the previous close on the middle line;
// row 4 holds the time axis; rows 5-6 the volume bars, growing up from the bottom. A day
// whose prices never left the previous close draws its line flat on the middle line, and
// a day without volume draws no bars (neither has a range to scale by).
#include "stock/charts/JQStockChartView.h"
#include "stock/foundation/JQStockSeries.h"

#include <memory>

namespace stock {

class JQStockMinuteDataView final : public JQStockChartView {
public:
  explicit JQStockMinuteDataView(kit::Rect frame = {}) : JQStockChartView(frame) {}
  static std::shared_ptr<JQStockMinuteDataView> make(kit::Rect frame = {}) {
    return std::make_shared<JQStockMinuteDataView>(frame);
  }
  std::string_view kind() const override { return "JQStockMinuteDataView"; }

  const std::shared_ptr<const JQStockMinuteDataVO>& stockMinuteDataVO() const { return data_; }
  // A different object (by identity) is stored and redrawn; the same one again is not.
  void setStockMinuteDataVO(std::shared_ptr<const JQStockMinuteDataVO> data);

  void drawRect(kit::Canvas& canvas, const kit::Rect& rect) override;

private:
  std::shared_ptr<const JQStockMinuteDataVO> data_;
};

}  // namespace stock
