#pragma once
// The daily (K-line) chart of one stock: a candle per day (rising, or unchanged, red;
// falling green) with its high-low wick, a volume bar in the candle's colour under each,
// the dashed rows, the price scale at the left and the first and last dates. The days
// always fill the width. A series whose highs and lows are all equal shows the grid
// alone; one without volume draws no bars.
#include "stock/charts/JQStockChartView.h"
#include "stock/foundation/JQStockSeries.h"

#include <memory>

namespace stock {

class JQStockDailyDataView final : public JQStockChartView {
public:
  explicit JQStockDailyDataView(kit::Rect frame = {}) : JQStockChartView(frame) {}
  static std::shared_ptr<JQStockDailyDataView> make(kit::Rect frame = {}) {
    return std::make_shared<JQStockDailyDataView>(frame);
  }
  std::string_view kind() const override { return "JQStockDailyDataView"; }

  const std::shared_ptr<const JQStockDailyDataVO>& stockDailyDataVO() const { return data_; }
  // A different object (by identity) is stored and redrawn; the same one again is not.
  void setStockDailyDataVO(std::shared_ptr<const JQStockDailyDataVO> data);

  void drawRect(kit::Canvas& canvas, const kit::Rect& rect) override;

private:
  std::shared_ptr<const JQStockDailyDataVO> data_;
};

}  // namespace stock
