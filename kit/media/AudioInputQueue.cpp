/*
 * Records sound into buffers the application lends, timing them by a count of frames since
 * start(). start() notes the time and posts begin() to the main thread, which starts a repeating
 * timer; tick() works out the frames due, takes full buffers off the queue and posts them to
 * record(), which gets the samples from the session's jack and hands the buffers back. State
 * changes under the pump's mutex, while the jack is called outside it. Raising generation_ makes
 * begin() and tick() calls from an earlier start return without effect.
 */
#include "kit/media/AudioInputQueue.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <algorithm>

namespace kit {

std::shared_ptr<AudioInputQueue> AudioInputQueue::create(const AudioFormat& format, AudioStatus* status) {
  auto session = AudioBufferPump::sessionFor(format, status);
  if (!session) return nullptr;
  return std::shared_ptr<AudioInputQueue>(new AudioInputQueue(format, session));
}

AudioInputQueue::AudioInputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session)
    : pump_(format, std::move(session), "kit.audio.input") {}

AudioInputQueue::~AudioInputQueue() { dispose(); }

AudioBuffer* AudioInputQueue::allocateBuffer(size_t frames) {
  std::lock_guard lock(pump_.mutex());
  if (phase_ == Phase::Disposed) return nullptr;
  return pump_.allocateLocked(frames);
}

AudioStatus AudioInputQueue::enqueue(AudioBuffer& buffer) {
  std::lock_guard lock(pump_.mutex());
  if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
  return pump_.enqueueLocked(buffer);
}

AudioStatus AudioInputQueue::start() {
  auto session = pump_.session();
  if (!session) return AudioStatus::NoSession;
  auto category = session->category();
  if (category != AudioCategory::Record && category != AudioCategory::PlayAndRecord) return AudioStatus::CategoryForbids;
  uint64_t generation;
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    // A second start() leaves the recording in progress alone: neither its start time nor its
    // frame count is reset.
    if (phase_ == Phase::Running) return AudioStatus::Ok;
    phase_ = Phase::Running;
    // The recording's time starts here, not in begin(), so a wait for the main thread still counts
    // as recorded time.
    recordStart_ = pump_.loop().now();
    recorded_ = 0;
    generation = ++generation_;
  }
  pump_.onMain([weak = weak_from_this(), generation] {
    if (auto self = weak.lock()) self->begin(generation);
  });
  return AudioStatus::Ok;
}

void AudioInputQueue::begin(uint64_t generation) {
  Duration period;
  {
    std::lock_guard lock(pump_.mutex());
    // A stop(), dispose() or newer start() that came before the main thread got here has changed
    // the generation, so no timer is started for the old one.
    if (generation != generation_ || phase_ != Phase::Running) return;
    period = pump_.periodLocked();
  }
  pump_.startTimer<AudioInputQueue>(period, weak_from_this(),
                                    [generation](AudioInputQueue& q) { q.tick(generation); });
}

TimePoint AudioInputQueue::timeOfLocked(uint64_t frame) const {
  const auto rate = uint64_t(pump_.format().sampleRate);
  // Adding half the rate rounds to the nearest microsecond: frame 1 at 44100 Hz is 1022050 /
  // 44100, so 23 µs after the start. Working from the total frame count keeps rounding errors from
  // adding up.
  return recordStart_ + Duration(int64_t((frame * 1'000'000 + rate / 2) / rate));
}

uint64_t AudioInputQueue::framesDueLocked(TimePoint now) const {
  if (now <= recordStart_) return 0;
  auto us = uint64_t((now - recordStart_).count());
  // Rounds down, so a frame counts only once it has fully passed: 1000 µs at 44100 Hz gives 44
  // frames, not 44.1.
  return us * uint64_t(pump_.format().sampleRate) / 1'000'000;
}

