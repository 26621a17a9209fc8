#pragma once
// Pieces the three audio modems share: bounded buffers, the bit-signal generator of
// the transmitters, and the steps the two square-wave receivers have in common (the
// recorded samples with the history kept in front of them, the mean level, the
// half-period at a zero crossing, runs of samples turned into bits, and bytes framed
// from bits as on a serial line). Internal to the link.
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

// The recorded buffer taken last, with the last 80 samples of the buffer before it
// kept in front: index 80 is the new buffer's first sample.
template <std::size_t InputCapacity>
class SampleHistory final {
public:
  static constexpr std::size_t kHistory = 80;

  // Takes one recorded buffer: 1, or 0 when it holds more than InputCapacity samples
  // (then it is ignored and the next advance has nothing new).
  int take(std::span<const std::int16_t> samples) {
    if (samples.size() > InputCapacity) return 0;
    for (std::size_t k = 0; k < samples.size(); ++k) input_[k] = samples[k];
    inputCount_ = samples.size();
    ready_ = true;
    return 1;
  }

  // Once for every buffer taken: moves the history in front of the new samples and
  // gives the previous buffer's length (positions beyond it move back by as much).
  // False when no new buffer was taken.
  bool advance(std::size_t& previousLength) {
    if (!ready_) return false;
    ready_ = false;
    previousLength = count_;
    for (std::size_t k = 0; k < kHistory; ++k) x_[k] = x_[count_ + k];
    for (std::size_t k = 0; k < inputCount_; ++k) x_[kHistory + k] = input_[k];
    count_ = inputCount_;
    return true;
  }

  // One past the last sample of the new buffer.
  std::size_t end() const { return kHistory + count_; }
  int operator[](std::size_t n) const { return x_[n]; }
  // The sum of |x| over the k samples up to x[n], divided by k in integer arithmetic.
  int mean(std::size_t n, int k) const {
    long sum = 0;
    for (int j = 0; j < k; ++j) sum += std::abs(int{x_[n - static_cast<std::size_t>(j)]});
    return static_cast<int>(sum / k);
  }

private:
  std::array<std::int16_t, kHistory + InputCapacity> x_{};
  std::array<std::int16_t, InputCapacity> input_{};
  std::size_t inputCount_ = 0;
  std::size_t count_ = 0;
  bool ready_ = false;
};

// The half-period that ends at sample n, when the signal changes sign between x[n-1]
// and x[n] (|x[n] - x[n-1]| not below |x[n] + x[n-1]|): the crossing lies at n plus
// |x[n-1]| / |x[n-1] - x[n]| in integer arithmetic, the half-period is its distance
// from the last crossing rounded, as a signed 8-bit value, and the crossing becomes
// the last one. 0 when there is no crossing. Two samples of exactly 0 in a row are no
// crossing: there is no step to place one on.
std::int8_t halfPeriodAt(int previous, int current, std::size_t n, double& zeroPosition);

// Appends a run of `samples` samples as bits of `value`: as many as the run holds bit
// periods of `samplesPerBit` samples, rounded. Nothing for a run of none or fewer.
template <std::size_t Capacity>
void emitRun(BoundedList<std::uint8_t, Capacity>& bits, long samples, int value, int samplesPerBit) {
  const long count = static_cast<long>(static_cast<double>(samples) / samplesPerBit + 0.5);
  for (long k = 0; k < count; ++k) {
    if (!bits.push(static_cast<std::uint8_t>(value))) return;
  }
}

// Bytes framed from bits as on a serial line: 1 bits are skipped; a 0 is a start bit,
// the next eight bits are a byte, least significant first, and the bit after them (the
// stop bit) is passed over whatever it holds. A byte cut off by the end of the bits is
// dropped. With `resyncOnes`, a start bit that follows more than that many 1 bits in a
// row (idle, data and stop bits alike) drops the bytes framed before it. Returns
// false when `bytes` could not hold them all.
template <std::size_t Capacity>
bool assembleBytes(std::span<const std::uint8_t> bits, BoundedList<std::uint8_t, Capacity>& bytes, int resyncOnes) {
  bytes.clear();
  int ones = 0;
  std::size_t i = 0;
  auto count = [&](std::size_t at) { ones = bits[at] != 0 ? ones + 1 : 0; };
  while (i < bits.size()) {
    if (bits[i] != 0) {
      count(i++);
      continue;
    }
    if (resyncOnes > 0 && ones > resyncOnes) bytes.clear();
    if (i + 8 >= bits.size()) break;
    count(i);
    std::uint8_t byte = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      if (bits[i + 1 + b] != 0) byte = static_cast<std::uint8_t>(byte | 1u << b);
      count(i + 1 + b);
    }
    if (!bytes.push(byte)) return false;
    if (i + 9 < bits.size()) count(i + 9);
    i += 10;
  }
  return true;
}

}  // namespace reader::modem
