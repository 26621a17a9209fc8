/*
 * Stacks a stock's name over its market code in two centred labels, filled by setStock and placed
 * by layoutSubviews from the view's width.
 */
#include "stock/views/JQStockTitleView.h"

namespace stock {

JQStockTitleView::JQStockTitleView(kit::Rect frame) : kit::View(frame) {
  nameLabel_ = kit::Label::make();
  nameLabel_->setFont(kit::Font::boldSystem(17));
  nameLabel_->setTextColor(kit::Color::black());
  nameLabel_->setTextAlignment(kit::TextAlignment::Center);
  addSubview(nameLabel_);
  codeLabel_ = kit::Label::make();
  codeLabel_->setFont(kit::Font::system(10));
  codeLabel_->setTextColor(kit::Color::white(0.498));
  codeLabel_->setTextAlignment(kit::TextAlignment::Center);
  addSubview(codeLabel_);
  // Places the labels at once; both must exist by now, since layoutSubviews uses them unchecked.
  layoutSubviews();
}

void JQStockTitleView::setStock(const JQStock& stock) {
  stock_ = stock;
  nameLabel_->setText(stock.stockName);
  codeLabel_->setText((stock.stockMarket == 0 ? "SH" : "SZ") + stock.stockCode);
}

void JQStockTitleView::layoutSubviews() {
  // Full width; the name 10 points below the top, the code right under it.
  const double width = bounds().width();
  // Taken from the font, so a larger name font pushes the code down at the next layout.
  const double nameHeight = nameLabel_->font().lineHeight();
  nameLabel_->setFrame({0, 10, width, nameHeight});
  codeLabel_->setFrame({0, 10 + nameHeight, width, codeLabel_->font().lineHeight()});
}

}  // namespace stock
