#pragma once
// An output queue: the application lends it buffers of samples, the queue plays them
// in order through the session's route and hands each one back through
// `onBufferPlayed` once it has been played, to be filled and queued again.
//
// Time: while running, a repeating tick at the buffer period (see AudioBufferPump)
// finishes the buffers whose time has passed and starts the next. A buffer lasts its
// frame count at the queue's rate and reaches the device, on the main thread, when it
// starts. Before the device is asked for what the phone records, the jack has every
// queue playing through it catch up to that time, so the device has always heard what
// was played before it speaks, however late a tick comes on a busy machine. `onBufferPlayed` runs on the queue's own serial dispatch queue, so on the
// virtual clock Runtime::advance runs it right after the tick.
#include "kit/media/AudioBufferPump.h"

#include <functional>
#include <memory>
#include <optional>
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
  friend class VirtualAudioJack;
  enum class Phase { Idle, Running, Paused, Stopping, Disposed };
  struct Started {
    std::shared_ptr<AudioBuffer> buffer;
    TimePoint at;
    float volume;
  };

  AudioOutputQueue(const AudioFormat& format, std::weak_ptr<AudioSession> session);
  void begin(uint64_t generation);
  void tick(uint64_t generation);
  // Finishes and starts the buffers due by `now`, handing the started ones to the device
  // before it returns; true when a deferred stop has ended the queue.
  bool advanceTo(uint64_t generation, TimePoint now);
  // From the jack, on whatever thread asks for recorded sound: runs the tick up to now.
  // While the queue is playing, or waits for a refill that is on its way, the time up to
  // which the device has been handed what it played; nothing otherwise.
  std::optional<TimePoint> catchUp(TimePoint now);
  // Under the lock: takes the next queued buffer as the one playing, from `at` on.
  bool startNextLocked(TimePoint at, std::vector<Started>& started);
  void deliver(const std::vector<Started>& started);
  void handBack(std::vector<std::shared_ptr<AudioBuffer>> buffers);
  TimePoint playEndLocked() const;

  AudioBufferPump pump_;
  // Held from working out which buffers start until they have been handed to the device
  // (posted to the main thread on a real clock), so that a catch-up on another thread
  // never finds a buffer started whose delivery is still to be posted.
  std::mutex delivering_;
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
  TimePoint tickedTo_;  // the latest time the buffers were brought up to
  // Run dry while buffers it played are still with the application's callbacks (a
  // refill on its way, late on a busy machine): the sound goes on from the end of the
  // segment when the refill comes, and the jack records no further than that end
  // meanwhile. A queue the application leaves dry (every buffer back to it, none
  // queued) starts a new segment when it is next given a buffer.
  bool awaitingRefill_ = false;
  float volume_ = 1.0f;
};

}  // namespace kit
