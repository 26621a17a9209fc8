#pragma once
// The quote block of a stock or index: the current price, its change and change in
// percent, the open, the previous close, the day's price limits, high and low, the
// turnover in hundreds of millions and the amplitude. Each value is a price label whose
// compared price is chosen so that its colour tells the direction. The current price
// comes from the market centre's latest record, the rest from the detail.
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "stock/foundation/JQStock.h"
#include "stock/views/JQStockPriceLabel.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace stock {

class JQStockSummaryView final : public kit::View {
public:
  // The interface: "captions" for the eight smaller values.
  explicit JQStockSummaryView(const nlohmann::json& interface = nlohmann::json::object());
  // Made as the interface file makes it (with the labels set up).
  static std::shared_ptr<JQStockSummaryView> make(const nlohmann::json& interface = nlohmann::json::object());
  std::string_view kind() const override { return "JQStockSummaryView"; }

  // Every label in its display mode, coloured as text, reading "--".
  void awakeFromNib();
  // The owner keeps the detail; nothing (before the first quote) reads as a detail of
  // zeros.
  void setStockDetail(const std::shared_ptr<const JQStockDetail>& detail);
  std::shared_ptr<const JQStockDetail> stockDetail() const { return stockDetail_.lock(); }

  const std::shared_ptr<JQStockPriceLabel>& currentPrice() const { return currentPrice_; }
  const std::shared_ptr<JQStockPriceLabel>& increasedValue() const { return increasedValue_; }
  const std::shared_ptr<JQStockPriceLabel>& increasePer() const { return increasePer_; }
  const std::shared_ptr<JQStockPriceLabel>& openPrice() const { return openPrice_; }
  const std::shared_ptr<JQStockPriceLabel>& preClosePrice() const { return preClosePrice_; }
  const std::shared_ptr<JQStockPriceLabel>& higherPrice() const { return higherPrice_; }
  const std::shared_ptr<JQStockPriceLabel>& lowerPrice() const { return lowerPrice_; }
  const std::shared_ptr<JQStockPriceLabel>& amp() const { return amp_; }
  const std::shared_ptr<JQStockPriceLabel>& tradeAmount() const { return tradeAmount_; }
  const std::shared_ptr<JQStockPriceLabel>& lowestPrice() const { return lowestPrice_; }
  const std::shared_ptr<JQStockPriceLabel>& highestPrice() const { return highestPrice_; }

  void layoutSubviews() override;

private:
  std::weak_ptr<const JQStockDetail> stockDetail_;
  std::shared_ptr<JQStockPriceLabel> currentPrice_, increasedValue_, increasePer_, openPrice_, preClosePrice_,
      higherPrice_, lowerPrice_, amp_, tradeAmount_, lowestPrice_, highestPrice_;
  std::vector<std::shared_ptr<kit::Label>> captions_;
};

}  // namespace stock
