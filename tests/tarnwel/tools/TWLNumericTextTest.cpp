// Notice codes and versions compare as the numbers they stand for.
#include "tarnwel/tools/TWLNumericText.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarnwel {
namespace {

struct Case {
  const char* a;
  const char* b;
  // -1, 0 or 1 as a stands below, level with or above b; nullopt where one of the texts is
  // malformed and so has no order.
  std::optional<int> order;
};

TEST(TWLNumericTextTest, DecimalTextsCompareAsNumbersOfAnyLength) {
  // The 30-digit pair differs only in its last digit and is too long for a 64-bit integer. Spaces
  // around the digits are accepted, a sign or an empty text is not.
  const Case cases[] = {
      {"9", "10", -1},           {"10", "9", 1},
      {"007", "7", 0},           {" 12 ", "12", 0},
      {"0", "", std::nullopt},   {"123456789012345678901234567890", "123456789012345678901234567891", -1},
      {"1a", "2", std::nullopt}, {"-1", "2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(compareDecimalTexts(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(TWLNumericTextTest, VersionsCompareNumberByNumber) {
  // A missing part counts as zero, so 2.9 equals 2.9.0; 2.09.9 is below 2.9.10 because 09 equals 9
  // and then 9 < 10. An empty part, as in 2..9, leaves no order.
  const Case cases[] = {
      {"2.10.0", "2.9.9", 1},        {"3.0.0", "2.9.9", 1},         {"2.9.9", "2.9.9", 0},
      {"2.9", "2.9.0", 0},           {"2.9.9.1", "2.9.9", 1},       {"2.09.9", "2.9.10", -1},
      {"10", "9.99.99", 1},          {"2..9", "2.9", std::nullopt}, {"2.9.", "2.9", std::nullopt},
      {"v3.0", "2.9", std::nullopt}, {"", "2.9", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(compareVersionTexts(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace tarnwel
