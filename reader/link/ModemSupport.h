#pragma once
// Pieces the three audio modems share: bounded buffers, the bit-signal generator of
// the transmitters, the receivers' sample history, zero-crossing measurement and
// byte assembly. Internal to the link.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace reader::modem {

// A list of fixed capacity. An append beyond it is not stored and marks the list as
// overflowed until it is cleared, so a burst that outgrows its buffer is recognised
// and dropped instead of being cut.
template <class T, std::size_t Capacity>
class BoundedList final {
public:
  static constexpr std::size_t capacity() { return Capacity; }
  bool push(T value) {
    if (size_ == Capacity) {
      overflowed_ = true;
      return false;
    }
    items_[size_++] = value;
    return true;
  }
  void clear() {
    size_ = 0;
    overflowed_ = false;
  }
  bool overflowed() const { return overflowed_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T operator[](std::size_t i) const { return items_[i]; }
  T back() const { return items_[size_ - 1]; }
  std::span<const T> items() const { return std::span<const T>(items_.data(), size_); }

private:
  std::array<T, Capacity> items_{};
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// How a transmitter turns bits into samples.
struct BitSignalShape {
  int sampleFrequency;  // Hz
  int bitRate;          // bits per second
  int frequency1;       // tone of a 1 bit, Hz
  int frequency0;       // tone of a 0 bit, Hz
  double twoPi;         // the value taken for 2 pi
  double difference;    // the fractional sample carried in before the first bit
  bool square;          // +-32767 by the sign of the sine, else the sine times 32760
  int leadingSilence;   // samples of 0 before the preamble
  int preamblePairs;    // (0, 1) bit pairs
  int preambleOnes;     // 1 bits after the pairs
};

// The shape of the square-wave transmitters (the 1000 and 4000 bit/s links): 64 samples
// of silence and 100 1 bits before the frame.
constexpr BitSignalShape squareWaveShape(int sampleFrequency, int bitRate, int frequency1, int frequency0) {
  return {.sampleFrequency = sampleFrequency,
          .bitRate = bitRate,
          .frequency1 = frequency1,
          .frequency0 = frequency0,
          .twoPi = 6.2831853,
          .difference = 0.01,
          .square = true,
          .leadingSilence = 64,
          .preamblePairs = 0,
          .preambleOnes = 100};
}

// The transmit side of a modem: frames become bit signals in one play buffer of 64000
// samples. Phase and fractional carry run on from bit to bit and from frame to frame.
class BitSignalWriter final {
public:
  static constexpr std::size_t kPlayBufferSize = 64000;

  explicit BitSignalWriter(BitSignalShape shape) : shape_(shape), difference_(shape.difference) {}

  // Empties the play buffer and writes the signal of the frame: silence, preamble, each
  // byte as a 0 start bit, eight data bits from the least significant and a 1 stop
  // bit, then three 1 bits. Returns the sample count, or kLinkTooLong when the frame
  // is longer than `maxFrame` (then the buffer is left empty and the phase stays).
  int write(std::span<const std::uint8_t> frame, std::size_t maxFrame);
  // Empties the play buffer; the phase stays.
  void clear() { count_ = 0; }
  std::span<const std::int16_t> samples() const { return std::span<const std::int16_t>(buffer_.data(), count_); }

private:
  void SetOneBit(int bit);
  void SetLow();
  void playbufferadd(std::int16_t sample);

  BitSignalShape shape_;
  double phase_ = 0.0;
  double difference_;
  std::array<std::int16_t, kPlayBufferSize> buffer_{};
  std::size_t count_ = 0;
};

// The receivers keep the last 80 samples (and values derived from them) of the
// previous buffer in front of the new one: index 80 is the first new sample.
inline constexpr int kHistory = 80;

// Moves the 80 entries that ended the previous buffer of `previousCount` samples to
// the front.
template <class T, std::size_t N>
void shiftHistory(std::array<T, N>& values, std::size_t previousCount) {
  static_assert(N >= kHistory);
  for (std::size_t i = 0; i < kHistory && previousCount + i < N; ++i) values[i] = values[previousCount + i];
}

// The sum of |x| over the k samples up to and including x[n], divided by k in integer
// arithmetic.
inline int meanMagnitude(std::span<const std::int16_t> x, int n, int k) {
  int sum = 0;
  for (int i = n - k + 1; i <= n; ++i) sum += std::abs(static_cast<int>(x[static_cast<std::size_t>(i)]));
  return sum / k;
}

// Zero-crossing measurement of the square-wave receivers at sample n. With a sign
// change between x[n-1] and x[n] the crossing lies at n + |x[n-1]| / |x[n-1] - x[n]|
// (integer division); the result is the distance from the last crossing, rounded, as
// a signed 8-bit value, and the crossing becomes the last one. Without a sign change
// the result is 0. Two samples of exactly 0 are no crossing (the position would
// divide by zero).
std::int8_t measureHalfPeriod(std::span<const std::int16_t> x, int n, double& lastCrossing);

// Appends `run` samples' worth of bits of one value: (int)(run / samplesPerBit + 0.5).
template <std::size_t Capacity>
void emitRun(BoundedList<std::uint8_t, Capacity>& bits, int run, double samplesPerBit, std::uint8_t value) {
  int count = static_cast<int>(run / samplesPerBit + 0.5);
  for (int i = 0; i < count; ++i) {
    if (!bits.push(value)) return;
  }
}

// Byte assembly: 1 bits are skipped; a 0 is a start bit, the next eight bits are a
// byte from the least significant bit, the bit after them (the stop bit) is passed
// over whatever it is. A byte cut off by the end of the bits is dropped.
template <std::size_t Capacity>
void getrecdata(std::span<const std::uint8_t> bits, BoundedList<std::uint8_t, Capacity>& bytes) {
  std::size_t i = 0;
  while (i < bits.size()) {
    if (bits[i] != 0) {
      ++i;
      continue;
    }
    if (bits.size() - i < 9) return;
    std::uint8_t byte = 0;
    for (int b = 0; b < 8; ++b) byte = static_cast<std::uint8_t>(byte | (bits[i + 1 + static_cast<std::size_t>(b)] << b));
    if (!bytes.push(byte)) return;
    i += 10;
  }
}

}  // namespace reader::modem
