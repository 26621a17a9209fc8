#include "kit/media/AudioBufferPump.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <algorithm>

namespace kit {

namespace {
// A buffer longer than this is refused: nothing the kit plays or records needs it.
constexpr size_t kMaxBufferSeconds = 60;
constexpr size_t kDefaultPeriodFrames = 1024;
}  // namespace

std::shared_ptr<AudioSession> AudioBufferPump::sessionFor(const AudioFormat& format, AudioStatus* status) {
  auto session = AudioSession::current();
  AudioStatus result = !session ? AudioStatus::NoSession
                       : !format.isSupported() ? AudioStatus::UnsupportedFormat
                                               : AudioStatus::Ok;
  if (status) *status = result;
  if (result != AudioStatus::Ok) return nullptr;
  return session;
}

AudioBufferPump::AudioBufferPump(const AudioFormat& format, std::weak_ptr<AudioSession> session,
                                 const char* callbackQueue)
    : format_(format),
      session_(std::move(session)),
      loop_(Runtime::current().runLoop()),
      callbacks_(Runtime::current().serialQueue(callbackQueue)) {}

AudioBuffer* AudioBufferPump::allocateLocked(size_t frames) {
  if (frames == 0 || frames > kMaxBufferSeconds * size_t(format_.sampleRate)) return nullptr;
  buffers_.push_back(std::make_shared<AudioBuffer>(frames));
  return buffers_.back().get();
}

AudioStatus AudioBufferPump::enqueueLocked(AudioBuffer& buffer, const AudioBuffer* inUse) {
  auto owned = std::find_if(buffers_.begin(), buffers_.end(), [&](auto& b) { return b.get() == &buffer; });
  if (owned == buffers_.end()) return AudioStatus::BadBuffer;
  if (inUse == &buffer || std::any_of(queued_.begin(), queued_.end(), [&](auto& b) { return b.get() == &buffer; }))
    return AudioStatus::BufferBusy;
  queued_.push_back(*owned);
  return AudioStatus::Ok;
}

void AudioBufferPump::releaseLocked() {
  queued_.clear();
  buffers_.clear();
  lent_ = 0;
}

Duration AudioBufferPump::periodLocked() const {
  size_t longest = 0;
  for (auto& b : buffers_) longest = std::max(longest, b->capacity());
  if (longest == 0) longest = kDefaultPeriodFrames;
  return Duration(int64_t((longest * 1'000'000 + uint64_t(format_.sampleRate) - 1) / uint64_t(format_.sampleRate)));
}

Duration AudioBufferPump::period() const {
  std::lock_guard lock(mutex_);
  return periodLocked();
}

void AudioBufferPump::onMain(std::function<void()> task) {
  if (loop_.isMainThread())
    task();
  else
    loop_.post(std::move(task));
}

void AudioBufferPump::toDevice(std::function<void()> task) {
  if (loop_.isVirtual())
    task();
  else
    loop_.post(std::move(task));
}

AudioBufferPump::~AudioBufferPump() { stopClock(); }

void AudioBufferPump::stopTimer() {
  if (loop_.isVirtual()) {
    if (timer_) timer_->invalidate();
    timer_.reset();
    return;
  }
  stopClock();
}

void AudioBufferPump::startClock(Duration period, std::function<void()> tick) {
  stopClock();
  auto shared = std::make_shared<Clock::Shared>();
  const auto step = std::chrono::microseconds(std::max<int64_t>(period.count(), 1));
  std::lock_guard lock(clockMutex_);
  // A clock started by another thread meanwhile gives way to this one.
  if (clock_.shared) {
    std::lock_guard stop(clock_.shared->mutex);
    clock_.shared->stop = true;
    clock_.shared->wake.notify_all();
    clock_.thread.detach();
  }
  clock_.shared = shared;
  clock_.thread = std::thread([shared, step, tick = std::move(tick)] {
    using Steady = std::chrono::steady_clock;
    auto next = Steady::now() + step;
    std::unique_lock lock(shared->mutex);
    while (!shared->wake.wait_until(lock, next, [&] { return shared->stop; })) {
      lock.unlock();
      tick();
      lock.lock();
      // A late tick has already caught up with everything due: no burst of ticks after it.
      next += step;
      if (auto now = Steady::now(); next <= now) next = now + step;
    }
  });
}

void AudioBufferPump::stopClock() {
  Clock old;
  {
    std::lock_guard lock(clockMutex_);
    old = std::move(clock_);
    clock_ = {};
  }
  if (!old.shared) return;
  {
    std::lock_guard lock(old.shared->mutex);
    old.shared->stop = true;
  }
  old.shared->wake.notify_all();
  // The tick may stop its own clock (a queue that has played out): it ends on its own
  // once the tick returns. Anyone else waits for a tick under way to finish, so none
  // runs after the clock is stopped.
  if (old.thread.get_id() == std::this_thread::get_id())
    old.thread.detach();
  else
    old.thread.join();
}

}  // namespace kit
