#include "kit/media/AudioOutputQueue.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <algorithm>

namespace kit {

namespace {
// A buffer longer than this is refused: nothing the kit plays needs it.
constexpr size_t kMaxBufferSeconds = 60;
constexpr size_t kDefaultPeriodFrames = 1024;

Duration durationOf(uint64_t frames, int rate) {
  return Duration(int64_t((frames * 1'000'000 + uint64_t(rate) / 2) / uint64_t(rate)));
}
}  // namespace

std::shared_ptr<AudioOutputQueue> AudioOutputQueue::create(const AudioFormat& format, AudioStatus* status) {
  auto session = AudioSession::current();
  AudioStatus result = !session ? AudioStatus::NoSession
                       : !format.isSupported() ? AudioStatus::UnsupportedFormat
                                               : AudioStatus::Ok;
  if (status) *status = result;
  if (result != AudioStatus::Ok) return nullptr;
  return std::shared_ptr<AudioOutputQueue>(new AudioOutputQueue(format, session));
}

AudioOutputQueue::AudioOutputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session)
    : format_(format),
      session_(std::move(session)),
      loop_(Runtime::current().runLoop()),
      callbacks_(Runtime::current().serialQueue("kit.audio.output")) {}

AudioOutputQueue::~AudioOutputQueue() { dispose(); }

void AudioOutputQueue::onMain(std::function<void()> task) {
  if (loop_.isMainThread())
    task();
  else
    loop_.post(std::move(task));
}

AudioBuffer* AudioOutputQueue::allocateBuffer(size_t frames) {
  if (frames == 0 || frames > kMaxBufferSeconds * size_t(format_.sampleRate)) return nullptr;
  std::lock_guard lock(mutex_);
  if (phase_ == Phase::Disposed) return nullptr;
  buffers_.push_back(std::make_shared<AudioBuffer>(frames));
  return buffers_.back().get();
}

AudioStatus AudioOutputQueue::enqueue(AudioBuffer& buffer) {
  std::lock_guard lock(mutex_);
  if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
  auto owned = std::find_if(buffers_.begin(), buffers_.end(), [&](auto& b) { return b.get() == &buffer; });
  if (owned == buffers_.end() || buffer.frameCount() == 0) return AudioStatus::BadBuffer;
  if (playing_.get() == &buffer || std::any_of(queued_.begin(), queued_.end(), [&](auto& b) { return b.get() == &buffer; }))
    return AudioStatus::BufferBusy;
  queued_.push_back(*owned);
  return AudioStatus::Ok;
}

AudioStatus AudioOutputQueue::start() {
  auto session = session_.lock();
  if (!session) return AudioStatus::NoSession;
  if (session->category() == AudioCategory::Record) return AudioStatus::CategoryForbids;
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ == Phase::Running) return AudioStatus::Ok;
    // A paused buffer resumes where it was: its segment moves by the pause.
    if (phase_ == Phase::Paused && playing_) segmentStart_ += loop_.now() - pausedAt_;
    phase_ = Phase::Running;
    generation = ++generation_;
  }
  onMain([weak = weak_from_this(), generation] {
    if (auto self = weak.lock()) self->begin(generation);
  });
  return AudioStatus::Ok;
}

void AudioOutputQueue::begin(uint64_t generation) {
  std::vector<Started> started;
  Duration period;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || phase_ != Phase::Running) return;
    if (!playing_ && !queued_.empty()) {
      segmentStart_ = loop_.now();
      segmentFrames_ = 0;
      startNextLocked(segmentStart_, started);
    }
    period = periodLocked();
  }
  dropTimer();
  timer_ = Timer::repeating<AudioOutputQueue>(period, weak_from_this(),
                                              [generation](AudioOutputQueue& q) { q.tick(generation); });
  deliver(started);
}

TimePoint AudioOutputQueue::playEndLocked() const { return segmentStart_ + durationOf(segmentFrames_, format_.sampleRate); }

bool AudioOutputQueue::startNextLocked(TimePoint at, std::vector<Started>& started) {
  if (queued_.empty()) return false;
  playing_ = std::move(queued_.front());
  queued_.pop_front();
  segmentFrames_ += playing_->frameCount();
  started.push_back({playing_, at, volume_});
  if (phase_ == Phase::Stopping && playBeforeStop_ > 0) --playBeforeStop_;
  return true;
}

