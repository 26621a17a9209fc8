// The receivers' handling of what the air brings besides one clean reply: replies in a
// row, clicks, noise, exact zeros, refused buffers, and replies too long to hand up.
#include "LinkSignals.h"
#include "PhoneReceivers.h"

#include "reader/link/FskDecode.h"
#include "reader/link/Modem1000.h"
#include "reader/link/Zidiz4k.h"

#include <gtest/gtest.h>

#include <memory>

namespace reader {
namespace {

using namespace linktest;

const Tones& tonesOf(Link link) {
  return link == Link::Fsk ? kFskReply : link == Link::Square1000 ? k1000Reply : k4000Link;
}

Preamble preambleOf(Link link) { return link == Link::Fsk ? Preamble{160, 80} : Preamble{0, 100}; }

// The reply is at full scale; leading and trailing are silence counted in samples, so the same
// count is shorter in time on the 4000 bit/s link.
Samples replySignal(Link link, const ByteList& frame, int leading, int trailing) {
  return modulate(tonesOf(link), frame, preambleOf(link), 32767, leading, trailing);
}

void append(Samples& to, const Samples& more) { to.insert(to.end(), more.begin(), more.end()); }

const char* nameOf(Link link) {
  return link == Link::Fsk ? "FSK 1200" : link == Link::Square1000 ? "1000 bit/s" : "4000 bit/s";
}

TEST(Receivers, TakeReplyAfterReply) {
  for (Link link : {Link::Fsk, Link::Square1000, Link::Square4000}) {
    SCOPED_TRACE(nameOf(link));
    // Longer gaps than a buffer: a receiver may leave the rest of a buffer unread once
    // it has its reply.
    const int gap = link == Link::Square4000 ? 9000 : 2100;
    std::vector<ByteList> sent;
    Samples signal;
    // Each length also seeds its pattern, so the three frames differ in content as well as size
    // and a repeated or swapped one shows up.
    for (std::size_t length : {7u, 60u, 12u}) {
      sent.push_back(replyFrame(patternBytes(length, unsigned(length))));
      append(signal, replySignal(link, sent.back(), gap, 0));
    }
    // Each gap is the silence before a reply, so the last reply needs this extra one to end it.
    signal.insert(signal.end(), std::size_t(gap), 0);
    Received got = receive(link, signal);
    EXPECT_EQ(got.frames, sent);
    EXPECT_EQ(got.failures, 0);
  }
}

TEST(Receivers, TwoZeroSamplesInARowAreNoCrossing) {
  for (Link link : {Link::Square1000, Link::Square4000}) {
    SCOPED_TRACE(nameOf(link));
    const ByteList frame = replyFrame(patternBytes(20, 3));
    const int leading = 300;
    Samples signal = replySignal(link, frame, leading, 600);
    // In the middle of the preamble, a high half-period runs into two exact zeros:
    // loud enough to be measured, and 0 / 0 if taken as a crossing.
    std::size_t at = std::size_t(leading) + 50 * 8;
    while (!(signal[at - 1] > 0 && signal[at] < 0)) ++at;
    // The zeros replace the first two samples of the low half-period, so the real crossing shows
    // only after them.
    signal[at] = 0;
    signal[at + 1] = 0;
    Received got = receive(link, signal);
    ASSERT_EQ(got.frames.size(), 1u);
    EXPECT_EQ(got.frames[0], frame);
  }
}

TEST(Square1000Receiver, AClickBeforeAReplyInTheSameBufferLosesNothing) {
  // A click: loud long enough to start a burst, but with a single crossing.
  Samples signal(100, 0);
  signal.insert(signal.end(), 40, 20000);
  const ByteList frame = replyFrame(ByteList{0x01, 0x02});
  append(signal, replySignal(Link::Square1000, frame, 150, 300));
  // receive() cuts at the input capacity, so only a signal within it puts the click and the reply
  // into one buffer; the two-byte content keeps it short.
  ASSERT_LE(signal.size(), Modem1000::kInputCapacity);
  Received got = receive(Link::Square1000, signal);
  ASSERT_EQ(got.frames.size(), 1u);
  EXPECT_EQ(got.frames[0], frame);
}

// Each receiver first decodes a good reply, so there is an earlier input that could be processed
// again. After the refusal getsamples() must find nothing new; if the old samples still counted as
// input, the same reply could come out twice.
TEST(Receivers, ARefusedBufferLeavesNothingToProcessTwice) {
  // Long enough for all three sections: the other two take a prefix one sample over their own
  // capacity, which must not exceed this length.
  const Samples tooLarge(zidiz_4k::kInputCapacity + 1, 1000);
  const ByteList frame = replyFrame(patternBytes(8, 1));
  {
    SCOPED_TRACE("4000 bit/s");
    Samples signal = replySignal(Link::Square4000, frame, 200, 600);
    auto rx = std::make_unique<zidiz_4k>();
    ASSERT_EQ(rx->inputsample(signal), 1);
    rx->getsamples();
    ASSERT_EQ(rx->GetFskData(), zidiz_4k::DECODEOK);
    EXPECT_EQ(ByteList(rx->f2f_res().begin(), rx->f2f_res().end()), frame);
    EXPECT_EQ(rx->inputsample(tooLarge), 0);
    rx->getsamples();
    EXPECT_EQ(rx->GetFskData(), -1);
  }
  {
    SCOPED_TRACE("1000 bit/s");
    // The content is only two bytes because a single getsamples() call has to return the finished
    // reply, so the whole signal must fit in one buffer.
    const ByteList shorter = replyFrame(patternBytes(2, 1));
    Samples signal = replySignal(Link::Square1000, shorter, 100, 300);
    ASSERT_LE(signal.size(), Modem1000::kInputCapacity);
    auto rx = std::make_unique<Modem1000>();
    ASSERT_EQ(rx->inputsample(signal), 1);
    ASSERT_EQ(rx->getsamples(), Modem1000::DECODEOK);
    EXPECT_EQ(ByteList(rx->f2f_res().begin(), rx->f2f_res().end()), shorter);
    EXPECT_EQ(rx->inputsample(std::span(tooLarge).first(Modem1000::kInputCapacity + 1)), 0);
    EXPECT_EQ(rx->getsamples(), Modem1000::WAIT);
  }
  {
    SCOPED_TRACE("FSK 1200");
    Samples signal = replySignal(Link::Fsk, frame, 100, 300);
    auto rx = std::make_unique<fskdecode>();
    int flag = fskdecode::kWait;
    for (auto buffer : buffers(signal, Split::Whole, fskdecode::kInputCapacity)) {
      ASSERT_EQ(rx->inputsample(buffer), 1);
      // Only the last buffer's flag is kept, so the reply has to be completed in that buffer.
      flag = rx->getsamples();
    }
    ASSERT_EQ(flag, fskdecode::kFrameReady);
    auto got = rx->GetFskData();
    EXPECT_EQ(ByteList(got.begin(), got.end()), frame);
    EXPECT_EQ(rx->inputsample(std::span(tooLarge).first(fskdecode::kInputCapacity + 1)), 0);
    EXPECT_EQ(rx->getsamples(), fskdecode::kWait);
    EXPECT_TRUE(rx->GetFskData().empty());
  }
}

TEST(Square4000Receiver, RecordsOnlyBurstsThatMayBeReplies) {
  struct Case {
    const char* what;
    Samples signal;
    std::vector<ByteList> frames;
  };
  // replyFrame() adds four bytes to the content: 5 + 4 = 9 is just too short to be recorded, 6 + 4
  // = 10 is enough.
  const ByteList nine = replyFrame(patternBytes(5, 9));
  const ByteList ten = replyFrame(patternBytes(6, 10));
  const ByteList other = replyFrame(patternBytes(30, 30));
  std::vector<Case> cases;
  cases.push_back({"a 9-byte reply", replySignal(Link::Square4000, nine, 1200, 2400), {}});
  cases.push_back({"a 10-byte reply", replySignal(Link::Square4000, ten, 1200, 2400), {ten}});
  {
    // Loud, but crossing zero only every 40 samples.
    Samples hum(1200, 0);
    // The sign turns every 40 samples: 0 to 39 are high, 40 to 79 low, while a reply's
    // half-periods last 4 samples or fewer.
    for (int k = 0; k < 16000; ++k) hum.push_back(k / 40 % 2 == 0 ? 20000 : -20000);
    hum.insert(hum.end(), 2400, 0);
    cases.push_back({"loud hum", hum, {}});
  }
  {
    // Bytes out of noise (one of them an 'm') run straight into the preamble.
    std::vector<int> bits = frameBits({0, 2}, ByteList{0x6D, 0x00, 0x3C});
    std::vector<int> reply = frameBits({0, 100}, other);
    bits.insert(bits.end(), reply.begin(), reply.end());
    cases.push_back({"noise bytes before the preamble", modulateBits(k4000Link, bits, 32767, 1200, 2400), {other}});
  }
  {
    Samples two = replySignal(Link::Square4000, ten, 500, 0);
    append(two, replySignal(Link::Square4000, other, 500, 500));
    // Both replies must fit in one buffer; receive() then takes one after that buffer and the
    // other in its final drain.
    ASSERT_LE(two.size(), zidiz_4k::kInputCapacity);
    cases.push_back({"two replies in one buffer", two, {ten, other}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Received got = receive(Link::Square4000, c.signal);
    EXPECT_EQ(got.frames, c.frames);
    // Bursts that cannot be replies are dropped without a report, so the short reply and the hum
    // count as no failures either.
    EXPECT_EQ(got.failures, 0);
  }
}

TEST(Square4000Receiver, AFullQueueDropsItsOldestRecordsWhole) {
  std::vector<ByteList> sent;
  Samples signal;
  for (unsigned k = 0; k < 3; ++k) {
    sent.push_back(replyFrame(patternBytes(400, k)));
    append(signal, replySignal(Link::Square4000, sent.back(), 1200, 1200));
  }
  auto rx = std::make_unique<zidiz_4k>();
  // Nobody reads the queue while the three replies come in; it holds 1024 bytes.
  for (auto buffer : buffers(signal, Split::Whole, zidiz_4k::kInputCapacity)) {
    ASSERT_EQ(rx->inputsample(buffer), 1);
    rx->getsamples();
  }
  // Each frame is 404 bytes: three need at least 1212, over the queue's 1024, while two need 808.
  // The first therefore goes as a whole and reading starts at sent[1].
  for (std::size_t k = 1; k < 3; ++k) {
    ASSERT_EQ(rx->GetFskData(), zidiz_4k::DECODEOK);
    EXPECT_EQ(ByteList(rx->f2f_res().begin(), rx->f2f_res().end()), sent[k]);
  }
  EXPECT_EQ(rx->GetFskData(), -1);
}

TEST(Receivers, ReportRepliesLongerThanTheyHandUpAsFailedNotCut) {
  struct Case {
    Link link;
    std::size_t content;
  };
  // One byte longer than each link's longest reply (see the loopback test).
  const Case cases[] = {{Link::Fsk, 459}, {Link::Square1000, 497}, {Link::Square4000, 497}};
  for (const Case& c : cases) {
    SCOPED_TRACE(nameOf(c.link));
    // Both silences last 75 ms: 2400 samples at 32 kHz, 600 at 8 kHz.
    const int silence = c.link == Link::Square4000 ? 2400 : 600;
    Received got = receive(c.link, replySignal(c.link, replyFrame(patternBytes(c.content, 5)), silence, silence));
    EXPECT_TRUE(got.frames.empty());
    // Exactly one: what remains of the overlong burst must not be reported a second time.
    EXPECT_EQ(got.failures, 1);
  }
}

}  // namespace
}  // namespace reader
