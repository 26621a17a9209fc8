// The simulated reader plugged into the kit's jack, driven through real output and
// input queues on the virtual clock.
#include "PhoneWire.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioInputQueue.h"
#include "kit/media/AudioOutputQueue.h"
#include "kit/media/AudioSession.h"
#include "sim/reader/AudioCardReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace sim {
namespace {

using testing::Bytes;

// One row per link: the reader's mode, the rates the phone side plays and records at, and what the
// reply decoder needs.
struct LinkCase {
  const char* what;
  ReaderLink link;
  int playRate;
  int recordRate;
  // A fifth of a second plus one frame: 32000 / 5 + 1 = 6401 and 8000 / 5 + 1 = 1601.
  size_t recordFrames;
  // Both rows leave eight recorded samples per reply bit: 32000 / 4000 and 8000 / 1000.
  int replyBitRate;
};

TEST(ReaderOverJack, CommandPlayedThroughTheJackIsAnsweredIntoTheRecording) {
  const LinkCase cases[] = {
      {"4000 bit/s", ReaderLink::FourK, 32000, 32000, 6401, 4000},
      {"FSK", ReaderLink::Fsk, 16000, 8000, 1601, 1000},
  };
  const Bytes ksn{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  // Bytes 1 and 2 select the command, so they must match the codes given to answer() below.
  const Bytes getKsn{0x00, 0x02, 0x00, 0x03, 0x00, 0x00};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared first in the iteration, so it is destroyed after the other locals.
    kit::Runtime runtime;
    auto audio = kit::AudioSession::create();
    audio->setCategory(kit::AudioCategory::PlayAndRecord);
    audio->setOutputVolume(0.95f);
    audio->jack().setInputLine({.gain = 0.6, .leadingSilence = 5ms});
    auto reader = std::make_shared<AudioCardReader>(c.link);
    reader->answer(0x02, 0x00, {{.status = 0x00, .data = ksn}});
    audio->jack().plug(kit::JackAccessory::HeadsetWithMicrophone, reader);

    std::vector<int16_t> recorded;
    auto in = kit::AudioInputQueue::create(kit::AudioFormat::pcm16Mono(c.recordRate));
    in->onBufferRecorded = [&](kit::AudioInputQueue& q, kit::AudioBuffer& b, kit::TimePoint, size_t) {
      recorded.insert(recorded.end(), b.frames().begin(), b.frames().end());
      // Handing the buffer back keeps the recording going: three buffers hold only about 0.6 s of
      // the 2 s run.
      q.enqueue(b);
    };
    for (int i = 0; i < 3; ++i) in->enqueue(*in->allocateBuffer(c.recordFrames));
    ASSERT_EQ(in->start(), kit::AudioStatus::Ok);

    std::vector<int16_t> command;
    if (c.link == ReaderLink::FourK) {
      command = testing::fourKCommand(testing::commandFrame(getKsn));
    } else {
      // Only the FSK command carries a MAC, made with the reader's default key.
      auto mac = commandMac(getKsn, AudioCardReader::kDefaultMacKey);
      command = testing::fskCommand(testing::commandFrame(getKsn, Bytes(mac.begin(), mac.end())));
    }
    size_t position = 0;
    auto out = kit::AudioOutputQueue::create(kit::AudioFormat::pcm16Mono(c.playRate));
    auto refill = [&](kit::AudioOutputQueue& q, kit::AudioBuffer& b) {
      if (position >= command.size()) {
        q.stop(kit::AudioStop::Deferred);
        return;
      }
      size_t n = std::min(b.capacity(), command.size() - position);
      // Whole buffers are queued, so the unused tail must be silence: 1000 samples would go out as
      // 735, then 265 followed by 470 zeros.
      std::fill(b.samples().begin(), b.samples().end(), int16_t(0));
      std::copy_n(command.begin() + long(position), n, b.samples().begin());
      position += n;
      b.setFrameCount(b.capacity());
      q.enqueue(b);
      if (position >= command.size()) q.stop(kit::AudioStop::Deferred);
    };
    out->onBufferPlayed = refill;
    for (int i = 0; i < 3; ++i) refill(*out, *out->allocateBuffer(735));
    // The input queue is already running here, so the start of the reply is not missed.
    ASSERT_EQ(out->start(), kit::AudioStatus::Ok);

    runtime.advance(2s);
    EXPECT_FALSE(out->isRunning());
    ASSERT_EQ(reader->commands().size(), 1u) << (reader->rejections().empty() ? "" : reader->rejections()[0]);
    EXPECT_EQ(testing::decodeReplies(recorded, c.recordRate, c.replyBitRate),
              std::vector<Bytes>{testing::replyFrame(0x02, 0x00, 0x00, ksn)});
    // Both callbacks hold references to locals of this iteration, so the queues are disposed while
    // those still exist.
    out->dispose();
    in->dispose();
  }
}

}  // namespace
}  // namespace sim
