#include "AudioTestSupport.h"
#include "kit/core/Runtime.h"
#include "kit/media/AudioInputQueue.h"
#include "kit/media/AudioOutputQueue.h"
#include "kit/media/AudioSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace kit {
namespace {

using testing::TapeDevice;

class AudioQueueTest : public ::testing::Test {
protected:
  Runtime runtime;
  std::shared_ptr<AudioSession> audio = AudioSession::create();
  std::shared_ptr<TapeDevice> device = std::make_shared<TapeDevice>();
  TimePoint t0 = runtime.now();

  void SetUp() override {
    audio->setCategory(AudioCategory::PlayAndRecord);
    audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);
  }
  int64_t us(TimePoint t) const { return (t - t0).count(); }
};

// Plays a stream of samples the way an application does: three buffers primed by
// calling the refill step directly, each refilled once played, a deferred stop as
// soon as the samples run out.
struct StreamPlayer {
  std::shared_ptr<AudioOutputQueue> queue;
  std::vector<int16_t> samples;
  size_t position = 0;
  std::vector<TimePoint> refillTimes;
  std::vector<std::string> refillQueues;
  static constexpr size_t kFrames = 735;

  StreamPlayer(int rate, std::vector<int16_t> s) : samples(std::move(s)) {
    queue = AudioOutputQueue::create(AudioFormat::pcm16Mono(rate));
    queue->onBufferPlayed = [this](AudioOutputQueue&, AudioBuffer& b) {
      refillTimes.push_back(Runtime::current().now());
      refillQueues.push_back(DispatchQueue::current()->label());
      refill(b);
    };
    for (int i = 0; i < 3; ++i) refill(*queue->allocateBuffer(kFrames));
  }
  void refill(AudioBuffer& b) {
    if (position >= samples.size()) {
      queue->stop(AudioStop::Deferred);
      return;
    }
    size_t n = std::min(kFrames, samples.size() - position);
    auto out = b.samples();
    std::fill(out.begin(), out.end(), int16_t(0));
    std::copy_n(samples.begin() + long(position), n, out.begin());
    position += n;
    b.setFrameCount(kFrames);
    queue->enqueue(b);
    if (n < kFrames) queue->stop(AudioStop::Deferred);
  }
};

std::vector<int16_t> ramp(size_t n) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = int16_t(i % 30000);
  return v;
}

TEST_F(AudioQueueTest, OutputRefillsEachBufferWhenItsTimeHasPlayed) {
  for (int rate : {16000, 32000}) {
    SCOPED_TRACE(rate);
    device->heard.clear();
    t0 = runtime.now();
    StreamPlayer player(rate, ramp(735 * 40));
    ASSERT_EQ(player.queue->start(), AudioStatus::Ok);
    const int64_t period = (735 * 1'000'000 + rate - 1) / rate;  // 45938 or 22969 us
    EXPECT_EQ(player.queue->bufferPeriod().count(), period);
    runtime.advance(Duration(period * 10 + period / 2));

    ASSERT_EQ(player.refillTimes.size(), 10u);
    for (size_t k = 0; k < 10; ++k) EXPECT_EQ(us(player.refillTimes[k]), int64_t(k + 1) * period);
    for (auto& q : player.refillQueues) EXPECT_EQ(q, "kit.audio.output");
    // The device hears each buffer as it starts, back to back, at exact frame times.
    ASSERT_EQ(device->heard.size(), 11u);
    for (size_t k = 0; k < device->heard.size(); ++k) {
      EXPECT_EQ(us(device->heard[k].at), (int64_t(k) * 735 * 1'000'000 + rate / 2) / rate);
      EXPECT_EQ(device->heard[k].sampleRate, rate);
    }
    auto heard = device->allHeard();
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), player.samples.begin()));
    player.queue->dispose();
  }
}

