#pragma once
// The player of the audio reader link: plays one command's samples through the
// headphone output on a kit output queue, in buffers of 735 frames. Every command gets
// a new queue; the queue stops itself once the last sample has been handed over.
// The player keeps the samples it plays, so the caller may build the next command
// while this one is still sounding.
#include "kit/media/AudioOutputQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace reader::icAQPlayer {

class AQPlayer final : public std::enable_shared_from_this<AQPlayer> {
public:
  static constexpr std::size_t kFramesPerBuffer = 735;
  static constexpr int kBufferCount = 3;
  // Playback rate: 32000 Hz on the 4000 bit/s link, 16000 Hz on the others.
  static int sampleRate(bool fourK) { return fourK ? 32000 : 16000; }

  static std::shared_ptr<AQPlayer> create() { return std::shared_ptr<AQPlayer>(new AQPlayer()); }
  ~AQPlayer();
  AQPlayer(const AQPlayer&) = delete;
  AQPlayer& operator=(const AQPlayer&) = delete;

  // 0 selects the 1000 bit/s transmitter, any other value the FSK transmitter; the
  // session reads it to choose, the player only keeps it.
  void setMode(int mode);
  int mode() const;

  // Plays the samples at the given rate on a new queue (the previous one is disposed
  // at once). The queue's status: Ok, or why it could not be made or started.
  kit::AudioStatus StartQueue(std::shared_ptr<const std::vector<std::int16_t>> samples, int sampleRate);
  // Silences the queue at once; Ok when there is none.
  kit::AudioStatus StopQueue();
  // Each prints its own name through `trace` first.
  kit::AudioStatus PauseQueue();
  void DisposeQueue();

  // Every sample of the command has been handed to the queue.
  bool finished() const;
  // The queue of the command being played, for inspection.
  std::weak_ptr<kit::AudioOutputQueue> outputQueue() const;

  // The output callback: refills a played buffer, or stops the queue once the
  // samples have run out. Buffers of a queue the player has let go are ignored.
  void AQBufferCallback(kit::AudioOutputQueue& queue, kit::AudioBuffer& buffer);

  // The player's diagnostic lines; silent when empty. Set before the player is used.
  std::function<void(std::string_view)> trace;

private:
  AQPlayer() = default;
  void fillLocked(kit::AudioOutputQueue& queue, kit::AudioBuffer& buffer);
  void disposeLocked();

  mutable std::mutex mutex_;
  int mode_ = 0;
  std::shared_ptr<kit::AudioOutputQueue> queue_;
  std::shared_ptr<const std::vector<std::int16_t>> samples_;
  std::size_t position_ = 0;
  bool finished_ = false;
};

}  // namespace reader::icAQPlayer
