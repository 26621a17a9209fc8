#pragma once
// The index detail screen's first row: the quote block above a chart area with two
// buttons switching between the time-share chart and the K-line chart. It starts on the
// time-share chart; the K-line chart is made on its first showing and then gets the
// daily series kept for it.
#include "kit/ui/TableCell.h"
#include "stock/charts/JQStockDailyDataView.h"
#include "stock/charts/JQStockMinuteDataView.h"
#include "stock/foundation/JQStock.h"
#include "stock/views/JQColorButton.h"
#include "stock/views/JQStockSummaryView.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace stock {

class JQStockSummaryCell final : public kit::TableCell {
public:
  // The interface: "minuteTitle", "dailyTitle", "minuteSelected".
  explicit JQStockSummaryCell(const nlohmann::json& interface = nlohmann::json::object());
  // Made as the interface file makes it (with the summary and the time-share chart).
  static std::shared_ptr<JQStockSummaryCell> make(const nlohmann::json& interface = nlohmann::json::object());
  std::string_view kind() const override { return "JQStockSummaryCell"; }

  void awakeFromNib();

  const std::shared_ptr<const JQStockDetail>& stockDetail() const { return stockDetail_; }
  // The same object again changes nothing.
  void setStockDetail(std::shared_ptr<const JQStockDetail> detail);
  void setMinuteDataVO(std::shared_ptr<const JQStockMinuteDataVO> data);
  void setStockDailyVO(std::shared_ptr<const JQStockDailyDataVO> data);

  void viewMinuteViewAction();
  void viewDailyViewAction();
  void showMinuteDataView();
  void showDailyDataView();

  const std::shared_ptr<kit::View>& sumaryPlaceHolder() const { return sumaryPlaceHolder_; }
  const std::shared_ptr<kit::View>& chartContainer() const { return chartContainer_; }
  const std::shared_ptr<JQStockSummaryView>& summaryView() const { return summaryView_; }
  const std::shared_ptr<JQStockMinuteDataView>& minuteDataView() const { return minuteDataView_; }
  const std::shared_ptr<JQStockDailyDataView>& dailyDataView() const { return dailyDataView_; }
  const std::shared_ptr<JQColorButton>& btnMinute() const { return btnMinute_; }
  const std::shared_ptr<JQColorButton>& btnDaily() const { return btnDaily_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<const JQStockDetail> stockDetail_;
  std::shared_ptr<const JQStockDailyDataVO> stockDailyVO_;
  std::shared_ptr<const JQStockMinuteDataVO> minuteDataVO_;
  std::shared_ptr<kit::View> sumaryPlaceHolder_;
  std::shared_ptr<kit::View> chartContainer_;
  std::shared_ptr<JQStockSummaryView> summaryView_;
  std::shared_ptr<JQStockMinuteDataView> minuteDataView_;
  std::shared_ptr<JQStockDailyDataView> dailyDataView_;
  std::shared_ptr<JQColorButton> btnMinute_, btnDaily_;
};

}  // namespace stock