TEST_F(AudioQueueTest, ShortCommandPlaysTwoBuffersAtTheSessionVolumeThenStops) {
  audio->setOutputVolume(0.95f);
  std::vector<int16_t> command(1000, 20000);
  StreamPlayer player(16000, command);
  player.queue->start();
  runtime.advance(1s);

  EXPECT_FALSE(player.queue->isRunning());
  EXPECT_EQ(player.refillTimes.size(), 2u);
  auto heard = device->allHeard();
  ASSERT_EQ(heard.size(), 1470u);
  EXPECT_TRUE(std::all_of(heard.begin(), heard.begin() + 1000, [](int16_t s) { return s == 19000; }));
  EXPECT_TRUE(std::all_of(heard.begin() + 1000, heard.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(AudioQueueTest, ImmediateStopSilencesAndDisposeDropsPendingCallbacks) {
  StreamPlayer player(16000, ramp(735 * 100));
  player.queue->start();
  runtime.advance(100ms);
  size_t heard = device->heard.size(), refills = player.refillTimes.size();
  player.queue->stop();
  runtime.advance(1s);
  EXPECT_EQ(device->heard.size(), heard);
  EXPECT_EQ(player.refillTimes.size(), refills);

  // A buffer played but not yet handed back is not handed back once disposed.
  auto& buffer = *player.queue->allocateBuffer(735);
  buffer.setFrameCount(735);
  player.queue->enqueue(buffer);
  player.queue->start();
  runtime.runLoop().advance(player.queue->bufferPeriod());  // ticks without draining the queues
  player.queue->dispose();
  runtime.drain();
  EXPECT_EQ(player.refillTimes.size(), refills);
  EXPECT_EQ(player.queue->start(), AudioStatus::Disposed);
}

TEST_F(AudioQueueTest, PauseHoldsPlaybackAndStartResumesWhereItWas) {
  StreamPlayer player(16000, ramp(735 * 100));
  player.queue->start();
  runtime.advance(60ms);  // buffer 1 played, buffer 2 playing since 45938 us
  ASSERT_EQ(player.queue->pause(), AudioStatus::Ok);
  size_t refills = player.refillTimes.size();
  runtime.advance(1s);
  EXPECT_EQ(player.refillTimes.size(), refills);
  EXPECT_FALSE(player.queue->isRunning());
  player.queue->start();
  runtime.advance(100ms);
  ASSERT_GE(device->heard.size(), 3u);
  // Buffer 3 starts where buffer 2 ends, moved by the pause.
  EXPECT_EQ(us(device->heard[2].at), 91875 + 1'000'000);
  auto all = device->allHeard();
  EXPECT_TRUE(std::equal(all.begin(), all.end(), player.samples.begin()));
}

TEST_F(AudioQueueTest, BuffersFromElsewhereAndBusyBuffersAreRefused) {
  auto a = AudioOutputQueue::create(AudioFormat::pcm16Mono(16000));
  auto b = AudioOutputQueue::create(AudioFormat::pcm16Mono(16000));
  auto& mine = *a->allocateBuffer(10);
  EXPECT_EQ(a->enqueue(mine), AudioStatus::BadBuffer) << "empty";
  mine.setFrameCount(10);
  EXPECT_EQ(b->enqueue(mine), AudioStatus::BadBuffer);
  EXPECT_EQ(a->enqueue(mine), AudioStatus::Ok);
  EXPECT_EQ(a->enqueue(mine), AudioStatus::BufferBusy);
  EXPECT_EQ(a->allocateBuffer(0), nullptr);

  AudioStatus status;
  EXPECT_EQ(AudioOutputQueue::create(AudioFormat{16000, 2, 16}, &status), nullptr);
  EXPECT_EQ(status, AudioStatus::UnsupportedFormat);
  audio->setCategory(AudioCategory::Playback);
  auto in = AudioInputQueue::create(AudioFormat::pcm16Mono(8000));
  EXPECT_EQ(in->start(), AudioStatus::CategoryForbids);
}

// Records with three buffers, keeping every packet and queueing each buffer again.
struct Recorder {
  std::shared_ptr<AudioInputQueue> queue;
  struct Packet {
    TimePoint at;
    std::vector<int16_t> samples;
    std::string thread;
  };
  std::vector<Packet> packets;

  Recorder(int rate, size_t frames) {
    queue = AudioInputQueue::create(AudioFormat::pcm16Mono(rate));
    queue->onBufferRecorded = [this](AudioInputQueue& q, AudioBuffer& b, TimePoint at, size_t n) {
      packets.push_back({at, {b.frames().begin(), b.frames().begin() + long(n)}, DispatchQueue::current()->label()});
      q.enqueue(b);
    };
    for (int i = 0; i < 3; ++i) queue->enqueue(*queue->allocateBuffer(frames));
  }
  std::vector<int16_t> all() const {
    std::vector<int16_t> v;
    for (auto& p : packets) v.insert(v.end(), p.samples.begin(), p.samples.end());
    return v;
  }
};

TEST_F(AudioQueueTest, InputPacketsCarryTheDevicesSamplesThroughTheLine) {
  device->voice = [](uint64_t n) { return int16_t(n % 1000); };
  audio->jack().setInputLine({.gain = 2.0, .dcOffset = 100, .leadingSilence = 10ms});
  Recorder rec(8000, 1601);
  ASSERT_EQ(rec.queue->start(), AudioStatus::Ok);
  runtime.advance(1s);

  ASSERT_EQ(rec.packets.size(), 4u);  // 1601 frames at 8000 Hz: 200125 us each
  for (size_t k = 0; k < rec.packets.size(); ++k) {
    EXPECT_EQ(us(rec.packets[k].at), int64_t(k) * 200125);
    EXPECT_EQ(rec.packets[k].samples.size(), 1601u);
    EXPECT_EQ(rec.packets[k].thread, "kit.audio.input");
  }
  auto all = rec.all();
  for (size_t i = 0; i < all.size(); ++i) {
    int expected = i < 80 ? 100 : 2 * int((i - 80) % 1000) + 100;
    ASSERT_EQ(all[i], expected) << "sample " << i;
  }
  // The device is asked for what it sent 10 ms before each stretch is heard.
  EXPECT_EQ(us(device->asked.at(0)), 0);
  EXPECT_EQ(us(device->asked.at(1)), 200125 - 10000);
}

TEST_F(AudioQueueTest, LineNoiseRepeatsForTheSameSeed) {
  auto record = [&](uint32_t seed) {
    audio->jack().setInputLine({.noiseLevel = 300, .noiseSeed = seed});
    Recorder rec(32000, 6401);
    rec.queue->start();
    runtime.advance(201ms);
    rec.queue->dispose();
    return rec.all();
  };
  auto a = record(7), b = record(7), c = record(8);
  ASSERT_EQ(a.size(), 6401u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  double sumSquares = std::accumulate(a.begin(), a.end(), 0.0, [](double s, int16_t x) { return s + double(x) * x; });
  EXPECT_NEAR(std::sqrt(sumSquares / double(a.size())), 300, 30);
}

TEST_F(AudioQueueTest, NothingOfTheLineIsHeardWithoutPermissionOrMicrophone) {
  device->voice = [](uint64_t) { return int16_t(1234); };
  audio->jack().setInputLine({.dcOffset = 50});
  auto recordOne = [&] {
    Recorder rec(8000, 800);
    rec.queue->start();
    runtime.advance(100ms);
    rec.queue->dispose();
    return rec.all();
  };
  EXPECT_EQ(recordOne(), std::vector<int16_t>(800, 1284));

  audio->jack().plug(JackAccessory::Headphones, device);
  EXPECT_EQ(recordOne(), std::vector<int16_t>(800, 0));

  audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);
  audio->setRecordPermissionAnswer(false);
  audio->requestRecordPermission([](bool) {});
  runtime.drain();
  EXPECT_EQ(recordOne(), std::vector<int16_t>(800, 0));
}

TEST_F(AudioQueueTest, StopHandsBackQueuedBuffersWithWhatTheyHold) {
  device->voice = [](uint64_t) { return int16_t(7); };
  Recorder rec(8000, 1601);
  rec.queue->start();
  runtime.advance(300ms);  // one full buffer, 99 ms into the second
  rec.queue->stop(AudioStop::Deferred);
  runtime.drain();
  ASSERT_EQ(rec.packets.size(), 4u);
  EXPECT_EQ(rec.packets[1].samples.size(), 799u);
  EXPECT_EQ(us(rec.packets[1].at), 200125);
  EXPECT_EQ(rec.packets[2].samples.size(), 0u);
  EXPECT_EQ(rec.packets[3].samples.size(), 0u);
  EXPECT_FALSE(rec.queue->isRunning());

  rec.packets.clear();
  rec.queue->start();
  rec.queue->stop();
  runtime.advance(1s);
  ASSERT_EQ(rec.packets.size(), 3u);
  for (auto& p : rec.packets) EXPECT_TRUE(p.samples.empty());
}

// A device that says back what it hears at the moment it hears it (its microphone at
// the jack's speaker): what the phone records is what it played, sample for sample, if
// and only if the device heard each stretch before it was asked to speak for it.
struct JackEchoDevice final : AudioPeer {
  TimePoint start;
  std::vector<int16_t> tape;  // by sample since start, at 8000 Hz
  static size_t index(TimePoint start, TimePoint at) { return size_t((at - start).count() * 8000 / 1'000'000); }
  void consume(TimePoint at, std::span<const int16_t> samples, int) override {
    const size_t i = index(start, at);
    if (tape.size() < i + samples.size()) tape.resize(i + samples.size());
    std::copy(samples.begin(), samples.end(), tape.begin() + long(i));
  }
  void produce(TimePoint at, std::span<int16_t> out, int) override {
    const size_t i = index(start, at);
    for (size_t k = 0; k < out.size(); ++k) out[k] = i + k < tape.size() ? tape[i + k] : int16_t(0);
  }
};

// The phone plays and records through the echoing device at once, on a machine where
// a queue's tick or an application's refill comes late: the device still hears each
// stretch before it speaks for it, and a late refill goes on from where the sound ran
// dry, so the phone records what it played whole, without a gap or a stretch of
// silence inside. (A late tick: buffers of 10 ms in buffers that could hold 20 ms, so
// the output ticks every 20 ms and a buffer starts between two of its ticks. A late
// refill: the callbacks held back for 30 ms of two 10 ms buffers.)
TEST(AudioQueueBusyMachine, TheDeviceHearsEachStretchBeforeItSpeaksForIt) {
  struct Case {
    const char* name;
    size_t capacity;  // frames a buffer could hold; the output ticks at its length
    size_t fill;      // frames each buffer plays
    int buffers;
    Duration callbacksHeldFor;
  };
  for (const Case& c : {Case{"a late tick", 160, 80, 3, Duration::zero()}, Case{"a late refill", 80, 80, 2, 30ms}}) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    auto audio = AudioSession::create();
    audio->setCategory(AudioCategory::PlayAndRecord);
    auto device = std::make_shared<JackEchoDevice>();
    device->start = runtime.now();
    audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);

    std::vector<int16_t> played(960);
    std::iota(played.begin(), played.end(), int16_t(1));
    auto output = AudioOutputQueue::create(AudioFormat::pcm16Mono(8000));
    size_t position = 0;
    auto refill = [&](AudioBuffer& b) {
      if (position >= played.size()) {
        output->stop(AudioStop::Deferred);
        return;
      }
      std::copy_n(played.begin() + long(position), c.fill, b.samples().begin());
      position += c.fill;
      b.setFrameCount(c.fill);
      output->enqueue(b);
    };
    output->onBufferPlayed = [&](AudioOutputQueue&, AudioBuffer& b) { refill(b); };
    for (int i = 0; i < c.buffers; ++i) refill(*output->allocateBuffer(c.capacity));

    auto input = AudioInputQueue::create(AudioFormat::pcm16Mono(8000));
    std::vector<int16_t> recorded;
    input->onBufferRecorded = [&](AudioInputQueue& q, AudioBuffer& b, TimePoint, size_t n) {
      recorded.insert(recorded.end(), b.frames().begin(), b.frames().begin() + long(n));
      q.enqueue(b);
    };
    for (int i = 0; i < 8; ++i) input->enqueue(*input->allocateBuffer(40));

    ASSERT_EQ(input->start(), AudioStatus::Ok);
    ASSERT_EQ(output->start(), AudioStatus::Ok);
    // The ticks go on while the callbacks wait (the run loop alone, no queue drained).
    runtime.runLoop().advanceTo(runtime.now() + c.callbacksHeldFor);
    runtime.advance(300ms);

    ASSERT_GE(recorded.size(), played.size());
    recorded.resize(played.size());
    EXPECT_EQ(recorded, played);
    input->dispose();
    output->dispose();
  }
}

TEST(AudioQueueRealClock, RefillCallbackComesOnTheQueuesOwnThread) {
  Runtime runtime({.mode = RunLoop::Mode::Real});
  auto audio = AudioSession::create();
  auto device = std::make_shared<TapeDevice>();
  audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);
  auto queue = AudioOutputQueue::create(AudioFormat::pcm16Mono(16000));
  std::atomic<bool> refilled{false};
  std::thread::id callbackThread;
  queue->onBufferPlayed = [&](AudioOutputQueue&, AudioBuffer&) {
    callbackThread = std::this_thread::get_id();
    refilled = true;
    // As an application hands the news to its main thread: the loop wakes to look.
    runtime.runLoop().post([] {});
  };
  auto& buffer = *queue->allocateBuffer(160);
  buffer.setFrameCount(160);
  queue->enqueue(buffer);
  queue->start();
  ASSERT_TRUE(runtime.runLoop().runUntil([&] { return refilled.load(); }, 5s));
  EXPECT_NE(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(device->heard.size(), 1u);
  queue->dispose();
}

// The main thread is busy for longer than the three buffers last (drawing a screen,
// say) while a command plays: the queue still hands each buffer back when it has played,
// so the application refills it in time and the device hears one unbroken sound.
TEST(AudioQueueRealClock, ABusyMainThreadDoesNotBreakTheSoundUp) {
  Runtime runtime({.mode = RunLoop::Mode::Real});
  auto audio = AudioSession::create();
  auto device = std::make_shared<TapeDevice>();
  audio->jack().plug(JackAccessory::HeadsetWithMicrophone, device);
  const auto samples = ramp(735 * 12);  // twelve buffers: 0.55 s at 16000 Hz
  std::unique_ptr<StreamPlayer> player;
  runtime.runLoop().post([&] {
    player = std::make_unique<StreamPlayer>(16000, samples);
    player->queue->start();
    // Posted behind the start: the main thread stalls as the sound begins.
    runtime.runLoop().post([] { std::this_thread::sleep_for(400ms); });
  });
  // The device is called on the main thread: what it heard is read there.
  ASSERT_TRUE(runtime.runLoop().runUntil([&] { return device->allHeard().size() >= samples.size(); }, 10s));
  auto heard = device->allHeard();
  heard.resize(samples.size());
  EXPECT_EQ(heard, samples);
  // Back to back: each buffer starts where the one before ended (45937.5 µs later).
  for (size_t i = 1; i < device->heard.size(); ++i)
    EXPECT_NEAR(double((device->heard[i].at - device->heard[i - 1].at).count()), 45937.5, 1.0) << "buffer " << i;
  player->queue->dispose();
  // No refill is under way when the player goes.
  runtime.serialQueue("kit.audio.output")->sync([] {});
}

}  // namespace
}  // namespace kit