void AudioInputQueue::tick(uint64_t generation) {
  // The device hears what was played up to now before it is asked what it says.
  const TimePoint now = catchUpPlaying(pump_.loop().now());
  std::vector<Fill> fills;
  {
    std::lock_guard lock(pump_.mutex());
    if (generation != generation_ || phase_ != Phase::Running) return;
    auto& queued = pump_.queuedLocked();
    uint64_t due = framesDueLocked(now);
    // Only full buffers leave here. At 8000 Hz with 800-frame buffers and 250 ms gone, due is
    // 2000: two buffers go, recorded_ becomes 1600, and the third waits until due reaches 2400.
    while (!queued.empty() && due >= recorded_ + queued.front()->capacity()) {
      // Read before the move below, which leaves the front pointer empty.
      size_t frames = queued.front()->capacity();
      fills.push_back({std::move(queued.front()), timeOfLocked(recorded_), recorded_, frames});
      queued.pop_front();
      pump_.lendLocked();
      recorded_ += frames;
    }
    // A buffer still with its callback may yet come back: the recording waits for it.
    if (queued.empty() && due > recorded_ && pump_.lentLocked() == 0) {
      // Nothing to record into: this stretch is lost, but it still passes.
      fills.push_back({nullptr, timeOfLocked(recorded_), recorded_, size_t(due - recorded_)});
      recorded_ = due;
    }
  }
  if (fills.empty()) return;
  pump_.toDevice([weak = weak_from_this(), fills = std::move(fills)]() mutable {
    if (auto self = weak.lock()) self->record(std::move(fills));
  });
}

void AudioInputQueue::record(std::vector<Fill> fills) {
  auto session = pump_.session();
  std::vector<int16_t> lost;
  for (auto& fill : fills) {
    std::span<int16_t> out;
    if (fill.buffer) {
      out = fill.buffer->samples().first(fill.frames);
    } else {
      // A lost stretch is still asked of the jack, but into scratch space that no callback sees.
      lost.assign(fill.frames, 0);
      out = lost;
    }
    if (session && fill.frames > 0)
      session->jack().fillRecorded(fill.at, out, pump_.format().sampleRate, fill.recordedBefore);
    else
      std::fill(out.begin(), out.end(), int16_t(0));
    if (!fill.buffer) continue;
    fill.buffer->setFrameCount(fill.frames);
    // The callback's copy of the shared pointer keeps the buffer alive until it has run, even if
    // dispose() releases the queue's buffers meanwhile.
    pump_.handBack<AudioInputQueue>(weak_from_this(),
                                    [buffer = fill.buffer, at = fill.at, frames = fill.frames](AudioInputQueue& q) {
                                      if (q.onBufferRecorded) q.onBufferRecorded(q, *buffer, at, frames);
                                    });
  }
}

TimePoint AudioInputQueue::catchUpPlaying(TimePoint now) {
  auto session = pump_.session();
  return session ? session->jack().catchUpPlaying(now) : now;
}

AudioStatus AudioInputQueue::stop(AudioStop mode) {
  const TimePoint now = mode == AudioStop::Deferred ? catchUpPlaying(pump_.loop().now()) : pump_.loop().now();
  std::vector<Fill> fills;
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ == Phase::Running) {
      auto& queued = pump_.queuedLocked();
      TimePoint at = timeOfLocked(recorded_);
      if (mode == AudioStop::Deferred && !queued.empty()) {
        uint64_t due = framesDueLocked(now);
        // Frames recorded so far into the first buffer, never below 0 and never above its
        // capacity: due 1700 with 1600 recorded gives 100, while due 1500 gives 0 instead of
        // wrapping round.
        size_t frames = size_t(std::min<uint64_t>(due - std::min(due, recorded_), queued.front()->capacity()));
        fills.push_back({std::move(queued.front()), at, recorded_, frames});
        queued.pop_front();
        recorded_ += frames;
        at = timeOfLocked(recorded_);
      }
      for (auto& buffer : queued) fills.push_back({std::move(buffer), at, recorded_, 0});
      queued.clear();
      for (size_t i = 0; i < fills.size(); ++i) pump_.lendLocked();
    }
    // If the queue was not running, nothing was taken above, and its buffers stay queued for the
    // next start().
    phase_ = Phase::Idle;
    ++generation_;
  }
  // The device is heard on the main thread only.
  pump_.onMain([weak = weak_from_this(), fills = std::move(fills)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->pump_.stopTimer();
    self->record(std::move(fills));
  });
  return AudioStatus::Ok;
}

void AudioInputQueue::dispose() {
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return;
    phase_ = Phase::Disposed;
    ++generation_;
    pump_.releaseLocked();
  }
  pump_.stopTimerOnMain(weak_from_this());
}

bool AudioInputQueue::isRunning() const {
  std::lock_guard lock(pump_.mutex());
  return phase_ == Phase::Running;
}

bool AudioInputQueue::isDisposed() const {
  std::lock_guard lock(pump_.mutex());
  return phase_ == Phase::Disposed;
}

}  // namespace kit
