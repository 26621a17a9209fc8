#pragma once
// Pieces the three audio modems share: bounded buffers and the bit-signal generator of
// the transmitters. Internal to the link.
#include <array>
#include <cstddef>
#include <cstdint>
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

}  // namespace reader::modem
