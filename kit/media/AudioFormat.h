#pragma once
// The sample format the kit's audio queues speak (signed 16-bit mono PCM at a given
// rate), the status codes of audio operations, and the buffers the queues lend out.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kit {

struct AudioFormat {
  int sampleRate = 0;
  int channels = 1;
  int bitsPerSample = 16;

  static AudioFormat pcm16Mono(int sampleRate) { return AudioFormat{sampleRate, 1, 16}; }
  int bytesPerFrame() const { return channels * bitsPerSample / 8; }
  // The kit plays and records 16-bit mono PCM between 8000 and 48000 Hz.
  bool isSupported() const { return channels == 1 && bitsPerSample == 16 && sampleRate >= 8000 && sampleRate <= 48000; }
  bool operator==(const AudioFormat&) const = default;
};

enum class AudioStatus {
  Ok = 0,
  NoSession,          // no audio session exists
  UnsupportedFormat,  // not 16-bit mono PCM at a supported rate
  BadBuffer,          // not one of this queue's buffers, empty, or bigger than its capacity
  BufferBusy,         // the buffer is already queued
  Disposed,           // the queue has been disposed
  CategoryForbids,    // the session's category does not allow this direction
};

const char* toText(AudioStatus status);

// How a queue stops: at once, or once what it holds has been played or recorded.
enum class AudioStop { Immediate, Deferred };

// One buffer of a queue. The queue owns it; the application fills it (output) or
// reads it (input) only while the queue has handed it over, between callbacks.
class AudioBuffer final {
public:
  explicit AudioBuffer(size_t capacity) : samples_(capacity, 0) {}
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  size_t capacity() const { return samples_.size(); }
  // Frames that hold sound: to be played, or just recorded.
  size_t frameCount() const { return frames_; }
  void setFrameCount(size_t frames) { frames_ = frames < samples_.size() ? frames : samples_.size(); }
  // The whole buffer, for filling.
  std::span<int16_t> samples() { return samples_; }
  // The frames that hold sound.
  std::span<const int16_t> frames() const { return std::span<const int16_t>(samples_).first(frames_); }

private:
  std::vector<int16_t> samples_;
  size_t frames_ = 0;
};

}  // namespace kit
