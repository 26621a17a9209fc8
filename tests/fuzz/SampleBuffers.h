#pragma once
// Fuzz input read as recorded audio: the first byte chooses the size of the recorded
// buffers (so a burst falls across buffer ends at every place), the rest are 16-bit
// little-endian samples handed over buffer by buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace fuzz {

inline void forEachSampleBuffer(const std::uint8_t* data, std::size_t size, std::size_t capacity,
                                const std::function<void(std::span<const std::int16_t>)>& take) {
  if (size < 1) return;
  // 1 to capacity + 8 samples a buffer: now and then one more than the receiver takes.
  const std::size_t bufferSize = 1 + data[0] * (capacity + 8) / 255;
  std::vector<std::int16_t> samples((size - 1) / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  for (std::size_t at = 0; at < samples.size(); at += bufferSize) {
    const std::size_t n = std::min(bufferSize, samples.size() - at);
    take(std::span<const std::int16_t>(samples.data() + at, n));
  }
}

}  // namespace fuzz
