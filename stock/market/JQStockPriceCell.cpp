/*
 * Builds and fills one table row for a stock. The constructor creates the labels, setShowingStock
 * copies a stock's values into them, and layoutSubviews places the two price labels against the
 * right edge. The labels hold copies, so a price changed in the stock appears only after
 * setShowingStock runs again.
 */
#include "stock/market/JQStockPriceCell.h"

#include "stock/views/BundleResourceLoader.h"

namespace stock {

JQStockPriceCell::JQStockPriceCell() : kit::TableCell(kit::CellStyle::Default, kReuseIdentifier) {
  setFrame({0, 0, 320, kHeight});
  stockNameLabel_ = kit::Label::make({15, 6, 140, 20});
  stockNameLabel_->setFont(kit::Font::system(16));
  stockNameLabel_->setTextColor(kit::Color::white(0.2));
  stockCodeLabel_ = kit::Label::make({15, 27, 140, 15});
  stockCodeLabel_->setFont(kit::Font::system(11));
  stockCodeLabel_->setTextColor(kit::Color::white(0.55));
  priceLabel_ = JQStockPriceLabel::make({150, 14, 80, 20});
  priceLabel_->setTextAlignment(kit::TextAlignment::Right);
  priceLabel_->setFont(kit::Font::system(16));
  priceLabel_->setDisplayMode(JQStockPriceLabelDisplayPrice);
  priceLabel_->setColorMode(JQStockPriceLabelColorForeground);
  increaseLabel_ = JQStockPriceLabel::make({240, 11, 70, 26});
  increaseLabel_->setTextAlignment(kit::TextAlignment::Center);
  increaseLabel_->setFont(kit::Font::system(14));
  increaseLabel_->setDisplayMode(JQStockPriceLabelDisplayIncrease);
  increaseLabel_->setColorMode(JQStockPriceLabelColorBackground);
  increaseLabel_->setCornerRadius(4);
  increaseLabel_->setClipsToBounds(true);
  for (const auto& label : {stockNameLabel_, stockCodeLabel_}) contentView()->addSubview(label);
  contentView()->addSubview(priceLabel_);
  contentView()->addSubview(increaseLabel_);
}

// A resource that is missing or holds another type of view makes the cast give null, and the row
// is then built in code, so the result is never null.
std::shared_ptr<JQStockPriceCell> JQStockPriceCell::make() {
  auto cell = std::dynamic_pointer_cast<JQStockPriceCell>(
      BundleResourceLoader::shareInstance().loadViewWithIndex(0, "JQStockPriceCell", kMarketStocksResources));
  return cell ? cell : std::make_shared<JQStockPriceCell>();
}

void JQStockPriceCell::setShowingStock(std::shared_ptr<JQShowingStock> stock) {
  showingStock_ = std::move(stock);
  // A null stock is stored but the labels are left alone, so a reused row keeps its former text.
  if (!showingStock_) return;
  stockCodeLabel_->setText(jqMarketCode(showingStock_->stockMarket(), showingStock_->stockCode()));
  stockNameLabel_->setText(showingStock_->stockName());
  const float price = static_cast<float>(showingStock_->price());
  const float initPrice = static_cast<float>(showingStock_->initPrice());
  // Both labels take the same pair of prices; their display modes decide which shows the price and
  // which the change.
  for (const auto& label : {priceLabel_, increaseLabel_}) {
    label->setPrice(price);
    label->setComparedPrice(initPrice);
  }
}

void JQStockPriceCell::layoutSubviews() {
  kit::TableCell::layoutSubviews();
  const double width = contentView()->bounds().width();
  // At width 320 the change label spans 235 to 305 and the price label 135 to 225, leaving 15 at
  // the edge and 10 between them.
  increaseLabel_->setFrame({width - 85, 11, 70, 26});
  priceLabel_->setFrame({width - 185, 14, 90, 20});
}

}  // namespace stock
