/*
 * Shows a stock's quote in eleven price labels, with captions beside eight of them. The
 * constructor creates the labels and awakeFromNib gives them their modes and zero prices.
 * setStockDetail then hands each label a price and a compared price, from which the label works
 * out its own text and colour. layoutSubviews pairs captions with values by index.
 */
#include "stock/views/JQStockSummaryView.h"

#include "stock/foundation/JQStockMarketCenter.h"

namespace stock {

JQStockSummaryView::JQStockSummaryView(const nlohmann::json& interface) {
  setBackgroundColor(kit::Color::white());
  auto label = [this](double size) {
    auto made = JQStockPriceLabel::make();
    made->setFont(kit::Font::system(size));
    addSubview(made);
    return made;
  };
  currentPrice_ = label(30);
  increasedValue_ = label(14);
  increasePer_ = label(14);
  openPrice_ = label(12);
  preClosePrice_ = label(12);
  higherPrice_ = label(12);
  lowerPrice_ = label(12);
  highestPrice_ = label(12);
  lowestPrice_ = label(12);
  tradeAmount_ = label(12);
  amp_ = label(12);
  const nlohmann::json captions = interface.value("captions", nlohmann::json::array());
  for (const auto& caption : captions) {
    // An entry that is not a string still makes an empty label, so the later captions stay beside
    // their values.
    auto made = kit::Label::make({}, caption.is_string() ? caption.get<std::string>() : "");
    made->setFont(kit::Font::system(12));
    made->setTextColor(kit::Color::white(0.5));
    addSubview(made);
    captions_.push_back(made);
  }
}

std::shared_ptr<JQStockSummaryView> JQStockSummaryView::make(const nlohmann::json& interface) {
  auto view = std::make_shared<JQStockSummaryView>(interface);
  // Needed after construction: a label's mode starts at 0, which it treats as a percentage on a
  // badge.
  view->awakeFromNib();
  return view;
}

void JQStockSummaryView::awakeFromNib() {
  const std::pair<JQStockPriceLabel*, int32_t> modes[] = {
      {currentPrice_.get(), JQStockPriceLabelDisplayPrice},  {increasedValue_.get(), JQStockPriceLabelDisplayPrice},
      {increasePer_.get(), JQStockPriceLabelDisplayIncrease}, {openPrice_.get(), JQStockPriceLabelDisplayPrice},
      {preClosePrice_.get(), JQStockPriceLabelDisplayPrice}, {higherPrice_.get(), JQStockPriceLabelDisplayPrice},
      {lowerPrice_.get(), JQStockPriceLabelDisplayPrice},    {amp_.get(), JQStockPriceLabelDisplayIncrease},
      {tradeAmount_.get(), JQStockPriceLabelDisplayPrice},   {lowestPrice_.get(), JQStockPriceLabelDisplayPrice},
      {highestPrice_.get(), JQStockPriceLabelDisplayPrice}};
  for (auto [label, mode] : modes) {
    label->setDisplayMode(mode);
    label->setColorMode(JQStockPriceLabelColorForeground);
    label->setPrice(0);
    label->setComparedPrice(0);
  }
  amp_->setDisplaySignalBeforePrice(false);
}

void JQStockSummaryView::setStockDetail(const std::shared_ptr<const JQStockDetail>& detail) {
  // Held weakly, so stockDetail() returns null once the owner lets go; the labels keep the numbers
  // they were given.
  stockDetail_ = detail;
  // Stands in for a null detail, so the lines that fill the smaller values need no check.
  const JQStockDetail none;
  const JQStockDetail& d = detail ? *detail : none;
  // Each setter refreshes the label, so the first refresh still uses the old compared price and
  // the second settles the result.
  auto show = [](JQStockPriceLabel& label, double price, double compared) {
    label.setPrice(static_cast<float>(price));
    label.setComparedPrice(static_cast<float>(compared));
  };
  if (detail) {
    if (auto latest = JQStockMarketCenter::shareInstance().latestPriceOfStockWithMarket(d.stockMarket, d.stockCode)) {
      show(*currentPrice_, latest->price, latest->initPrice);
      // Comparing the change with 0 colours it by its own sign: 10.5 after a close of 10 gives
      // "0.50" in red, 9.5 gives "-0.50" in green. No change is 0 against 0 and reads "--".
      show(*increasedValue_, latest->price - d.preClosePrice, 0);
      show(*increasePer_, latest->price, latest->initPrice);
    }
  }
  show(*openPrice_, d.openPrice, d.preClosePrice);
  show(*preClosePrice_, d.preClosePrice, d.openPrice);
  // Any positive limit is above 0 and so comes out red.
  show(*higherPrice_, d.upperLimit, 0);
  // Comparing the limit with itself plus 1 makes it count as a fall, hence green: 9 is set against
  // 10.
  show(*lowerPrice_, d.lowerLimit, d.lowerLimit + 1);
  show(*highestPrice_, d.highPrice, d.preClosePrice);
  show(*lowestPrice_, d.lowPrice, d.preClosePrice);
  show(*tradeAmount_, static_cast<double>(d.totalValueTrade / 100000000), 0);
  // Amplitude is a fraction, and the label shows only a change in percent, so it is put on a base
  // of 1000: 0.035 becomes 1035 against 1000, shown as "3.50%". The nonzero base also lets an
  // amplitude of 0 read "0.00%" instead of "--".
  show(*amp_, 1000 + d.amplitude * 1000, 1000);
}

void JQStockSummaryView::layoutSubviews() {
  // The price and its changes on the left; four rows of two captioned values on the right.
  currentPrice_->setFrame({10, 8, 120, 40});
  increasedValue_->setFrame({10, 52, 60, 20});
  increasePer_->setFrame({70, 52, 70, 20});
  // This order must match the order of the captions in the interface.
  JQStockPriceLabel* values[] = {openPrice_.get(),   preClosePrice_.get(), higherPrice_.get(),
                                       lowerPrice_.get(),  highestPrice_.get(),  lowestPrice_.get(),
                                       tradeAmount_.get(), amp_.get()};
  const double left = 145, column = (bounds().width() - left) / 2;
  for (size_t i = 0; i < 8; ++i) {
    // The remainder picks the column and the quotient the row: at a width of 320 a column is 87.5
    // wide, so index 3 lands at x 232.5, y 26.
    const double x = left + column * static_cast<double>(i % 2), y = 6 + 20 * static_cast<double>(i / 2);
    // With fewer than eight captions the remaining values are still placed, just without one.
    if (i < captions_.size()) captions_[i]->setFrame({x, y, 40, 18});
    values[i]->setFrame({x + 40, y, column - 44, 18});
  }
}

}  // namespace stock
