#pragma once
// The buffer pump both audio queues run on: the buffers a queue lends out and the order
// they are queued in, the repeating tick that moves the queue on, and the queue's own
// serial dispatch queue that hands buffers back. The owning queue keeps its own state
// under the pump's mutex; the methods named ...Locked are called with it held.
//
// On a virtual clock the tick is a timer of the main run loop, so a test's advance()
// fires it in time order with everything else. On a real clock it runs on a thread of
// the pump's own, as a phone's audio runs on a thread of the system's: the queue hands
// buffers back on time however long the main thread is busy (drawing a screen, say), so
// a sound does not break up while the application is still able to refill it. The
// device on the jack is still called on the main thread only (see toDevice).
#include "kit/core/DispatchQueue.h"
#include "kit/core/RunLoop.h"
#include "kit/core/Time.h"
#include "kit/core/Timer.h"
#include "kit/media/AudioFormat.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

class AudioSession;

class AudioBufferPump final {
public:
  // The current session, for a queue of a supported format; nothing otherwise, with the
  // reason in `status`.
  static std::shared_ptr<AudioSession> sessionFor(const AudioFormat& format, AudioStatus* status);

  // Keeps time on the current runtime's clock; callbacks on the serial queue named.
  AudioBufferPump(const AudioFormat& format, std::weak_ptr<AudioSession> session, const char* callbackQueue);
  ~AudioBufferPump();
  AudioBufferPump(const AudioBufferPump&) = delete;
  AudioBufferPump& operator=(const AudioBufferPump&) = delete;

  const AudioFormat& format() const { return format_; }
  std::shared_ptr<AudioSession> session() const { return session_.lock(); }
  RunLoop& loop() const { return loop_; }
  std::mutex& mutex() const { return mutex_; }

  // A buffer of `frames` frames owned by the pump; nothing for 0 frames or more than a
  // minute of sound.
  AudioBuffer* allocateLocked(size_t frames);
  // Queues one of the pump's buffers at the back: BadBuffer for any other buffer,
  // BufferBusy for one already queued or the one `inUse`.
  AudioStatus enqueueLocked(AudioBuffer& buffer, const AudioBuffer* inUse = nullptr);
  std::deque<std::shared_ptr<AudioBuffer>>& queuedLocked() { return queued_; }
  // Lets go of every buffer, queued or not.
  void releaseLocked();
  // A buffer taken off the queue to be handed back: it is the application's until its
  // callback has returned (on a busy machine the callback may come late). Only buffers
  // handed back through handBack are counted, one lend each.
  void lendLocked() { ++lent_; }
  // Buffers handed back whose callbacks have not returned yet: the application may still
  // queue them again.
  size_t lentLocked() const { return lent_; }
  // The timer's period: the longest buffer's duration (1024 frames' before there is
  // a buffer), rounded up, so every tick finds at least one buffer's time passed.
  Duration periodLocked() const;
  Duration period() const;

  // Runs the task at once on the main thread, else posts it there.
  void onMain(std::function<void()> task);
  // Called from the tick with what touches the device on the jack: run at once on a
  // virtual clock (the tick is on the main thread), posted to the main thread on a real
  // one. Either way the device hears and speaks in the order of the calls.
  void toDevice(std::function<void()> task);
  // Main thread, or the tick itself: (re)starts the repeating tick, which holds its
  // owner weakly.
  template <class Owner>
  void startTimer(Duration period, std::weak_ptr<Owner> owner, std::function<void(Owner&)> tick) {
    if (loop_.isVirtual()) {
      stopTimer();
      timer_ = Timer::repeating<Owner>(period, std::move(owner), std::move(tick));
      return;
    }
    startClock(period, [owner = std::move(owner), tick = std::move(tick)] {
      if (auto self = owner.lock()) tick(*self);
    });
  }
  // Main thread, or the tick itself.
  void stopTimer();
  // From any thread: stops the timer on the main thread, if the owner is still there.
  template <class Owner>
  void stopTimerOnMain(std::weak_ptr<Owner> owner) {
    onMain([this, owner = std::move(owner)] {
      if (auto self = owner.lock()) stopTimer();
    });
  }
  // Hands a lent buffer back on the callback queue: the call runs there with the owner,
  // unless the owner has gone or been disposed by then; the buffer is no longer lent
  // once the call has returned.
  template <class Owner>
  void handBack(std::weak_ptr<Owner> owner, std::function<void(Owner&)> call) {
    callbacks_->async([this, owner = std::move(owner), call = std::move(call)] {
      // The pump is the owner's: alive while the owner is.
      auto self = owner.lock();
      if (!self || self->isDisposed()) return;
      call(*self);
      std::lock_guard lock(mutex_);
      if (lent_ > 0) --lent_;
    });
  }

private:
  // The real clock's thread and what it shares with the pump.
  struct Clock {
    struct Shared {
      std::mutex mutex;
      std::condition_variable wake;
      bool stop = false;
    };
    std::shared_ptr<Shared> shared;
    std::thread thread;
  };
  void startClock(Duration period, std::function<void()> tick);
  void stopClock();

  const AudioFormat format_;
  const std::weak_ptr<AudioSession> session_;
  RunLoop& loop_;
  std::shared_ptr<DispatchQueue> callbacks_;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<AudioBuffer>> buffers_;
  std::deque<std::shared_ptr<AudioBuffer>> queued_;
  size_t lent_ = 0;
  std::shared_ptr<Timer> timer_;  // virtual clock; main thread only
  std::mutex clockMutex_;         // guards clock_ (never held while waiting for its thread)
  Clock clock_;                   // real clock
};

}  // namespace kit
