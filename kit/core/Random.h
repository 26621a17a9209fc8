#pragma once
// A random source for the application's non-secret choices (identifiers, jitter,
// shuffles). Seeded, it repeats its sequence exactly, which is how tests use it.
// Keys and nonces come from the cipher library's generator, not from here.
#include <cstdint>
#include <deque>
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
  // A whole 32-bit number, as the platform's arc4random gives. Values queued with
  // queueDraws come first, in the order queued (a test or the terminal front end fixes
  // what the application draws next, a picture code for one); then the sequence goes on.
  uint32_t draw32();
  void queueDraws(const std::vector<uint32_t>& values);

private:
  uint64_t next();

  std::mutex mutex_;
  std::mt19937_64 engine_;
  std::deque<uint32_t> queued_;
};

}  // namespace kit
