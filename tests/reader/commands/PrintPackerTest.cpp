// The print packer: slip lines into packets of line blocks, and its refusals.
#include "reader/commands/CommandSet.h"

#include "../ReaderFakes.h"

#include <gtest/gtest.h>

namespace reader {
namespace {

using testing::RecordingListener;
using testing::RecordingSink;

class PrintPackerTest : public ::testing::Test {
protected:
  PrintPackerTest() { commands.setEventListener(&listener); }

  RecordingSink sink;
  RecordingListener listener;
  CommandSet commands{sink};
};

TEST_F(PrintPackerTest, TwoLineSlipKnownAnswer) {
  // "11" + "AB" and "00" + 中 (D6 D0 in GB 18030), two copies.
  ASSERT_EQ(commands.rmPrint2({"11AB", "00中"}, 2), 0);
  ASSERT_EQ(sink.records.size(), 1u);
  // 0B 01, 25 s, 11 data bytes: packet 1 of 1, 2 copies, then the block: 2 lines,
  // code 11 length 2 "AB", code 00 length 2 D6 D0.
  EXPECT_EQ(sink.lastHex(), "000b0119000b" "1102" "02" "11024142" "0002d6d0");
  EXPECT_EQ(commands.state().printPackets.size(), 1u);
  EXPECT_EQ(commands.state().printCopies, 2);
}

TEST_F(PrintPackerTest, ACommaInsideAValueStaysInItsLine) {
  ASSERT_EQ(commands.rmPrint2({"00商户名称 A,B", "22"}, 1), 0);
  const auto& block = commands.state().printPackets.at(0);
  EXPECT_EQ(block[0], 2);  // two lines, not three
  EXPECT_EQ(block[1], 0x00);
  std::string text(block.begin() + 3, block.begin() + 3 + block[2]);
  EXPECT_NE(text.find("A,B"), std::string::npos);
}

// The code byte is made from the line's first two encoded bytes, whatever they are:
// (first << 4) | (second & 0x0F). A line too short to hold its code, or text that is
// not UTF-8, is refused and nothing is sent.
TEST_F(PrintPackerTest, TheCodeByteComesFromTheFirstTwoBytes) {
  struct Case {
    const char* line;
    std::uint8_t code;
    std::size_t textLength;
  };
  const Case coded[] = {
      {"1A text", 0x11, 5},          // '1' 0x31, 'A' 0x41
      {"B 有限公司", 0x20, 8},        // 'B' 0x42, ' ' 0x20; four characters of two bytes
      {"金额", 0xD0, 2},              // BD F0 B6 EE in GB 18030
      {"00", 0x00, 0},
  };
  for (const auto& c : coded) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(commands.rmPrint2({c.line}, 1), 0);
    const auto& block = commands.state().printPackets.at(0);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], c.code);
    EXPECT_EQ(block[2], c.textLength);
  }
  const std::size_t sent = sink.records.size();
  const std::vector<std::string> refused[] = {{"1"}, {""}, {"00ok", "00\xff\xfe"}};
  for (const auto& slip : refused) {
    EXPECT_EQ(commands.rmPrint2(slip, 1), -1);
    EXPECT_TRUE(commands.state().printPackets.empty());  // no stale job survives a refusal
  }
  EXPECT_EQ(sink.records.size(), sent);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(PrintPackerTest, LineLengthLimitIs200EncodedBytes) {
  EXPECT_EQ(commands.rmPrint2({"00" + std::string(198, 'x')}, 1), 0);
  EXPECT_EQ(commands.rmPrint2({"00" + std::string(199, 'x')}, 1), -1);
  // 99 Chinese characters are 198 bytes, one more is 200: the limit counts encoded bytes.
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "中";
  EXPECT_EQ(commands.rmPrint2({"00" + chinese}, 1), -1);
  EXPECT_EQ(sink.records.size(), 1u);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(PrintPackerTest, SlipTextLimitIs1500BytesAndTellsTheListener) {
  auto slipOf = [](std::size_t textBytes) {
    std::vector<std::string> lines;
    while (textBytes > 0) {
      std::size_t n = std::min<std::size_t>(198, textBytes);
      lines.push_back("00" + std::string(n, 'x'));
      textBytes -= n;
    }
    return lines;
  };
  ASSERT_EQ(commands.rmPrint2(slipOf(1500), 2), 0);
  // Seven lines of 200 bytes each fill a block; the eighth (116 bytes) stays in the last.
  EXPECT_EQ(commands.state().printPackets.size(), 8u);
  EXPECT_EQ(sink.records.back().data[0], 0x18);  // packet 1 of 8
  EXPECT_EQ(commands.state().printPackets.back().size(), 1u + 2 + 114);

  sink.records.clear();
  EXPECT_EQ(commands.rmPrint2(slipOf(1501), 2), -1);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(listener.calls, std::vector<std::string>{"dataArrive none -4"});
}

TEST_F(PrintPackerTest, MorePacketsThanTheHeaderCountsAreRefused) {
  // Empty lines add no text but two bytes each: 100 fill a block, so 1600 make 16 blocks
  // and more, which the 4-bit packet number cannot count.
  std::vector<std::string> lines(1600, "21");
  EXPECT_EQ(commands.rmPrint2(lines, 1), -1);
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(listener.calls, std::vector<std::string>{"dataArrive none -4"});

  lines.resize(1400);  // 14 full blocks and an empty one
  EXPECT_EQ(commands.rmPrint2(lines, 1), 0);
  EXPECT_EQ(commands.state().printPackets.size(), 15u);
}

TEST_F(PrintPackerTest, EmptySlipSendsOneEmptyBlock) {
  ASSERT_EQ(commands.rmPrint3({}, 2, 99), 0);
  EXPECT_EQ(sink.lastHex(), "000b01190003" "1102" "00");
}

}  // namespace
}  // namespace reader
