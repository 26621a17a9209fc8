// The transmitters' signals, sample by sample, and their refusal of frames their play
// buffer cannot hold. The expected samples were worked out from the signal's
// definition outside this code base.
#include "reader/link/FskEncode.h"
#include "reader/link/LinkStatus.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace reader {
namespace {

using SampleList = std::vector<std::int16_t>;
const std::string kGetKsn = "000200030000";

SampleList first(std::span<const std::int16_t> samples, std::size_t from, std::size_t count) {
  return SampleList(samples.begin() + long(from), samples.begin() + long(from + count));
}

TEST(FskTransmitter, SineSamplesAndPhaseRunOnFromCommandToCommand) {
  auto tx = std::make_unique<fskencode>();
  // 14 frame bytes: 320 preamble pairs' bits, 80 ones, 140 bits, 3 ones = 543 bits of
  // 13 1/3 samples.
  ASSERT_EQ(tx->GetCmdData(kGetKsn), 7240);
  EXPECT_EQ(tx->pbpos(), 7240);
  EXPECT_EQ(tx->cmdlen1(), 14);
  // The first bit is a 0 (2200 Hz) of 13 samples, the second a 1 (1200 Hz) of 13.
  EXPECT_EQ(first(tx->playbuffer(), 0, 13),
            (SampleList{24910, 32356, 17117, -10123, -30266, -29189, -7647, 19255, 32658, 23164, -2570, -26503, -31854}));
  EXPECT_EQ(first(tx->playbuffer(), 13, 13),
            (SampleList{-21920, -8479, 6810, 20616, 29927, 32715, 28371, 17842, 3424, -11739, -24345, -31643, -32044}));
  // The same command again starts where the last one's phase ended.
  ASSERT_EQ(tx->GetCmdData(kGetKsn), 7240);
  EXPECT_EQ(first(tx->playbuffer(), 0, 8), (SampleList{6100, -20513, -32745, -22018, 4144, 27402, 31448, 13445}));
}

TEST(SquareTransmitters, SilenceThenFullScaleSquareWave) {
  auto slow = std::make_unique<Modem1000>();
  auto fast = std::make_unique<zidiz_4k>();
  // 10 frame bytes: 100 preamble ones, 100 bits, 3 ones; 16 and 8 samples a bit.
  ASSERT_EQ(slow->GetCmdData(kGetKsn), 64 + 203 * 16);
  ASSERT_EQ(fast->GetCmdData(kGetKsn), 64 + 203 * 8);
  EXPECT_EQ(first(slow->playbuffer(), 0, 64), SampleList(64, 0));
  EXPECT_EQ(first(fast->playbuffer(), 0, 64), SampleList(64, 0));
  // A 1 bit is one period of the lower tone.
  SampleList slowOne(8, 32767), fastOne(4, 32767);
  slowOne.insert(slowOne.end(), 8, -32767);
  fastOne.insert(fastOne.end(), 4, -32767);
  EXPECT_EQ(first(slow->playbuffer(), 64, 16), slowOne);
  EXPECT_EQ(first(fast->playbuffer(), 64, 8), fastOne);
  for (std::int16_t s : first(slow->playbuffer(), 64, 3248)) ASSERT_TRUE(s == 32767 || s == -32767);
}

TEST(Transmitters, RefuseAFrameTheirPlayBufferCannotHoldAndKeepTheirPhase) {
  auto longestPayload = [](std::size_t frame, std::size_t overhead) { return std::string(2 * (frame - overhead), 'a'); };
  auto check = [&](auto& tx, auto& twin, std::size_t maxFrame, std::size_t overhead) {
    // The longest frame fits...
    int samples = tx.GetCmdData(longestPayload(maxFrame, overhead));
    ASSERT_GT(samples, 0);
    EXPECT_LE(samples, 64000);
    EXPECT_EQ(tx.cmdlen1(), int(maxFrame));
    ASSERT_EQ(twin.GetCmdData(longestPayload(maxFrame, overhead)), samples);
    // ...one byte more is refused whole: no frame, no signal, and the next command
    // sounds as if the refused one had never been asked for.
    EXPECT_EQ(tx.GetCmdData(longestPayload(maxFrame + 1, overhead)), kLinkTooLong);
    EXPECT_EQ(tx.cmdlen1(), 0);
    EXPECT_TRUE(tx.playbuffer().empty());
    ASSERT_GT(tx.GetCmdData(kGetKsn), 0);
    ASSERT_GT(twin.GetCmdData(kGetKsn), 0);
    EXPECT_EQ(first(tx.playbuffer(), 0, 200), first(twin.playbuffer(), 0, 200));
  };
  {
    auto tx = std::make_unique<fskencode>(), twin = std::make_unique<fskencode>();
    check(*tx, *twin, fskencode::kMaxFrame, 8);
  }
  {
    auto tx = std::make_unique<Modem1000>(), twin = std::make_unique<Modem1000>();
    check(*tx, *twin, Modem1000::kMaxFrame, 4);
  }
  {
    auto tx = std::make_unique<zidiz_4k>(), twin = std::make_unique<zidiz_4k>();
    check(*tx, *twin, zidiz_4k::kMaxFrame, 4);
  }
}

}  // namespace
}  // namespace reader
