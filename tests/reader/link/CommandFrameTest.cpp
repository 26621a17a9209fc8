/*
 * Checks command frames byte for byte and which replies are accepted. The command tests call
 * BuildCommandFrame with a hex payload, mostly through build, which trims the buffer to the
 * returned length, then compare the result with literal or recomputed bytes. The reply test hands
 * raw bytes to FindReplyFrame and compares what comes back with the expected frame, an empty one
 * meaning rejection. No state passes between tests.
 */
#include "reader/link/CommandFrame.h"

#include "reader/link/CommandMac.h"
#include "reader/link/Hex.h"
#include "reader/link/LinkStatus.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace reader {
namespace {

using ByteList = std::vector<std::uint8_t>;

ByteList build(CommandFrameKind kind, const std::string& hex) {
  std::array<std::uint8_t, kFrameBufferSize> out{};
  int length = BuildCommandFrame(kind, hex, out);
  EXPECT_GT(length, 0);
  // EXPECT_GT lets the helper run on after a failure, so a negative error code is raised to 0
  // here; the caller then gets an empty list rather than an iterator range running backwards.
  return ByteList(out.begin(), out.begin() + std::max(length, 0));
}

// The length field counts payload plus MAC, not the mark, itself or the check byte: six payload
// bytes give 0x06, or 0x0A with the MAC. The check byte folds everything before it, so the plain
// frame ends in 4D ^ 06 ^ 02 ^ 03 = 4A.
TEST(CommandFrame, KnownFrames) {
  struct Case {
    CommandFrameKind kind;
    std::string payload;
    ByteList frame;
  };
  // The key-serial-number request; the FSK frames carry the MAC under f2f_mackey8.
  const Case cases[] = {
      {CommandFrameKind::Plain, "000200030000", {0x4D, 0x00, 0x06, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4A}},
      {CommandFrameKind::Padded, "000200030000", {0x4D, 0x00, 0x06, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x4A}},
      {CommandFrameKind::Fsk,
       "000200030000",
       {0x4D, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x1F, 0x18, 0x64, 0x10, 0x35}},
      {CommandFrameKind::Plain, "", {0x4D, 0x00, 0x00, 0x4D}},
      {CommandFrameKind::Padded, "", {0x4D, 0x00, 0x00, 0x4D}},
      {CommandFrameKind::Fsk, "", {0x4D, 0x00, 0x04, 0xEE, 0xFB, 0x2A, 0x08, 0x7E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload + " kind " + std::to_string(int(c.kind)));
    EXPECT_EQ(build(c.kind, c.payload), c.frame);
  }
}

TEST(CommandFrame, CheckByteIsTheXorFold) {
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  EXPECT_EQ(XorFold(bytes), 0x0B);
  EXPECT_EQ(XorFold({}), 0x00);
}

// On the FSK link 248 bytes become 252, and the 4-byte MAC brings the length field to 256, sent as
// 01 00. Payloads of 247 and 252 bytes sit just outside the padded range and stay as they are.
TEST(CommandFrame, PadsPayloadsOf248To251BytesOnTheFskAnd1000Links) {
  struct Case {
    CommandFrameKind kind;
    std::size_t payload;
    std::size_t sent;  // payload bytes after padding
  };
  const Case cases[] = {
      {CommandFrameKind::Fsk, 247, 247},    {CommandFrameKind::Fsk, 248, 252},    {CommandFrameKind::Fsk, 251, 255},
      {CommandFrameKind::Fsk, 252, 252},    {CommandFrameKind::Padded, 247, 247}, {CommandFrameKind::Padded, 248, 252},
      {CommandFrameKind::Padded, 251, 255}, {CommandFrameKind::Padded, 252, 252}, {CommandFrameKind::Plain, 248, 248},
      {CommandFrameKind::Plain, 251, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.payload) + " kind " + std::to_string(int(c.kind)));
    ByteList payload(c.payload);
    // The values wrap past 0xFF, yet the last bytes of these payloads are nonzero (0x97 at index
    // 247), so zero padding can be told from payload.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(0xA0 + i);
    ByteList frame = build(c.kind, BinToHex(payload, 0, payload.size()));
    const std::size_t mac = c.kind == CommandFrameKind::Fsk ? 4 : 0;
    ASSERT_EQ(frame.size(), c.sent + mac + 4);
    EXPECT_EQ(std::size_t(frame[1]) << 8 | frame[2], c.sent + mac);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), frame.begin() + 3));
    EXPECT_TRUE(std::all_of(frame.begin() + 3 + long(c.payload), frame.begin() + 3 + long(c.sent),
                            [](std::uint8_t b) { return b == 0; }));
    if (mac != 0) {
      // The MAC covers the padding too.
      std::array<std::uint8_t, 4> expected{};
      ASSERT_EQ(js_calmac(std::span(frame).subspan(3, c.sent), expected, f2f_mackey8), 0);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.begin() + 3 + long(c.sent)));
    }
    EXPECT_EQ(frame.back(), XorFold(std::span(frame).first(frame.size() - 1)));
  }
}

