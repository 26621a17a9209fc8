#pragma once
// A random source for the application's non-secret choices (identifiers, jitter,
// shuffles). Seeded, it repeats its sequence exactly, which is how tests use it.
// Keys and nonces come from the cipher library's generator, not from here.
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace kit {

class Random final {
public:
  explicit Random(uint64_t seed) : engine_(seed) {}
  // Seeded from the system's entropy.
  Random();

  // A whole number in [low, high], both ends included (the ends may come in either order).
  int64_t uniform(int64_t low, int64_t high);
  // A number in [0, 1).
  double unit();
  std::vector<uint8_t> bytes(size_t count);

private:
  uint64_t next();

  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace kit
