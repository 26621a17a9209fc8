/*
 * Plays lent buffers back to back and works out from frame counts when each one starts and ends.
 * start() posts begin() to the main thread, which starts the first buffer and a repeating timer;
 * after that tick(), or catchUp() when the jack asks, goes through advanceTo(), which finishes and
 * starts buffers under the pump's mutex, then sends the started samples to the device and hands
 * the finished buffers back. Where both locks are needed, delivering_ is taken before the pump's
 * mutex. Raising generation_ cancels begin() and tick() calls left from before.
 */
#include "kit/media/AudioOutputQueue.h"

#include "kit/core/Runtime.h"
#include "kit/media/AudioSession.h"

#include <algorithm>

namespace kit {

namespace {
Duration durationOf(uint64_t frames, int rate) {
  return Duration(int64_t((frames * 1'000'000 + uint64_t(rate) / 2) / uint64_t(rate)));
}
}  // namespace

std::shared_ptr<AudioOutputQueue> AudioOutputQueue::create(const AudioFormat& format, AudioStatus* status) {
  auto session = AudioBufferPump::sessionFor(format, status);
  if (!session) return nullptr;
  return std::shared_ptr<AudioOutputQueue>(new AudioOutputQueue(format, session));
}

AudioOutputQueue::AudioOutputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session)
    : pump_(format, std::move(session), "kit.audio.output") {}

AudioOutputQueue::~AudioOutputQueue() { dispose(); }

AudioBuffer* AudioOutputQueue::allocateBuffer(size_t frames) {
  std::lock_guard lock(pump_.mutex());
  if (phase_ == Phase::Disposed) return nullptr;
  return pump_.allocateLocked(frames);
}

AudioStatus AudioOutputQueue::enqueue(AudioBuffer& buffer) {
  std::lock_guard lock(pump_.mutex());
  if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
  // An empty buffer is refused as one that is not the queue's would be.
  if (buffer.frameCount() == 0) return AudioStatus::BadBuffer;
  return pump_.enqueueLocked(buffer, playing_.get());
}

AudioStatus AudioOutputQueue::start() {
  auto session = pump_.session();
  if (!session) return AudioStatus::NoSession;
  if (session->category() == AudioCategory::Record) return AudioStatus::CategoryForbids;
  uint64_t generation;
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ == Phase::Running) return AudioStatus::Ok;
    // A paused buffer resumes where it was: its segment moves by the pause.
    if (phase_ == Phase::Paused && playing_) segmentStart_ += pump_.loop().now() - pausedAt_;
    // Also turns a deferred stop back into normal playing: playBeforeStop_ counts only while
    // Stopping, and ticks of the old timer no longer match the new generation.
    phase_ = Phase::Running;
    generation = ++generation_;
  }
  pump_.onMain([weak = weak_from_this(), generation] {
    if (auto self = weak.lock()) self->begin(generation);
  });
  return AudioStatus::Ok;
}

void AudioOutputQueue::begin(uint64_t generation) {
  std::vector<Started> started;
  Duration period;
  {
    std::lock_guard delivering(delivering_);
    {
      std::lock_guard lock(pump_.mutex());
      if (generation != generation_ || phase_ != Phase::Running) return;
      // A buffer resumed after a pause is still in playing_ and was delivered when it started, so
      // it is neither restarted nor sent again.
      if (!playing_ && !pump_.queuedLocked().empty()) {
        // A catch-up may already have reached a time after now; the new segment must not start
        // before it.
        segmentStart_ = std::max(pump_.loop().now(), tickedTo_);
        tickedTo_ = segmentStart_;
        segmentFrames_ = 0;
        awaitingRefill_ = false;
        startNextLocked(segmentStart_, started);
      }
      period = pump_.periodLocked();
    }
    deliver(started);
  }
  // What the jack records from now on waits for this queue to catch up first.
  if (auto session = pump_.session()) session->jack().playing(weak_from_this());
  pump_.startTimer<AudioOutputQueue>(period, weak_from_this(),
                                     [generation](AudioOutputQueue& q) { q.tick(generation); });
}

