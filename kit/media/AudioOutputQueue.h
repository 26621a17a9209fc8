#pragma once
// An output queue: the application lends it buffers of samples, the queue plays them
// in order through the session's route and hands each one back through
// `onBufferPlayed` once it has been played, to be filled and queued again.
//
// Time: while running, a repeating tick at the buffer period (see AudioBufferPump)
// finishes the buffers whose time has passed and starts the next. A buffer lasts its
// frame count at the queue's rate and reaches the device, on the main thread, when it
// starts. `onBufferPlayed` runs on the queue's own serial dispatch queue, so on the
// virtual clock Runtime::advance runs it right after the tick.
#include "kit/media/AudioBufferPump.h"

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class AudioOutputQueue final : public std::enable_shared_from_this<AudioOutputQueue> {
public:
  // Needs a current audio session and a supported format; nothing otherwise, with
  // the reason in `status`.
  static std::shared_ptr<AudioOutputQueue> create(const AudioFormat& format, AudioStatus* status = nullptr);
  ~AudioOutputQueue();
  AudioOutputQueue(const AudioOutputQueue&) = delete;
  AudioOutputQueue& operator=(const AudioOutputQueue&) = delete;

  const AudioFormat& format() const { return pump_.format(); }
  // A buffer of `frames` frames owned by the queue; nothing for 0 frames, more than
  // a minute of sound, or a disposed queue.
  AudioBuffer* allocateBuffer(size_t frames);
  // Queues a filled buffer (its frame count must be above 0).
  AudioStatus enqueue(AudioBuffer& buffer);
  // Starts or resumes playing; fails when the session's category cannot play.
  AudioStatus start();
  // Immediate: silence at once; the queued buffers are the application's again (no
  // callback). Deferred: the buffers queued so far still play, then the queue stops;
  // on a queue that is not playing it changes nothing.
  AudioStatus stop(AudioStop mode = AudioStop::Immediate);
  // Holds playback where it is; start() resumes it.
  AudioStatus pause();
  // Stops at once and frees the buffers; the queue does nothing afterwards.
  void dispose();

  bool isRunning() const;
  bool isDisposed() const;
  // 0 to 1, applied to what is played.
  void setVolume(float volume);
  float volume() const;
  // The timer's period: the longest buffer's duration.
  Duration bufferPeriod() const { return pump_.period(); }

  // A buffer has been played and is the application's again. Set before start().
  std::function<void(AudioOutputQueue&, AudioBuffer&)> onBufferPlayed;

private:
  enum class Phase { Idle, Running, Paused, Stopping, Disposed };
  struct Started {
    std::shared_ptr<AudioBuffer> buffer;
    TimePoint at;
    float volume;
  };

  AudioOutputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session);
  void begin(uint64_t generation);
  void tick(uint64_t generation);
  // Under the lock: takes the next queued buffer as the one playing, from `at` on.
  bool startNextLocked(TimePoint at, std::vector<Started>& started);
  void deliver(const std::vector<Started>& started);
  void handBack(std::vector<std::shared_ptr<AudioBuffer>> buffers);
  TimePoint playEndLocked() const;

  AudioBufferPump pump_;
  // Under the pump's mutex.
  Phase phase_ = Phase::Idle;
  uint64_t generation_ = 0;
  std::shared_ptr<AudioBuffer> playing_;
  // Playback runs in segments of back-to-back buffers; a segment starts at start()
  // or after the queue ran dry.
  TimePoint segmentStart_;
  uint64_t segmentFrames_ = 0;  // frames of the segment up to the end of `playing_`
  size_t playBeforeStop_ = 0;   // buffers still to start before a deferred stop ends
  TimePoint pausedAt_;
  float volume_ = 1.0f;
};

}  // namespace kit
