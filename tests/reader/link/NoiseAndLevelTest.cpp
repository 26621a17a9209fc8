// The receivers on a headphone line as it is: replies from a whisper to full scale,
// white noise over the whole recording down to 6 dB under the signal, and a
// background that grows louder between replies. The reader's side is the independent
// modulator in LinkSignals.
#include "LinkSignals.h"
#include "PhoneReceivers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace reader {
namespace {

using namespace linktest;

struct NoisyLinkCase {
  Link link;
  const char* name;
  Tones tones;
  Preamble preamble;
};

const NoisyLinkCase kNoisyLinks[] = {
    {Link::Fsk, "FSK 1200", kFskReply, {160, 80}},
    {Link::Square1000, "1000 bit/s", k1000Reply, {0, 100}},
    {Link::Square4000, "4000 bit/s", k4000Link, {0, 100}},
};

// The noise deviation that puts the signal `snr` dB over the noise (a sine's mean
// power is half its peak's square, a square wave's the whole).
double noiseDeviationFor(const Tones& tones, double peak, double snr) {
  double power = tones.square ? peak * peak : peak * peak / 2;
  return std::sqrt(power / std::pow(10.0, snr / 10));
}

Samples noisyReply(const NoisyLinkCase& c, const ByteList& frame, double peak) {
  const int quarterSecond = c.tones.sampleRate / 4;
  return modulate(c.tones, frame, c.preamble, peak, quarterSecond, quarterSecond);
}

TEST(ReceiversOverNoise, EveryReplyArrivesWholeAtEveryLevelDownTo10dB) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    for (double snr : {99.0, 20.0, 16.0, 12.0, 10.0}) {
      for (double peak : {500.0, 1000.0, 3000.0, 10000.0, 30000.0}) {
        SCOPED_TRACE(std::string(c.name) + ", peak " + std::to_string(int(peak)) +
                     (snr > 90 ? ", clean" : ", " + std::to_string(int(snr)) + " dB"));
        const auto seed = static_cast<unsigned>(peak + snr);
        const ByteList frame = replyFrame(patternBytes(120, seed));
        Samples signal = noisyReply(c, frame, peak);
        if (snr < 90) addNoise(signal, noiseDeviationFor(c.tones, peak, snr), seed);
        Received got = receive(c.link, signal, Split::Odd);
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0], frame);
        EXPECT_EQ(got.failures, 0);
      }
    }
  }
}

// At 6 dB a reply of 120 bytes (some 1,250 bits, any one of which wrong loses the
// frame) needs bit decisions that use the tones' phases as well as their energies:
// three replies in four arrive whole on every link, and none arrives wrong.
TEST(ReceiversOverNoise, ThreeRepliesInFourArriveWholeAt6dB) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    SCOPED_TRACE(c.name);
    int whole = 0;
    int sent = 0;
    for (double peak : {500.0, 3000.0, 30000.0}) {
      for (unsigned k = 0; k < 20; ++k) {
        const unsigned seed = k * 7 + 1 + static_cast<unsigned>(peak);
        const ByteList frame = replyFrame(patternBytes(120, seed));
        Samples signal = noisyReply(c, frame, peak);
        addNoise(signal, noiseDeviationFor(c.tones, peak, 6), seed);
        Received got = receive(c.link, signal, Split::Odd);
        ++sent;
        for (const ByteList& heard : got.frames) {
          EXPECT_EQ(heard, frame);
          whole += heard == frame;
        }
      }
    }
    EXPECT_GE(whole * 4, sent * 3) << whole << " of " << sent << " whole";
  }
}

// A line hardly louder than its noise (2 dB) garbles nearly every burst, and one in 256
// of them passes an 8-bit check by chance: these recordings each held one such burst
// that used to be handed up. A burst decided that narrowly is reported as failed.
TEST(ReceiversOverNoise, AGarbledBurstThatPassesItsCheckByChanceIsNotHandedUp) {
  struct GarbledCase {
    std::size_t link;  // in kNoisyLinks
    unsigned seed;
  };
  for (const GarbledCase& g : {GarbledCase{0, 1413}, GarbledCase{0, 1476}, GarbledCase{1, 1305},
                               GarbledCase{1, 1474}, GarbledCase{2, 1325}, GarbledCase{2, 1505}}) {
    const NoisyLinkCase& c = kNoisyLinks[g.link];
    SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(g.seed));
    const double peak = 8000;
    const ByteList frame = replyFrame(patternBytes(12, g.seed));
    Samples signal = noisyReply(c, frame, peak);
    addNoise(signal, noiseDeviationFor(c.tones, peak, 2), g.seed);
    Received got = receive(c.link, signal, Split::Odd);
    for (const ByteList& heard : got.frames) EXPECT_EQ(heard, frame);
    EXPECT_GE(got.failures + static_cast<int>(got.frames.size()), 1);
  }
}

TEST(ReceiversOverNoise, NoiseAloneYieldsNothing) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    for (double deviation : {30.0, 1000.0, 8000.0}) {
      SCOPED_TRACE(std::string(c.name) + ", deviation " + std::to_string(int(deviation)));
      Samples noise(static_cast<std::size_t>(c.tones.sampleRate) * 2, 0);
      addNoise(noise, deviation, 11);
      Received got = receive(c.link, noise);
      EXPECT_TRUE(got.frames.empty());
      EXPECT_EQ(got.failures, 0);
    }
  }
}

TEST(ReceiversOverNoise, FollowTheBackgroundAsItGrowsLouder) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    SCOPED_TRACE(c.name);
    const double peak = 8000;
    const ByteList first = replyFrame(patternBytes(40, 1));
    const ByteList second = replyFrame(patternBytes(40, 2));
    // A reply over a quiet line, then the line turns ten times louder (still 12 dB under
    // the signal) for a second before the next reply.
    Samples quiet = noisyReply(c, first, peak);
    addNoise(quiet, noiseDeviationFor(c.tones, peak, 32), 5);
    Samples loud(static_cast<std::size_t>(c.tones.sampleRate), 0);
    Samples next = noisyReply(c, second, peak);
    loud.insert(loud.end(), next.begin(), next.end());
    addNoise(loud, noiseDeviationFor(c.tones, peak, 12), 6);
    quiet.insert(quiet.end(), loud.begin(), loud.end());
    Received got = receive(c.link, quiet);
    EXPECT_EQ(got.frames, (std::vector<ByteList>{first, second}));
    EXPECT_EQ(got.failures, 0);
  }
}

}  // namespace
}  // namespace reader
