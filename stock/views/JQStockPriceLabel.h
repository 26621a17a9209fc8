#pragma once
// A price, or its change against a compared price in percent, coloured by direction:
// rising red, falling green, unchanged grey; either as the text colour or as a badge
// (white text on the direction colour). A price or change that cannot be shown reads
// "--" in grey: both prices 0, or a change against (or of) a price of 0.
#include "kit/ui/Label.h"

#include <cstdint>
#include <optional>

namespace stock {

inline constexpr int32_t JQStockPriceLabelDisplayPrice = 1;
inline constexpr int32_t JQStockPriceLabelDisplayIncrease = 2;
inline constexpr int32_t JQStockPriceLabelColorForeground = 1;
inline constexpr int32_t JQStockPriceLabelColorBackground = 2;

class JQStockPriceLabel final : public kit::Label {
public:
  explicit JQStockPriceLabel(kit::Rect frame = {});
  static std::shared_ptr<JQStockPriceLabel> make(kit::Rect frame = {}) {
    return std::make_shared<JQStockPriceLabel>(frame);
  }
  std::string_view kind() const override { return "JQStockPriceLabel"; }

  // Each of these four stores the value and refreshes text and colours.
  float price() const { return price_; }
  void setPrice(float price);
  float comparedPrice() const { return comparedPrice_; }
  void setComparedPrice(float price);
  // JQStockPriceLabelDisplayPrice shows the price; any other mode the change in percent.
  int32_t displayMode() const { return displayMode_; }
  void setDisplayMode(int32_t mode);
  // JQStockPriceLabelColorForeground colours the text; any other mode makes a badge.
  int32_t colorMode() const { return colorMode_; }
  void setColorMode(int32_t mode);

  // These take effect at the next refresh.
  bool displaySignalBeforePrice() const { return displaySignal_; }
  void setDisplaySignalBeforePrice(bool display) { displaySignal_ = display; }
  const std::optional<kit::Color>& forcedTextColor() const { return forcedTextColor_; }
  void setForcedTextColor(std::optional<kit::Color> color) { forcedTextColor_ = color; }

  void updateText();
  void updateColor();
  // Shows text of the caller's own in the colours of the stored prices (the order book
  // prints each level's price in the colour of the latest): what the screen reader says
  // follows the text shown, with the direction the colour tells.
  void showText(std::string text);

  static kit::Color red() { return {0.918, 0, 0.078, 1}; }
  static kit::Color green() { return {0.141, 0.643, 0.255, 1}; }
  static kit::Color gray() { return kit::Color::white(0.5); }

private:
  // The change in percent has nothing to stand on.
  bool noChange() const;
  // The screen reader's words for the text shown: the text with the direction that only
  // the colour shows, or nothing where the text says it itself.
  void sayDirection();

  float price_ = 0;
  float comparedPrice_ = 0;
  int32_t displayMode_ = 0;
  int32_t colorMode_ = 0;
  bool displaySignal_ = false;
  std::optional<kit::Color> forcedTextColor_;
};

}  // namespace stock
