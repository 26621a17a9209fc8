#pragma once
// The stock row of every market list: name, market letters and code, the latest price
// and the change in percent, both coloured by direction. Handed the same showing stock
// again after prices changed, it shows the new prices.
#include "kit/ui/Label.h"
#include "kit/ui/TableCell.h"
#include "stock/market/JQShowingStock.h"
#include "stock/views/JQStockPriceLabel.h"

#include <memory>

namespace stock {

class JQStockPriceCell final : public kit::TableCell {
public:
  static constexpr const char* kReuseIdentifier = "JQStockPriceCell";
  static constexpr double kHeight = 48;

  JQStockPriceCell();
  // A row from its interface file "JQStockPriceCell" of the module's resources; a plain
  // one when the file cannot be read.
  static std::shared_ptr<JQStockPriceCell> make();

  const std::shared_ptr<JQShowingStock>& showingStock() const { return showingStock_; }
  void setShowingStock(std::shared_ptr<JQShowingStock> stock);

  const std::shared_ptr<JQStockPriceLabel>& increaseLabel() const { return increaseLabel_; }
  const std::shared_ptr<JQStockPriceLabel>& priceLabel() const { return priceLabel_; }
  const std::shared_ptr<kit::Label>& stockCodeLabel() const { return stockCodeLabel_; }
  const std::shared_ptr<kit::Label>& stockNameLabel() const { return stockNameLabel_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<JQShowingStock> showingStock_;
  std::shared_ptr<JQStockPriceLabel> increaseLabel_, priceLabel_;
  std::shared_ptr<kit::Label> stockCodeLabel_, stockNameLabel_;
};

}  // namespace stock
