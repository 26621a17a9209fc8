#pragma once
// The recorder of the audio reader link: records the headset microphone on a kit input
// queue in three buffers of 0.2 seconds, feeds every recorded buffer to the
// demodulator of the link, and hands each reply frame that comes out of it to
// `onReply`, on the input queue's thread. A new recording lets go of the queue of the
// one before.
//
// Every recording has a number. A reply names the recording it was heard on, and a stop
// can name the recording it ends: the stop that follows a reply then never ends the
// recording the next command has started meanwhile on another thread.
#include "kit/media/AudioInputQueue.h"
#include "reader/ByteCursor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace reader {
class fskdecode;
class Modem1000;
class zidiz_4k;
}  // namespace reader

namespace reader::icAqRecorder {

// The demodulator a reply came out of.
enum class Receiver {
  FourK,     // 4000 bit/s, both ways
  Fsk,       // 1200-baud FSK
  Thousand,  // 1000 bit/s square wave
};

class AQRecorder final : public std::enable_shared_from_this<AQRecorder> {
public:
  // The number of a recording; 0 is none.
  using Recording = std::uint64_t;

  static constexpr int kBufferCount = 3;
  static constexpr float kBufferSeconds = 0.2f;

  static std::shared_ptr<AQRecorder> create();
  ~AQRecorder();
  AQRecorder(const AQRecorder&) = delete;
  AQRecorder& operator=(const AQRecorder&) = delete;

  // 0 selects the 1000 bit/s receiver, any other value the FSK receiver; ignored by a
  // recording on the 4000 bit/s link.
  void setMode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }

  // The recording format: 16-bit mono PCM at 32000 Hz on the 4000 bit/s link, else
  // 8000 Hz.
  static kit::AudioFormat SetupAudioFormat(bool fourK);
  // Bytes of a buffer holding `seconds` of sound: whole frames, rounded up.
  static std::size_t ComputeRecordBufferSize(const kit::AudioFormat& format, float seconds);

  // Starts a new recording for the link (the 4000 bit/s one when fourK is set); the
  // previous recording's queue is disposed of first. The queue's status.
  kit::AudioStatus StartRecord(bool fourK);
  // Stops the current recording at once.
  void StopRecord();
  // Stops that recording at once if it is still the current one; a later recording is
  // left running.
  void StopRecord(Recording which);
  bool isRunning() const;
  // The current (or last) recording.
  Recording recording() const;
  // The queue of the current recording, for inspection.
  std::weak_ptr<kit::AudioInputQueue> inputQueue() const;

  // The input callback: demodulates the buffer and queues it again.
  void MyInputBufferHandler(kit::AudioInputQueue& queue, kit::AudioBuffer& buffer, std::size_t packets);

  // The total of packets recorded since the current recording started.
  std::int64_t recordedPackets() const;

  // An interruption of the audio session has begun. It is only recorded: playback and
  // recording go on as they were.
  void ThreadStateBeginInterruption();
  bool interruptionBegun() const;

  // The recorder's diagnostic lines (the 4000 bit/s receiver's among them); silent when
  // empty. Set before the first recording.
  void setTrace(std::function<void(std::string_view)> trace);

  // A checked reply frame (with whatever the 4000 bit/s receiver took after it) and the
  // recording it was heard on, on the input queue's thread. The bytes are valid during
  // the call.
  std::function<void(Receiver, Bytes, Recording)> onReply;

private:
  AQRecorder();

  std::atomic<int> mode_ = 0;

  mutable std::mutex mutex_;
  std::shared_ptr<kit::AudioInputQueue> queue_;
  bool fourK_ = false;
  bool running_ = false;
  Recording recording_ = 0;
  std::int64_t recordedPackets_ = 0;
  bool interruptionBegun_ = false;

  // The demodulators keep their state from buffer to buffer; fed one buffer at a time.
  std::mutex demodulating_;
  std::unique_ptr<zidiz_4k> fourKReceiver_;
  std::unique_ptr<fskdecode> fskReceiver_;
  std::unique_ptr<Modem1000> thousandReceiver_;
};

}  // namespace reader::icAqRecorder