TimePoint AudioOutputQueue::playEndLocked() const {
  // Computed from the segment's total so that rounding does not build up: at 22050 Hz one
  // 1000-frame buffer ends at 45351 µs, and two end at 90703 µs, not twice 45351.
  return segmentStart_ + durationOf(segmentFrames_, pump_.format().sampleRate);
}

bool AudioOutputQueue::startNextLocked(TimePoint at, std::vector<Started>& started) {
  auto& queued = pump_.queuedLocked();
  if (queued.empty()) return false;
  playing_ = std::move(queued.front());
  queued.pop_front();
  // From here on playEndLocked() gives the end of this buffer, so callers work out its start time
  // before the call.
  segmentFrames_ += playing_->frameCount();
  // The volume is taken now, so a later setVolume() affects only buffers that start after it.
  started.push_back({playing_, at, volume_});
  if (phase_ == Phase::Stopping && playBeforeStop_ > 0) --playBeforeStop_;
  return true;
}

void AudioOutputQueue::tick(uint64_t generation) {
  if (advanceTo(generation, pump_.loop().now())) pump_.stopTimer();
}

std::optional<TimePoint> AudioOutputQueue::catchUp(TimePoint now) {
  uint64_t generation;
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ != Phase::Running && phase_ != Phase::Stopping) return std::nullopt;
    generation = generation_;
  }
  // Not on the tick's own thread: its timer is stopped from the main thread.
  if (advanceTo(generation, now)) pump_.stopTimerOnMain(weak_from_this());
  // advanceTo() has let go of both locks, so the state is checked again; holding delivering_ makes
  // sure that the buffers counted in the returned end have been handed over.
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(pump_.mutex());
  if (phase_ != Phase::Running && phase_ != Phase::Stopping) return std::nullopt;
  if (!playing_ && !awaitingRefill_) return std::nullopt;
  return playEndLocked();
}

bool AudioOutputQueue::advanceTo(uint64_t generation, TimePoint now) {
  std::vector<Started> started;
  std::vector<std::shared_ptr<AudioBuffer>> finished;
  bool stopped = false;
  std::lock_guard delivering(delivering_);
  {
    std::lock_guard lock(pump_.mutex());
    if (generation != generation_ || (phase_ != Phase::Running && phase_ != Phase::Stopping)) return false;
    // A catch-up may have been brought further already: time never goes back.
    now = std::max(now, tickedTo_);
    tickedTo_ = now;
    bool continuing = playing_ != nullptr || awaitingRefill_;
    // With three 800-frame buffers at 8000 Hz and a segment start of 0, a late call at 250 ms
    // finishes those ending at 100 and 200 ms and starts the third at 200 ms; its end, 300 ms,
    // breaks the loop.
    for (;;) {
      if (playing_) {
        if (playEndLocked() > now) break;
        finished.push_back(std::move(playing_));
        playing_.reset();
        pump_.lendLocked();
      }
      if (phase_ == Phase::Stopping && playBeforeStop_ == 0) {
        // Buffers queued after the deferred stop are not started; they stay queued for the next
        // start().
        phase_ = Phase::Idle;
        ++generation_;
        stopped = true;
        break;
      }
      if (pump_.queuedLocked().empty()) break;
      if (!continuing) {
        // The queue ran dry earlier: a new segment starts now.
        segmentStart_ = now;
        segmentFrames_ = 0;
        continuing = true;
      }
      startNextLocked(playEndLocked(), started);
    }
    // While this holds, a refill joins the old segment at its end, even if that time has passed;
    // once no buffer is lent, the next one opens a new segment.
    awaitingRefill_ = !stopped && !playing_ && pump_.lentLocked() > 0;
  }
  // Delivery comes first because it copies the samples: a buffer both started and finished in this
  // call may be refilled as soon as it is handed back.
  deliver(started);
  handBack(std::move(finished));
  return stopped;
}