void AudioOutputQueue::tick(uint64_t generation) {
  std::vector<Started> started;
  std::vector<std::shared_ptr<AudioBuffer>> finished;
  bool stopped = false;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || (phase_ != Phase::Running && phase_ != Phase::Stopping)) return;
    TimePoint now = loop_.now();
    bool continuing = playing_ != nullptr;
    for (;;) {
      if (playing_) {
        if (playEndLocked() > now) break;
        finished.push_back(std::move(playing_));
        playing_.reset();
      }
      if (phase_ == Phase::Stopping && playBeforeStop_ == 0) {
        phase_ = Phase::Idle;
        ++generation_;
        stopped = true;
        break;
      }
      if (queued_.empty()) break;
      if (!continuing) {
        // The queue ran dry earlier: a new segment starts now.
        segmentStart_ = now;
        segmentFrames_ = 0;
        continuing = true;
      }
      startNextLocked(playEndLocked(), started);
    }
  }
  if (stopped) dropTimer();
  deliver(started);
  handBack(std::move(finished));
}

void AudioOutputQueue::deliver(const std::vector<Started>& started) {
  if (started.empty()) return;
  auto session = session_.lock();
  if (!session) return;
  for (auto& s : started) session->jack().deliverPlayed(s.at, s.buffer->frames(), format_.sampleRate, s.volume);
}

void AudioOutputQueue::handBack(std::vector<std::shared_ptr<AudioBuffer>> buffers) {
  for (auto& buffer : buffers) {
    callbacks_->async([weak = weak_from_this(), buffer] {
      auto self = weak.lock();
      if (!self || self->isDisposed() || !self->onBufferPlayed) return;
      self->onBufferPlayed(*self, *buffer);
    });
  }
}

void AudioOutputQueue::dropTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

AudioStatus AudioOutputQueue::stop(AudioStop mode) {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (mode == AudioStop::Deferred) {
      // Nothing is playing: the queued buffers will play when the queue starts.
      if (phase_ != Phase::Running && phase_ != Phase::Stopping) return AudioStatus::Ok;
      phase_ = Phase::Stopping;
      playBeforeStop_ = queued_.size();
      if (playing_ || playBeforeStop_ > 0) return AudioStatus::Ok;
    }
    phase_ = Phase::Idle;
    ++generation_;
    queued_.clear();
    playing_.reset();
    playBeforeStop_ = 0;
  }
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->dropTimer();
  });
  return AudioStatus::Ok;
}

AudioStatus AudioOutputQueue::pause() {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ != Phase::Running && phase_ != Phase::Stopping) return AudioStatus::Ok;
    phase_ = Phase::Paused;
    pausedAt_ = loop_.now();
    ++generation_;
  }
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->dropTimer();
  });
  return AudioStatus::Ok;
}

void AudioOutputQueue::dispose() {
  {
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Disposed) return;
    phase_ = Phase::Disposed;
    ++generation_;
    queued_.clear();
    playing_.reset();
    buffers_.clear();
  }
  // From the destructor the weak pointer is gone; the timer then stops itself at its
  // next firing, because it holds this queue only weakly.
  onMain([weak = weak_from_this()] {
    if (auto self = weak.lock()) self->dropTimer();
  });
}

bool AudioOutputQueue::isRunning() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::Running || phase_ == Phase::Stopping;
}

bool AudioOutputQueue::isDisposed() const {
  std::lock_guard lock(mutex_);
  return phase_ == Phase::Disposed;
}

void AudioOutputQueue::setVolume(float volume) {
  std::lock_guard lock(mutex_);
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioOutputQueue::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

Duration AudioOutputQueue::bufferPeriod() const {
  std::lock_guard lock(mutex_);
  return periodLocked();
}

Duration AudioOutputQueue::periodLocked() const {
  size_t longest = 0;
  for (auto& b : buffers_) longest = std::max(longest, b->capacity());
  if (longest == 0) longest = kDefaultPeriodFrames;
  // Rounded up, so every tick finds at least one buffer's time passed.
  return Duration(int64_t((longest * 1'000'000 + uint64_t(format_.sampleRate) - 1) / uint64_t(format_.sampleRate)));
}

}  // namespace kit
