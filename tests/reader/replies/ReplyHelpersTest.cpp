// Whole-reply readers beside the parser, and the bounded cursor under them.
#include "reader/replies/ReplyHelpers.h"

#include "../ReaderFakes.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using testing::hexBytes;

// Checks the bounded cursor and the readers that work on a whole reply or on text. A cursor read
// past the end returns an empty or zero value and leaves the cursor failed, so a caller may read
// several fields and test ok once.
TEST(ByteCursorTest, AReadPastTheEndFailsForGood) {
  const auto bytes = hexBytes("0201aa03");
  ByteCursor c(bytes);
  EXPECT_EQ(hexLower(c.lv()), "01aa");
  EXPECT_TRUE(c.ok());
  EXPECT_TRUE(c.lv().empty());  // claims 3, holds 0
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.u8(), 0);
  EXPECT_EQ(c.remaining(), 0u);
}

TEST(ReplyHelpersTest, En23CiDao) {
  // Data "aabb", PAN, then a 2-byte random number.
  auto read = getEn23CiDao(hexBytes("6d000a00020700" "0002" "aabb" "0102030405060708" "02" "c1c2"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->cardData, hexBytes("aabb"));
  EXPECT_EQ(hexLower(read->pan), "0102030405060708");
  EXPECT_EQ(read->rand, hexBytes("c1c2"));

  // A count of ff means no random number, whereas a count of 09 with one byte present fails the
  // whole read.
  auto noRandom = getEn23CiDao(hexBytes("6d000a00020700" "0001" "aa" "0102030405060708" "ff"));
  ASSERT_TRUE(noRandom);
  EXPECT_TRUE(noRandom->rand.empty());

  // Each row cuts the reply inside a different field.
  EXPECT_FALSE(getEn23CiDao(hexBytes("6d000a00020700" "0004" "aabb")));                              // data
  EXPECT_FALSE(getEn23CiDao(hexBytes("6d000a00020700" "0001" "aa" "01020304")));                     // PAN
  EXPECT_FALSE(getEn23CiDao(hexBytes("6d000a00020700" "0001" "aa" "0102030405060708" "09" "c1")));   // random
  EXPECT_FALSE(getEn23CiDao(hexBytes("6d0006")));
}

// Reading stops at the first non-digit, and a number too large for int gives the largest int.
TEST(HexTextTest, IntValueReadsTheLeadingNumber) {
  EXPECT_EQ(intValue("03"), 3);
  EXPECT_EQ(intValue("1a"), 1);
  EXPECT_EQ(intValue("-1"), -1);
  EXPECT_EQ(intValue(""), 0);
  EXPECT_EQ(intValue("ab"), 0);
  EXPECT_EQ(intValue("99999999999"), 2147483647);
  EXPECT_FALSE(bytesFromHex("abc"));
  EXPECT_FALSE(bytesFromHex("zz"));
}

}  // namespace
}  // namespace reader
