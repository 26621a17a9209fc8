// The price label's text and colours over prices, compared prices and modes.
#include "stock/views/JQStockPriceLabel.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

const kit::Color kRed{0.918, 0, 0.078, 1}, kGreen{0.141, 0.643, 0.255, 1}, kGray = kit::Color::white(0.5);

TEST(PriceLabel, TextAndColourOverPricesAndModes) {
  struct Case {
    float price, compared;
    int32_t mode;
    bool sign;
    const char* text;
    kit::Color color;
  };
  const Case cases[] = {
      // The change in percent, with and without its sign.
      {10.50f, 10.00f, JQStockPriceLabelDisplayIncrease, true, "+5.00%", kRed},
      {9.50f, 10.00f, JQStockPriceLabelDisplayIncrease, true, "-5.00%", kGreen},
      {10.00f, 10.00f, JQStockPriceLabelDisplayIncrease, true, "0.00%", kGray},
      {9.50f, 10.00f, JQStockPriceLabelDisplayIncrease, false, "5.00%", kGreen},
      {0.00f, 10.00f, JQStockPriceLabelDisplayIncrease, true, "--", kGray},
      {10.00f, 0.00f, JQStockPriceLabelDisplayIncrease, true, "--", kGray},
      // The price itself: a plus sign only when rising, never a minus.
      {10.50f, 10.00f, JQStockPriceLabelDisplayPrice, true, "+10.50", kRed},
      {9.50f, 10.00f, JQStockPriceLabelDisplayPrice, true, "9.50", kGreen},
      {0.00f, 10.00f, JQStockPriceLabelDisplayPrice, true, "0.00", kGreen},
      {12.00f, 0.00f, JQStockPriceLabelDisplayPrice, false, "12.00", kRed},
      {0.00f, 0.00f, JQStockPriceLabelDisplayPrice, true, "--", kGray},
      // Any other mode shows the change in percent, and has nothing to show against 0.
      {10.50f, 10.00f, 0, false, "5.00%", kRed},
      {5.00f, 0.00f, 0, false, "--", kGray},
      {5.00f, 0.00f, 3, true, "--", kGray},
      {0.00f, 0.00f, 0, false, "--", kGray},
  };
  for (const Case& c : cases) {
    auto label = JQStockPriceLabel::make();
    label->setColorMode(JQStockPriceLabelColorForeground);
    label->setDisplaySignalBeforePrice(c.sign);
    label->setDisplayMode(c.mode);
    label->setComparedPrice(c.compared);
    label->setPrice(c.price);
    SCOPED_TRACE(::testing::Message() << c.price << " against " << c.compared << " mode " << c.mode << " sign " << c.sign);
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->textColor(), c.color);
    EXPECT_EQ(label->backgroundColor(), kit::Color::clear());

    // As a badge: white on the direction colour; a forced colour replaces the white.
    label->setColorMode(JQStockPriceLabelColorBackground);
    EXPECT_EQ(label->textColor(), kit::Color::white());
    EXPECT_EQ(label->backgroundColor(), c.color);
    label->setForcedTextColor(kit::Color::black());
    EXPECT_EQ(label->textColor(), kit::Color::white()) << "takes effect at the next refresh";
    label->setColorMode(0);
    EXPECT_EQ(label->textColor(), kit::Color::black());
    EXPECT_EQ(label->backgroundColor(), c.color);
  }
}

TEST(PriceLabel, SignSettingWaitsForARefresh) {
  auto label = JQStockPriceLabel::make();
  label->setDisplayMode(JQStockPriceLabelDisplayIncrease);
  label->setComparedPrice(10);
  label->setPrice(11);
  EXPECT_EQ(label->text(), "10.00%");
  label->setDisplaySignalBeforePrice(true);
  EXPECT_EQ(label->text(), "10.00%");
  label->setPrice(11);
  EXPECT_EQ(label->text(), "+10.00%");
  EXPECT_TRUE(label->clipsToBounds());
}

}  // namespace
}  // namespace stock
