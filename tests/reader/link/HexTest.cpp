#include "reader/link/Hex.h"

#include "reader/link/LinkStatus.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace reader {
namespace {

TEST(HexToBin, ConvertsPairsAndKeepsTheLastGoodHalfForOtherCharacters) {
  struct Case {
    std::string text;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"000200030000", {0x00, 0x02, 0x00, 0x03, 0x00, 0x00}},
      {"aBcD09", {0xAB, 0xCD, 0x09}},
      {"", {}},
      {"7", {}},                  // a trailing odd character is ignored
      {"123", {0x12}},
      {"1z", {0x10}},             // low half of the first pair: 0
      {"12z4", {0x12, 0x14}},     // high half keeps the previous pair's 1
      {"3gh5", {0x30, 0x35}},     // both halves of the second pair come from the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::uint8_t, 8> out{};
    ASSERT_EQ(HexToBin(c.text, out), int(c.bytes.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<long>(c.bytes.size())), c.bytes);
  }
}

TEST(HexToBin, RefusesTextLongerThanItsBufferAndWritesNothing) {
  std::array<std::uint8_t, 2> out{0xEE, 0xEE};
  EXPECT_EQ(HexToBin("010203", out), kLinkTooLong);
  EXPECT_EQ(out, (std::array<std::uint8_t, 2>{0xEE, 0xEE}));
  EXPECT_EQ(HexToBin("01024", out), 2);
}

TEST(BinToHex, WritesLowerCaseDigitsOfTheRangeAndNothingOutsideTheBytes) {
  const std::uint8_t bytes[] = {0x4D, 0x00, 0xAB, 0xFF};
  EXPECT_EQ(BinToHex(bytes, 0, 4), "4d00abff");
  EXPECT_EQ(BinToHex(bytes, 2, 2), "abff");
  EXPECT_EQ(BinToHex(bytes, 4, 0), "");
  EXPECT_EQ(BinToHex(bytes, 3, 2), "");  // runs past the end
  EXPECT_EQ(BinToHex(bytes, 5, 0), "");
}

}  // namespace
}  // namespace reader
