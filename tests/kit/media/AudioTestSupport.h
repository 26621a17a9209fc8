#pragma once
// A device for the virtual jack that keeps what it hears and speaks a scripted voice.
#include "kit/media/AudioPeer.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kit::testing {

struct TapeDevice final : AudioPeer {
  struct Heard {
    TimePoint at;
    std::vector<int16_t> samples;
    int sampleRate;
  };
  std::vector<Heard> heard;
  std::vector<TimePoint> asked;
  // The n-th sample the device speaks.
  std::function<int16_t(uint64_t n)> voice = [](uint64_t) { return int16_t(0); };
  uint64_t spoken = 0;

  void consume(TimePoint at, std::span<const int16_t> samples, int sampleRate) override {
    heard.push_back({at, {samples.begin(), samples.end()}, sampleRate});
  }
  void produce(TimePoint at, std::span<int16_t> out, int) override {
    asked.push_back(at);
    for (auto& s : out) s = voice(spoken++);
  }
  std::vector<int16_t> allHeard() const {
    std::vector<int16_t> all;
    for (auto& h : heard) all.insert(all.end(), h.samples.begin(), h.samples.end());
    return all;
  }
};

}  // namespace kit::testing