TEST(CommandFrame, RefusesAFrameLargerThanItsBufferInsteadOfCuttingIt) {
  std::array<std::uint8_t, 12> out{};
  out.fill(0xEE);
  // Six payload bytes make a 10-byte plain frame but a 14-byte FSK frame.
  EXPECT_EQ(BuildCommandFrame(CommandFrameKind::Plain, "000200030000", out), 10);
  // The plain frame has overwritten the marker bytes, so they are restored before the refused
  // call; otherwise the last check could not show that nothing was written.
  out.fill(0xEE);
  EXPECT_EQ(BuildCommandFrame(CommandFrameKind::Fsk, "000200030000", out), kLinkTooLong);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

// The length field decides where a frame ends, so bytes after the check byte are dropped. In the
// last noise case the first 6D is followed by 13 6D, a length of 4973 in six bytes of data.
TEST(ReplyFrame, OnlyASoundFrameFromTheFirstMarkIsTaken) {
  struct Case {
    const char* what;
    ByteList bytes;
    ByteList frame;  // empty: rejected
  };
  const Case cases[] = {
      {"sound", {0x6D, 0x00, 0x02, 0x00, 0x80, 0xEF}, {0x6D, 0x00, 0x02, 0x00, 0x80, 0xEF}},
      {"empty content", {0x6D, 0x00, 0x00, 0x6D}, {0x6D, 0x00, 0x00, 0x6D}},
      {"bytes after the check byte", {0x6D, 0x00, 0x00, 0x6D, 0x55, 0xFF}, {0x6D, 0x00, 0x00, 0x6D}},
      {"noise before the mark", {0x55, 0xAA, 0x6D, 0x00, 0x01, 0x42, 0x2E}, {0x6D, 0x00, 0x01, 0x42, 0x2E}},
      {"bad check byte", {0x6D, 0x00, 0x02, 0x00, 0x80, 0xEE}, {}},
      {"fewer than four bytes", {0x6D, 0x00, 0x00}, {}},
      // The check byte is right for the bytes present, but the length lies.
      {"lying length", {0x6D, 0x00, 0x05, 0x01, 0x02, 0x6D ^ 0x05 ^ 0x01 ^ 0x02}, {}},
      {"length past the end", {0x6D, 0xFF, 0xFF, 0x92}, {}},
      // An 'm' in noise before a sound frame is the one tried, and it fails.
      {"first mark in noise", {0x6D, 0x13, 0x6D, 0x00, 0x00, 0x6D}, {}},
      {"no mark", {0x4D, 0x00, 0x00, 0x4D}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto found = FindReplyFrame(c.bytes);
    EXPECT_EQ(ByteList(found.begin(), found.end()), c.frame);
  }
}

}  // namespace
}  // namespace reader
