// The reader link's player and recorder on the kit's queues: what the headphones hear
// of a command, and what a new recording does with the one before.
#include "reader/audio/AQPlayer.h"
#include "reader/audio/AQRecorder.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace reader {
namespace {

using icAQPlayer::AQPlayer;
using icAqRecorder::AQRecorder;

// Headphones that keep everything they hear.
class Ear final : public kit::AudioPeer {
public:
  void consume(kit::TimePoint, std::span<const int16_t> samples, int) override {
    heard.insert(heard.end(), samples.begin(), samples.end());
  }
  void produce(kit::TimePoint, std::span<int16_t> out, int) override { std::fill(out.begin(), out.end(), int16_t(0)); }
  std::vector<int16_t> heard;
};

class AudioQueuesTest : public ::testing::Test {
protected:
  AudioQueuesTest() {
    audio->setCategory(kit::AudioCategory::PlayAndRecord);
    audio->jack().plug(kit::JackAccessory::Headphones, ear);
  }

  kit::Runtime runtime;
  std::shared_ptr<kit::AudioSession> audio = kit::AudioSession::create();
  std::shared_ptr<Ear> ear = std::make_shared<Ear>();
};

TEST_F(AudioQueuesTest, CommandPlaysInWholeBuffersEndingInSilenceThenStops) {
  struct Case {
    size_t samples;
    size_t buffers;  // of 735 frames, each played whole
  } cases[] = {
      {0, 0},     // nothing: the queue starts and ends at once
      {1000, 2},  // 735, then 265 and silence
      {1470, 2},  // two full buffers, nothing after them
      {2305, 4},  // the first buffer comes round again for the last 100 samples
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples);
    ear->heard.clear();
    auto samples = std::make_shared<std::vector<int16_t>>();
    for (size_t i = 0; i < c.samples; ++i) samples->push_back(int16_t(1 + i % 20000));
    auto player = AQPlayer::create();
    ASSERT_EQ(player->StartQueue(samples, 16000), kit::AudioStatus::Ok);
    runtime.advance(1s);

    ASSERT_EQ(ear->heard.size(), c.buffers * AQPlayer::kFramesPerBuffer);
    EXPECT_TRUE(std::equal(samples->begin(), samples->end(), ear->heard.begin()));
    // What the command leaves of its last buffer is silence, not an earlier fill.
    EXPECT_TRUE(std::all_of(ear->heard.begin() + long(c.samples), ear->heard.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(player->finished());
    auto queue = player->outputQueue().lock();
    ASSERT_TRUE(queue);
    EXPECT_FALSE(queue->isRunning());
  }
}

TEST_F(AudioQueuesTest, NewRecordingLetsGoOfThePreviousQueue) {
  EXPECT_EQ(AQRecorder::ComputeRecordBufferSize(AQRecorder::SetupAudioFormat(false), 0.2f), 3202u);
  EXPECT_EQ(AQRecorder::ComputeRecordBufferSize(AQRecorder::SetupAudioFormat(true), 0.2f), 12802u);

  auto recorder = AQRecorder::create();
  ASSERT_EQ(recorder->StartRecord(false), kit::AudioStatus::Ok);
  std::weak_ptr<kit::AudioInputQueue> first = recorder->inputQueue();
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(first.lock()->format().sampleRate, 8000);
  runtime.advance(300ms);

  ASSERT_EQ(recorder->StartRecord(true), kit::AudioStatus::Ok);
  runtime.advance(300ms);
  EXPECT_TRUE(first.expired());
  auto second = recorder->inputQueue().lock();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->isRunning());
  EXPECT_EQ(second->format().sampleRate, 32000);
  // Buffers of 6401 frames: 0.2 s rounded up to whole frames.
  EXPECT_EQ(second->bufferPeriod(), kit::Duration(200032));

  recorder->StopRecord();
  EXPECT_FALSE(recorder->isRunning());
  EXPECT_FALSE(second->isRunning());
}

// A stop that names a recording ends that one only: the stop that follows a reply must
// not end the recording the next command has started on another thread meanwhile.
TEST_F(AudioQueuesTest, AStopNamingAnEarlierRecordingLeavesTheCurrentOneRunning) {
  auto recorder = AQRecorder::create();
  ASSERT_EQ(recorder->StartRecord(true), kit::AudioStatus::Ok);
  const AQRecorder::Recording first = recorder->recording();
  ASSERT_EQ(recorder->StartRecord(true), kit::AudioStatus::Ok);
  const AQRecorder::Recording second = recorder->recording();
  EXPECT_NE(first, second);

  recorder->StopRecord(first);
  EXPECT_TRUE(recorder->isRunning());
  auto queue = recorder->inputQueue().lock();
  ASSERT_TRUE(queue);
  EXPECT_TRUE(queue->isRunning());

  recorder->StopRecord(second);
  EXPECT_FALSE(recorder->isRunning());
  EXPECT_FALSE(queue->isRunning());
}

}  // namespace
}  // namespace reader
