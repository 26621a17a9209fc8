#pragma once
// The device on the far end of the virtual audio jack. It hears what the phone plays
// and speaks what the phone records. Calls come on the main thread, with the time at
// which the first sample is heard or spoken, so a device can reply to a command at a
// given moment whatever the buffer sizes of the two directions.
#include "kit/core/Time.h"

#include <cstdint>
#include <span>

namespace kit {

class AudioPeer {
public:
  virtual ~AudioPeer() = default;
  // Samples the phone plays, from `at` on, at the given rate. A stretch of time
  // between two calls that no samples cover is silence.
  virtual void consume(TimePoint at, std::span<const int16_t> samples, int sampleRate) = 0;
  // Fills `out` with what the device sends from `at` on, at the given rate.
  virtual void produce(TimePoint at, std::span<int16_t> out, int sampleRate) = 0;
};

}  // namespace kit