void AudioOutputQueue::deliver(const std::vector<Started>& started) {
  if (started.empty()) return;
  // The samples go as they are now: the buffer may be refilled before the device hears it.
  struct Played {
    TimePoint at;
    std::vector<int16_t> samples;
    float volume;
  };
  std::vector<Played> played;
  for (auto& s : started) {
    auto frames = s.buffer->frames();
    played.push_back({s.at, {frames.begin(), frames.end()}, s.volume});
  }
  // The session weakly: a task still waiting on the main thread keeps no session alive.
  pump_.toDevice([weak = std::weak_ptr<AudioSession>(pump_.session()), rate = pump_.format().sampleRate,
                  played = std::move(played)] {
    auto session = weak.lock();
    if (!session) return;
    for (auto& p : played) session->jack().deliverPlayed(p.at, p.samples, rate, p.volume);
  });
}

void AudioOutputQueue::handBack(std::vector<std::shared_ptr<AudioBuffer>> buffers) {
  for (auto& buffer : buffers) {
    pump_.handBack<AudioOutputQueue>(weak_from_this(), [buffer](AudioOutputQueue& q) {
      if (q.onBufferPlayed) q.onBufferPlayed(q, *buffer);
    });
  }
}

AudioStatus AudioOutputQueue::stop(AudioStop mode) {
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (mode == AudioStop::Deferred) {
      // Nothing is playing: the queued buffers will play when the queue starts.
      if (phase_ != Phase::Running && phase_ != Phase::Stopping) return AudioStatus::Ok;
      phase_ = Phase::Stopping;
      // A repeated deferred stop counts again, so buffers queued since the first one play too.
      playBeforeStop_ = pump_.queuedLocked().size();
      // With nothing playing and nothing queued there is nothing to wait for, and the code below
      // stops at once.
      if (playing_ || playBeforeStop_ > 0) return AudioStatus::Ok;
    }
    phase_ = Phase::Idle;
    ++generation_;
    pump_.queuedLocked().clear();
    playing_.reset();
    awaitingRefill_ = false;
    playBeforeStop_ = 0;
  }
  pump_.stopTimerOnMain(weak_from_this());
  return AudioStatus::Ok;
}

AudioStatus AudioOutputQueue::pause() {
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return AudioStatus::Disposed;
    if (phase_ != Phase::Running && phase_ != Phase::Stopping) return AudioStatus::Ok;
    phase_ = Phase::Paused;
    // start() shifts the segment by the time since this moment: a 100 ms buffer begun at 0, paused
    // at 30 ms and resumed at 80 ms, ends at 150 ms.
    pausedAt_ = pump_.loop().now();
    awaitingRefill_ = false;
    ++generation_;
  }
  pump_.stopTimerOnMain(weak_from_this());
  return AudioStatus::Ok;
}

void AudioOutputQueue::dispose() {
  {
    std::lock_guard lock(pump_.mutex());
    if (phase_ == Phase::Disposed) return;
    phase_ = Phase::Disposed;
    ++generation_;
    playing_.reset();
    awaitingRefill_ = false;
    pump_.releaseLocked();
  }
  // From the destructor the weak pointer is gone; the timer then stops itself at its
  // next firing, because it holds this queue only weakly.
  pump_.stopTimerOnMain(weak_from_this());
}

bool AudioOutputQueue::isRunning() const {
  std::lock_guard lock(pump_.mutex());
  // A queue playing its last buffers before a deferred stop still counts as running.
  return phase_ == Phase::Running || phase_ == Phase::Stopping;
}

bool AudioOutputQueue::isDisposed() const {
  std::lock_guard lock(pump_.mutex());
  return phase_ == Phase::Disposed;
}

void AudioOutputQueue::setVolume(float volume) {
  std::lock_guard lock(pump_.mutex());
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float AudioOutputQueue::volume() const {
  std::lock_guard lock(pump_.mutex());
  return volume_;
}

}  // namespace kit
