// The receivers' own steps, one by one: decisions into bits by their runs (FSK),
// half-periods into bits (1000 bit/s), bits into bytes, a reply whose first 'm' lies in
// noise before it, and the 4000 bit/s queue read while a burst is still arriving.
#include "LinkSignals.h"
#include "PhoneReceivers.h"

#include "reader/link/FskDecode.h"
#include "reader/link/FskEncode.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace reader {
namespace {

using namespace linktest;

std::vector<std::uint8_t> runs(std::initializer_list<std::pair<int, int>> pieces) {
  std::vector<std::uint8_t> out;
  for (auto [value, count] : pieces) out.insert(out.end(), static_cast<std::size_t>(count), static_cast<std::uint8_t>(value));
  return out;
}

TEST(FskReceiverSteps, DecisionRunsBecomeBitsByTheirLength) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> decisions;  // the appended 0 included
    std::vector<std::uint8_t> bits;
  };
  const Case cases[] = {
      {"a run shorter than half a bit counts into the next one",
       runs({{1, 7}, {0, 3}, {1, 7}, {0, 1}}), {1, 1, 1}},
      {"the appended 0 closes the last run of 1s and yields nothing itself",
       runs({{0, 7}, {1, 14}, {0, 1}}), {0, 1, 1}},
      {"a run of four decisions is one bit", runs({{1, 8}, {0, 4}, {1, 12}, {0, 1}}), {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bits(fskdecode::kBitCapacity);
    bits.resize(fskdecode::decodebyte(c.decisions, bits));
    EXPECT_EQ(bits, c.bits);
  }
}

TEST(FskReceiverSteps, BitsBecomeBytesAsOnASerialLine) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bits;
    ByteList bytes;
  };
  const Case cases[] = {
      {"0x01 after idle bits", {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, {0x01}},
      {"the stop bit is passed over whatever it holds", {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
       {0x0F, 0x81}},
      {"a byte cut off by the end is dropped", {1, 0, 1, 0, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteList bytes(8);
    bytes.resize(fskdecode::getrecdata(c.bits, bytes));
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(Square1000ReceiverSteps, HalfPeriodsBecomeBits) {
  struct Case {
    const char* what;
    std::vector<std::int8_t> halfPeriods;
    std::vector<std::uint8_t> bits;
  };
  const Case cases[] = {
      {"four half-periods of 2 are a 0 bit, two of 4 a 1 bit", {4, 4, 2, 2, 2, 2, 4, 4, 20}, {1, 0, 1}},
      {"a 3 between two 2s counts as 0-time", {4, 4, 2, 3, 2, 2, 4, 4, 20}, {1, 0, 1}},
      {"a 3 between two 4s counts as 1-time", {4, 4, 4, 3, 4, 4, 4, 2, 2, 2, 2, 20}, {1, 1, 1, 0}},
      {"a 3 between a 2 and a 4 is split", {4, 4, 2, 2, 2, 3, 4, 20}, {1, 0, 1}},
      {"a gap of 10 samples ends it, whatever follows", {4, 4, 2, 2, 2, 2, 12, 4, 4, 4, 4}, {1, 0}},
      {"the last length closes its run", {4, 4, 2, 2, 2, 2, 4, 4, 4, 4}, {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    modem::BoundedList<std::uint8_t, Modem1000::kBitCapacity> bits;
    Modem1000::decodebyte(c.halfPeriods, bits);
    EXPECT_EQ(std::vector<std::uint8_t>(bits.items().begin(), bits.items().end()), c.bits);
  }
}

// Bytes out of noise, the first of them an 'm', run into a short idle stretch and the
// reply: only the first 'm' is tried, so the burst is rejected (the 4000 bit/s link
// starts afresh at the reply's preamble instead; see ReceiverTest).
TEST(Receivers, AReplyBehindAnMInTheNoiseIsRejected) {
  const ByteList noise{0x6D, 0x4E, 0x01, 0xA5};
  const ByteList frame = replyFrame(patternBytes(12, 4));
  struct Case {
    Link link;
    const Tones* tones;
    Preamble preamble;
  };
  const Case cases[] = {{Link::Fsk, &kFskReply, {160, 80}}, {Link::Square1000, &k1000Reply, {0, 100}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link == Link::Fsk ? "FSK 1200" : "1000 bit/s");
    std::vector<int> bits = frameBits(c.preamble, noise);
    std::vector<int> reply = frameBits({0, 20}, frame);
    bits.insert(bits.end(), reply.begin(), reply.end());
    Received got = receive(c.link, modulateBits(*c.tones, bits, 20000, 300, 600));
    EXPECT_TRUE(got.frames.empty());
    EXPECT_EQ(got.failures, 1);
  }
}

TEST(Square4000Receiver, AnEmptyQueueResetsTheThresholdAndFlagEvenDuringABurst) {
  const ByteList frame = replyFrame(patternBytes(200, 8));
  const Samples signal = modulate(k4000Link, frame, {0, 100}, 32767, 1200, 2400);
  auto rx = std::make_unique<zidiz_4k>();
  // The first 3000 samples hold the detector's start and the first bytes.
  ASSERT_EQ(rx->inputsample(std::span(signal).first(3000)), 1);
  rx->getsamples();
  EXPECT_EQ(rx->STATUS(), zidiz_4k::SINGLE);
  EXPECT_EQ(rx->DecodeFlag(), zidiz_4k::DECODING);
  EXPECT_GT(rx->ThredShould(), zidiz_4k::ThredShouldint);  // a fiftieth of the swing
  EXPECT_EQ(rx->GetFskData(), -1);
  EXPECT_EQ(rx->ThredShould(), zidiz_4k::ThredShouldint);
  EXPECT_EQ(rx->DecodeFlag(), zidiz_4k::WAIT);
  // The burst goes on all the same.
  const Samples rest(signal.begin() + 3000, signal.end());
  for (auto buffer : buffers(rest, Split::Whole, zidiz_4k::kInputCapacity)) {
    ASSERT_EQ(rx->inputsample(buffer), 1);
    rx->getsamples();
  }
  std::vector<std::string> lines;
  rx->trace = [&](std::string_view line) { lines.emplace_back(line); };
  ASSERT_EQ(rx->GetFskData(), zidiz_4k::DECODEOK);
  EXPECT_EQ(ByteList(rx->f2f_res().begin(), rx->f2f_res().end()), frame);
  EXPECT_EQ(lines, std::vector<std::string>{"datelen=" + std::to_string(frame.size())});
}

TEST(Transmitters, TraceTheirFrameWhereTheLinkHasALine) {
  std::vector<std::string> lines;
  auto keep = [&](std::string_view line) { lines.emplace_back(line); };
  auto fsk = std::make_unique<fskencode>();
  auto fourK = std::make_unique<zidiz_4k>();
  auto thousand = std::make_unique<Modem1000>();
  fsk->trace = keep;
  fourK->trace = keep;
  thousand->trace = keep;
  ASSERT_GT(fourK->GetCmdData("000200030000"), 0);
  ASSERT_GT(thousand->GetCmdData("000200030000"), 0);
  ASSERT_GT(fsk->GetCmdData(""), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "zidiz_4k_GetCmdData:4d0006000200030000" "4a");
  EXPECT_EQ(lines[1].rfind("Fskencode Get Cmd Data:4d0004", 0), 0u) << lines[1];
}

}  // namespace
}  // namespace reader
