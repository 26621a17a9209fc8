// The Bluetooth command builder and the GB 18030 helper.
#include "reader/commands/HandleData.h"

#include "../ReaderFakes.h"
#include "reader/commands/Gb18030.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using testing::hexBytes;

TEST(HandleDataTest, KnownRecords) {
  HandleData builder;
  const std::vector<std::uint8_t> none;
  const auto r4 = hexBytes("11223344");
  EXPECT_EQ(builder.display("OK", 10), "000d000a00024f4b");
  // Its MAC request waits 4 seconds, not 6, and key index -1 has no key byte.
  EXPECT_EQ(builder.Request_GetMac1(1, -1, r4, none, none), "000206040008" "0100" "0411223344" "00");
  EXPECT_EQ(builder.Request_ExtCtrlConOper(1, 2, 3, 4, 5, none, none, none, 60), "0002933c0008" "0105020304" "000000");
  EXPECT_EQ(builder.Request_PrtData(2, 3, 2, hexBytes("01")), "000b01190003" "2302" "01");
  EXPECT_EQ(builder.Request_GetDes(1, 2, std::vector<std::uint8_t>(256), 9), "");  // LV over 255
}

TEST(HandleDataTest, KeepsItsOwnExpectedMac) {
  HandleData builder;
  const auto data = hexBytes("0102030405060708090A0B0C" "AABBCCDD11223344");
  builder.Request_CheckMac(1, 2, {}, data);
  EXPECT_EQ(builder.expectedMac(), (std::array<std::uint8_t, 8>{0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0}));
  builder.Request_CheckMac2(1, 2, {}, {}, {});
  EXPECT_EQ(builder.expectedMac(), (std::array<std::uint8_t, 8>{}));
  // A MAC command whose data carries no MAC, or one that checks a MAC of its own, leaves
  // no earlier command's MAC to check its answer against.
  const auto mac = hexBytes("0102030405060708");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    builder.Request_CheckMac(1, 2, {}, data);
    ASSERT_EQ(builder.expectedMac()[0], 0xAA);
    if (i == 0)
      builder.Request_CheckMac(1, 2, {}, Bytes(data).first(11));
    else
      builder.Request_CheckMacEx(1, 2, {}, {}, mac);
    EXPECT_EQ(builder.expectedMac(), (std::array<std::uint8_t, 8>{}));
  }
}

TEST(HandleDataTest, EnPinData) {
  HandleData builder;
  std::vector<std::uint8_t> pin{9, 9};
  EXPECT_EQ(builder.getEnPinData(hexBytes("6d000700022000" "00"), pin), 0);  // 8 bytes
  EXPECT_TRUE(pin.empty());
  EXPECT_EQ(builder.getEnPinData(hexBytes("6d000900022000" "0002" "abcd" "ff"), pin), 2);
  EXPECT_EQ(pin, hexBytes("abcd"));
  // The length claims 5 bytes, the reply holds 2.
  EXPECT_EQ(builder.getEnPinData(hexBytes("6d000900022000" "0005" "abcd"), pin), -1);
  EXPECT_TRUE(pin.empty());
}

TEST(Gb18030Test, EncodesUtf8AndRefusesInvalidText) {
  EXPECT_EQ(gb18030FromUtf8("中A"), hexBytes("d6d041"));
  EXPECT_EQ(gb18030FromUtf8("签购单"), hexBytes("c7a9b9bab5a5"));
  EXPECT_EQ(gb18030FromUtf8(""), std::vector<std::uint8_t>{});
  EXPECT_FALSE(gb18030FromUtf8("\xe4\xb8"));  // cut in the middle of a character
}

}  // namespace
}  // namespace reader
