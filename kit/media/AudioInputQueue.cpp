#include "kit/media/AudioInputQueue.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <algorithm>

namespace kit {

namespace {
constexpr size_t kMaxBufferSeconds = 60;
constexpr size_t kDefaultPeriodFrames = 1024;
}  // namespace

std::shared_ptr<AudioInputQueue> AudioInputQueue::create(const AudioFormat& format, AudioStatus* status) {
  auto session = AudioSession::current();
  AudioStatus result = !session ? AudioStatus::NoSession
                       : !format.isSupported() ? AudioStatus::UnsupportedFormat
                                               : AudioStatus::Ok;
  if (status) *status = result;
  if (result != AudioStatus::Ok) return nullptr;
  return std::shared_ptr<AudioInputQueue>(new AudioInputQueue(format, session));
}

AudioInputQueue::AudioInputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session)
    : format_(format),
      session_(std::move(session)),
      loop_(Runtime::current().runLoop()),
      callbacks_(Runtime::current().serialQueue("kit.audio.input")) {}

AudioInputQueue::~AudioInputQueue() { dispose(); }

void AudioInputQueue::onMain(std::function<void()> task) {
  if (loop_.isMainThread())
    task();
  else
    loop_.post(std::move(task));
}

AudioBuffer* AudioInputQueue::allocateBuffer(size_t frames) {
  if (frames == 0 || frames > kMaxBufferSeconds * size_t(format_.sampleRate)) return nullptr;
  std::lock_guard lock(mutex_);
  if (phase_ == Phase::Disposed) return nullptr;
  buffers_.push_back(std::make_shared<AudioBuffer>(frames));
  return buffers_.back().get();
}

AudioStatus AudioInputQueue::enqueue(AudioBuffer& buffer) {
  std::lock_guard lock(mutex_);
  if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
  auto owned = std::find_if(buffers_.begin(), buffers_.end(), [&](auto& b) { return b.get() == &buffer; });
  if (owned == buffers_.end()) return AudioStatus::BadBuffer;
  if (std::any_of(queued_.begin(), queued_.end(), [&](auto& b) { return b.get() == &buffer; }))
    return AudioStatus::BufferBusy;
  queued_.push_back(*owned);
  return AudioStatus::Ok;
}

AudioStatus AudioInputQueue::start() {
  auto session = session_.lock();
  if (!session) return AudioStatus::NoSession;
  auto category = session->category();
  if (category != AudioCategory::Record && category != AudioCategory::PlayAndRecord) return AudioStatus::CategoryForbids;
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ == Phase::Running) return AudioStatus::Ok;
    phase_ = Phase::Running;
    recordStart_ = loop_.now();
    recorded_ = 0;
    generation = ++generation_;
  }
  onMain([weak = weak_from_this(), generation] {
    if (auto self = weak.lock()) self->begin(generation);
  });
  return AudioStatus::Ok;
}

void AudioInputQueue::begin(uint64_t generation) {
  Duration period;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || phase_ != Phase::Running) return;
    period = periodLocked();
  }
  dropTimer();
  timer_ = Timer::repeating<AudioInputQueue>(period, weak_from_this(),
                                             [generation](AudioInputQueue& q) { q.tick(generation); });
}

TimePoint AudioInputQueue::timeOfLocked(uint64_t frame) const {
  return recordStart_ + Duration(int64_t((frame * 1'000'000 + uint64_t(format_.sampleRate) / 2) / uint64_t(format_.sampleRate)));
}

uint64_t AudioInputQueue::framesDueLocked(TimePoint now) const {
  if (now <= recordStart_) return 0;
  auto us = uint64_t((now - recordStart_).count());
  return us * uint64_t(format_.sampleRate) / 1'000'000;
}

Duration AudioInputQueue::periodLocked() const {
  size_t longest = 0;
  for (auto& b : buffers_) longest = std::max(longest, b->capacity());
  if (longest == 0) longest = kDefaultPeriodFrames;
  // Rounded up, so every tick finds at least one buffer's time passed.
  return Duration(int64_t((longest * 1'000'000 + uint64_t(format_.sampleRate) - 1) / uint64_t(format_.sampleRate)));
}

void AudioInputQueue::tick(uint64_t generation) {
  std::vector<Fill> fills;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || phase_ != Phase::Running) return;
    uint64_t due = framesDueLocked(loop_.now());
    while (!queued_.empty() && due >= recorded_ + queued_.front()->capacity()) {
      size_t frames = queued_.front()->capacity();
      fills.push_back({std::move(queued_.front()), timeOfLocked(recorded_), recorded_, frames});
      queued_.pop_front();
      recorded_ += frames;
    }
    if (queued_.empty() && due > recorded_) {
      // Nothing to record into: this stretch is lost, but it still passes.
      fills.push_back({nullptr, timeOfLocked(recorded_), recorded_, size_t(due - recorded_)});
      recorded_ = due;
    }
  }
  record(std::move(fills));
}

void AudioInputQueue::record(std::vector<Fill> fills) {
  auto session = session_.lock();
  std::vector<int16_t> lost;
  for (auto& fill : fills) {
    std::span<int16_t> out;
    if (fill.buffer) {
      out = fill.buffer->samples().first(fill.frames);
    } else {
      lost.assign(fill.frames, 0);
      out = lost;
    }
    if (session && fill.frames > 0)
      session->jack().fillRecorded(fill.at, out, format_.sampleRate, fill.recordedBefore);
    else
      std::fill(out.begin(), out.end(), int16_t(0));
    if (!fill.buffer) continue;
    fill.buffer->setFrameCount(fill.frames);
    callbacks_->async([weak = weak_from_this(), buffer = fill.buffer, at = fill.at, frames = fill.frames] {
      auto self = weak.lock();
      if (!self || self->isDisposed() || !self->onBufferRecorded) return;
      self->onBufferRecorded(*self, *buffer, at, frames);
    });
  }
}

void AudioInputQueue::dropTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

AudioStatus AudioInputQueue::stop(AudioStop mode) {
  std::vector<Fill> fills;
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ == Phase::Running) {
      TimePoint at = timeOfLocked(recorded_);
      if (mode == AudioStop::Deferred && !queued_.empty()) {
        uint64_t due = framesDueLocked(loop_.now());
        size_t frames = size_t(std::min<uint64_t>(due - std::min(due, recorded_), queued_.front()->capacity()));
        fills.push_back({std::move(queued_.front()), at, recorded_, frames});
        queued_.pop_front();
        recorded_ += frames;
        at = timeOfLocked(recorded_);
      }
      for (auto& buffer : queued_) fills.push_back({std::move(buffer), at, recorded_, 0});
      queued_.clear();
    }
    phase_ = Phase::Idle;
    ++generation_;
  }
  // The device is heard on the main thread only.
  onMain([weak = weak_from_this(), fills = std::move(fills)]() mutable {
    auto self = weak.lock();
    if (!self) return;
    self->dropTimer();
    self->record(std::move(fills));
  });
  return AudioStatus::Ok;
}

void AudioInputQueue::dispose() {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return;
    phase_ = Phase::Disposed;
    ++generation_;
    queued_.clear();
    buffers_.clear();
  }
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->dropTimer();
  });
}

bool AudioInputQueue::isRunning() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::Running;
}

bool AudioInputQueue::isDisposed() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::Disposed;
}

Duration AudioInputQueue::bufferPeriod() const {
  std::lock_guard lock(mutex_);
  return periodLocked();
}

}  // namespace kit
