#pragma once
// The headphone jack of the virtual phone. Plugging something in or pulling it out
// changes the session's route and raises its route change. What the output queues
// play reaches the plugged-in device (scaled by the queue and session volumes); what
// the device sends reaches the input queues through a line that can add gain, a DC
// offset, seeded noise and a delay heard as leading silence. Either direction can be
// captured to a WAV file, and a clip (read from a WAV file, say) can be played into
// either direction, so the link can be checked with any independent modem.
//
// The device hears before it speaks: before it is asked for what the phone records up
// to a time, every output queue playing through the jack hands it what has started
// playing by then. On a real clock the queues tick on threads of their own, and on a
// busy machine the output's tick may come after the input's; without the catch-up the
// device would take the silence of a late stretch for the end of what it hears (a
// command cut in two). Likewise an output queue whose refill comes late goes on from
// where it ran dry, and the phone records no further meanwhile. Both directions keep
// the phone's clock, so what the device says is timed as the phone's own timers are.
#include "kit/core/Time.h"
#include "kit/media/AudioPeer.h"
#include "kit/media/WavFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace kit {

class AudioOutputQueue;
class AudioSession;

enum class JackAccessory {
  None,
  Headphones,             // sound out only; the phone records its own microphone
  HeadsetWithMicrophone,  // sound out and in: a card reader is one
};

// What the line does to the device's signal on its way into the phone.
struct LineSettings {
  double gain = 1.0;
  int dcOffset = 0;
  double noiseLevel = 0.0;  // standard deviation of added noise, in sample units
  uint32_t noiseSeed = 1;
  // The device's signal arrives this much later than it is sent, so every recording
  // starts with at least this much silence.
  Duration leadingSilence{0};
};

class VirtualAudioJack final {
public:
  explicit VirtualAudioJack(AudioSession& session) : session_(session) {}
  VirtualAudioJack(const VirtualAudioJack&) = delete;
  VirtualAudioJack& operator=(const VirtualAudioJack&) = delete;

  // Plugs an accessory in (pulling out what was there first). The device hears what
  // the phone plays; on a headset it also speaks into the phone's input.
  void plug(JackAccessory accessory, std::shared_ptr<AudioPeer> device = nullptr);
  void unplug();
  JackAccessory accessory() const;
  std::shared_ptr<AudioPeer> device() const;

  void setInputLine(const LineSettings& line);
  LineSettings inputLine() const;

  // Captures what the phone plays (after volume) or records (after the line) into a
  // WAV file at the rate of the first samples; later samples at another rate are
  // resampled to it. Stretches between queue runs are not written. A new capture of a
  // direction replaces the one before.
  bool captureOutput(const std::filesystem::path& path, std::string* error = nullptr);
  bool captureInput(const std::filesystem::path& path, std::string* error = nullptr);
  void endCaptures();

  // Hands the clip to the device as if the phone had just played it.
  void playToDevice(const PcmClip& clip);
  // Mixes the clip into what the phone records, from the next recorded sample on.
  void playIntoInput(const PcmClip& clip);

  // An output queue that has begun playing through the jack (kept weakly).
  void playing(std::weak_ptr<AudioOutputQueue> queue);
  // Any thread, with no queue's lock held: brings every output queue playing through the
  // jack up to `now`, so that what they started by then has been handed to the device
  // (posted to the main thread ahead of anything posted after this returns). Returns
  // the time up to which the phone may record: `now`, or the end of what an output
  // queue has handed the device while it waits for a refill that is on its way.
  TimePoint catchUpPlaying(TimePoint now);

private:
  friend class AudioOutputQueue;
  friend class AudioInputQueue;

  struct Capture {
    std::filesystem::path path;
    WavWriter writer;
    bool wanted = false;
  };

  // The output queues' samples, already scaled by the queue's volume.
  void deliverPlayed(TimePoint at, std::span<const int16_t> samples, int sampleRate, float queueVolume);
  // Fills `out` for an input queue that has recorded `recordedFrames` since it started.
  void fillRecorded(TimePoint at, std::span<int16_t> out, int sampleRate, uint64_t recordedFrames);
  static bool startCapture(Capture& capture, const std::filesystem::path& path, std::string* error);
  static void writeCapture(Capture& capture, std::span<const int16_t> samples, int sampleRate);

  AudioSession& session_;
  mutable std::mutex mutex_;
  JackAccessory accessory_ = JackAccessory::None;
  std::shared_ptr<AudioPeer> device_;
  LineSettings line_;
  std::mt19937 noise_{1};
  Capture outputCapture_;
  Capture inputCapture_;
  PcmClip inputClip_;
  std::vector<std::weak_ptr<AudioOutputQueue>> players_;
  double inputClipPos_ = 0;  // position in the clip, in clip samples
};

}  // namespace kit
