/*
 * Draws its numbers from one 64-bit Mersenne Twister engine. Ranges, fractions and byte strings
 * are all built on next(), which locks the mutex for a single draw, while draw32 looks at the
 * queued values first.
 */
#include "kit/core/Random.h"

#include <utility>

namespace kit {

Random::Random() {
  std::random_device device;
  engine_.seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

uint64_t Random::next() {
  std::lock_guard lock(mutex_);
  return engine_();
}

int64_t Random::uniform(int64_t low, int64_t high) {
  if (low > high) std::swap(low, high);
  // Unbiased: draws falling in the incomplete last block of the range are redrawn.
  uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;  // 0 means all 2^64 values
  uint64_t draw = next();
  if (span != 0) {
    // limit is a multiple of span: for span 6 it is 2^64 - 4, so the top four draws, which would
    // favour remainders 0 to 3, are redrawn.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    while (draw >= limit) draw = next();
    draw %= span;
  }
  return static_cast<int64_t>(static_cast<uint64_t>(low) + draw);
}

double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::vector<uint8_t> Random::bytes(size_t count) {
  std::vector<uint8_t> out;
  out.reserve(count);
  while (out.size() < count) {
    uint64_t word = next();
    // Low byte first; the unused rest of the last word is dropped.
    for (int i = 0; i < 8 && out.size() < count; ++i, word >>= 8) out.push_back(static_cast<uint8_t>(word));
  }
  return out;
}

uint32_t Random::draw32() {
  {
    // The lock ends with this block because next() takes the same non-recursive mutex.
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) {
      const uint32_t value = queued_.front();
      queued_.pop_front();
      return value;
    }
  }
  return static_cast<uint32_t>(next() >> 32);
}

void Random::queueDraws(const std::vector<uint32_t>& values) {
  std::lock_guard lock(mutex_);
  queued_.insert(queued_.end(), values.begin(), values.end());
}

}  // namespace kit
