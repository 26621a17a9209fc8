/*
 * Turns a stored price and compared price into text, a spoken label and colours. The four price
 * and mode setters each store their value and run updateText, which picks the text, lets
 * sayDirection read it back, and ends with updateColor. showText replaces the text and the spoken
 * label but leaves the colours of the last refresh.
 */
#include "stock/views/JQStockPriceLabel.h"

#include <cmath>
#include <cstdio>

namespace stock {
namespace {

// The largest float has 39 digits before the point, so sign, decimals and percent sign still fit
// in 64.
std::string format(const char* pattern, float value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, static_cast<double>(value));
  return text;
}

}  // namespace

JQStockPriceLabel::JQStockPriceLabel(kit::Rect frame) : kit::Label(frame) { setClipsToBounds(true); }

void JQStockPriceLabel::setPrice(float price) {
  price_ = price;
  updateText();
}

void JQStockPriceLabel::setComparedPrice(float price) {
  comparedPrice_ = price;
  updateText();
}

void JQStockPriceLabel::setDisplayMode(int32_t mode) {
  displayMode_ = mode;
  updateText();
}

void JQStockPriceLabel::setColorMode(int32_t mode) {
  colorMode_ = mode;
  updateText();
}

bool JQStockPriceLabel::noChange() const {
  // Every mode but the price itself divides by the compared price.
  return displayMode_ != JQStockPriceLabelDisplayPrice && (price_ == 0 || comparedPrice_ == 0);
}

void JQStockPriceLabel::updateText() {
  if ((price_ == 0 && comparedPrice_ == 0) || noChange()) {
    setText("--");
  } else if (displayMode_ == JQStockPriceLabelDisplayPrice) {
    // Only a rise gets a sign; a negative value brings its own minus.
    setText(format(displaySignal_ && price_ > comparedPrice_ ? "+%.2f" : "%.2f", price_));
  } else {
    // The sign is dropped here and left to the pattern: 9.5 against 10 gives 5.00, shown as
    // "-5.00%" with the signal on and "5.00%" with it off.
    float value = std::fabs((price_ - comparedPrice_) / comparedPrice_) * 100.0f;
    const char* pattern = "%.2f%%";
    if (displaySignal_ && price_ > comparedPrice_) pattern = "+%.2f%%";
    if (displaySignal_ && price_ < comparedPrice_) pattern = "-%.2f%%";
    setText(format(pattern, value));
  }
  // Has to follow setText, because the spoken label is built from text().
  sayDirection();
  updateColor();
}

void JQStockPriceLabel::showText(std::string text) {
  setText(std::move(text));
  sayDirection();
}

void JQStockPriceLabel::sayDirection() {
  // Where only the colour tells a rise from a fall, the screen reader says it in the text.
  const bool rise = !noChange() && price_ > comparedPrice_, fall = !noChange() && price_ < comparedPrice_;
  std::string said;
  if (!displaySignal_ && (rise || fall) && text() != "--")
    said = displayMode_ == JQStockPriceLabelDisplayPrice ? text() + (rise ? " ↑" : " ↓") : (rise ? "+" : "-") + text();
  setAccessibilityLabel(said);
}

void JQStockPriceLabel::updateColor() {
  kit::Color direction = noChange()                   ? gray()
                         : price_ > comparedPrice_    ? red()
                         : price_ == comparedPrice_   ? gray()
                                                      : green();
  if (colorMode_ == JQStockPriceLabelColorForeground) {
    setTextColor(direction);
    setBackgroundColor(kit::Color::clear());
  } else {
    setTextColor(kit::Color::white());
    setBackgroundColor(direction);
  }
  // Comes last to override either branch; a badge keeps its direction colour behind the text.
  if (forcedTextColor_) setTextColor(*forcedTextColor_);
}

}  // namespace stock
