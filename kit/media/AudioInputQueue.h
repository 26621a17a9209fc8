#pragma once
// An input queue: the application lends it buffers, the queue fills each one with
// what the session's route hears and hands it back through `onBufferRecorded`, to
// be read and queued again.
//
// Time: while running, a repeating tick at the buffer period (see AudioBufferPump)
// fills every queued buffer whose stretch of time has passed, in order, with what the
// device speaks, asked on the main thread, no further than the device has heard what
// the phone plays (see VirtualAudioJack). Time that passes while no buffer is queued
// and none is with the application's callbacks is lost, as on a phone; while one is
// still with its callback (late on a busy machine) the recording waits for it and goes
// on from where it was.
// `onBufferRecorded` runs on the queue's own serial dispatch queue, so on the virtual
// clock Runtime::advance runs it right after the tick.
#include "kit/media/AudioBufferPump.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class AudioInputQueue final : public std::enable_shared_from_this<AudioInputQueue> {
public:
  // Needs a current audio session and a supported format; nothing otherwise, with
  // the reason in `status`.
  static std::shared_ptr<AudioInputQueue> create(const AudioFormat& format, AudioStatus* status = nullptr);
  ~AudioInputQueue();
  AudioInputQueue(const AudioInputQueue&) = delete;
  AudioInputQueue& operator=(const AudioInputQueue&) = delete;

  const AudioFormat& format() const { return pump_.format(); }
  // A buffer of `frames` frames owned by the queue; nothing for 0 frames, more than
  // a minute of sound, or a disposed queue.
  AudioBuffer* allocateBuffer(size_t frames);
  AudioStatus enqueue(AudioBuffer& buffer);
  // Starts a new recording; fails when the session's category cannot record.
  AudioStatus start();
  // Immediate: every queued buffer comes back with 0 packets. Deferred: the first
  // comes back with what has been recorded into it so far, the others with 0.
  AudioStatus stop(AudioStop mode = AudioStop::Immediate);
  // Stops at once and frees the buffers; the queue does nothing afterwards.
  void dispose();

  bool isRunning() const;
  bool isDisposed() const;
  // The timer's period: the longest buffer's duration.
  Duration bufferPeriod() const { return pump_.period(); }

  // A buffer has been recorded: `packets` frames (one sample each) from `start` on.
  // Set before start().
  std::function<void(AudioInputQueue&, AudioBuffer&, TimePoint start, size_t packets)> onBufferRecorded;

private:
  enum class Phase { Idle, Running, Disposed };
  struct Fill {
    std::shared_ptr<AudioBuffer> buffer;  // none: frames lost while nothing was queued
    TimePoint at;
    uint64_t recordedBefore;
    size_t frames;
  };

  AudioInputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session);
  void begin(uint64_t generation);
  void tick(uint64_t generation);
  // Has the output queues playing through the jack hand the device what they have
  // started by now, before it is asked for what it sends (no lock held); the time up to
  // which the queue may record.
  TimePoint catchUpPlaying(TimePoint now);
  TimePoint timeOfLocked(uint64_t frame) const;
  uint64_t framesDueLocked(TimePoint now) const;
  // Fills and hands back, outside the lock.
  void record(std::vector<Fill> fills);

  AudioBufferPump pump_;
  // Under the pump's mutex.
  Phase phase_ = Phase::Idle;
  uint64_t generation_ = 0;
  TimePoint recordStart_;
  uint64_t recorded_ = 0;  // frames since start()
};

}  // namespace kit
