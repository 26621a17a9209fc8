// The receivers on a headphone line: replies from just over their fixed thresholds to
// full scale, clean or over a quiet background of white noise, replies under the
// thresholds, noise alone, and a background between replies. The reader's side is the independent modulator in LinkSignals.
#include "LinkSignals.h"
#include "PhoneReceivers.h"

#include <gtest/gtest.h>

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

Samples noisyReply(const NoisyLinkCase& c, const ByteList& frame, double peak) {
  const int quarterSecond = c.tones.sampleRate / 4;
  return modulate(c.tones, frame, c.preamble, peak, quarterSecond, quarterSecond);
}

// The receivers hear a reply whose level stands over their fixed thresholds: the 1000
// and 4000 bit/s ones measure the mean level against a floor of 1000 and 500, the FSK
// one its discriminator's output against 200000 (a tone of peak a gives about
// 0.28 a²). A background under those thresholds changes nothing.
TEST(ReceiversOverNoise, EveryReplyArrivesWholeOverTheirThresholdsOverAQuietBackground) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    for (double deviation : {0.0, 100.0, 300.0}) {
      for (double peak : {3000.0, 10000.0, 30000.0}) {
        SCOPED_TRACE(std::string(c.name) + ", peak " + std::to_string(int(peak)) + ", background " +
                     std::to_string(int(deviation)));
        const auto seed = static_cast<unsigned>(peak + deviation);
        const ByteList frame = replyFrame(patternBytes(120, seed));
        Samples signal = noisyReply(c, frame, peak);
        if (deviation > 0) addNoise(signal, deviation, seed);
        Received got = receive(c.link, signal, Split::Odd);
        ASSERT_EQ(got.frames.size(), 1u);
        EXPECT_EQ(got.frames[0], frame);
        EXPECT_EQ(got.failures, 0);
      }
    }
  }
}

TEST(ReceiversOverNoise, AReplyUnderTheirThresholdsIsNotHeard) {
  // Peaks under each link's threshold: 800 under the 1000 bit/s floor of 1000, 400 under
  // the 4000 bit/s floor of 500, 600 giving the FSK discriminator about 100000.
  const double peaks[] = {600.0, 800.0, 400.0};
  for (std::size_t k = 0; k < std::size(kNoisyLinks); ++k) {
    const NoisyLinkCase& c = kNoisyLinks[k];
    SCOPED_TRACE(c.name);
    Received got = receive(c.link, noisyReply(c, replyFrame(patternBytes(40, 3)), peaks[k]), Split::Odd);
    EXPECT_TRUE(got.frames.empty());
    EXPECT_EQ(got.failures, 0);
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

TEST(ReceiversOverNoise, RepliesOverABackgroundUnderTheThresholdAllArrive) {
  for (const NoisyLinkCase& c : kNoisyLinks) {
    SCOPED_TRACE(c.name);
    const double peak = 8000;
    const ByteList first = replyFrame(patternBytes(40, 1));
    const ByteList second = replyFrame(patternBytes(40, 2));
    // A reply over a quiet line, then a second of a louder background (still under
    // every threshold) before the next reply.
    Samples quiet = noisyReply(c, first, peak);
    addNoise(quiet, 100, 5);
    Samples loud(static_cast<std::size_t>(c.tones.sampleRate), 0);
    Samples next = noisyReply(c, second, peak);
    loud.insert(loud.end(), next.begin(), next.end());
    addNoise(loud, 300, 6);
    quiet.insert(quiet.end(), loud.begin(), loud.end());
    Received got = receive(c.link, quiet);
    EXPECT_EQ(got.frames, (std::vector<ByteList>{first, second}));
    EXPECT_EQ(got.failures, 0);
  }
}

}  // namespace
}  // namespace reader
