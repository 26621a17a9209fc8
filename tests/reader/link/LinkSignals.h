#pragma once
// The reader's side of the audio link, for tests only: an independent modulator for
// the replies a reader sends and an independent demodulator for the commands it
// receives, so every modem can be checked in the direction it is used.
#include <cstdint>
#include <span>
#include <vector>

namespace reader::linktest {

using Samples = std::vector<std::int16_t>;
using ByteList = std::vector<std::uint8_t>;

// A binary FSK signal: one tone per bit value.
struct Tones {
  int sampleRate;
  double bitRate;
  double mark;   // Hz, a 1 bit
  double space;  // Hz, a 0 bit
  bool square;   // a square wave instead of a sine

  // The same signal from a transmitter whose clock runs `factor` times fast.
  Tones clockedAt(double factor) const { return {sampleRate, bitRate * factor, mark * factor, space * factor, square}; }
};

inline constexpr Tones kFskReply{8000, 1200, 1200, 2200, false};
inline constexpr Tones kFskCommand{16000, 1200, 1200, 2200, false};
inline constexpr Tones k1000Reply{8000, 1000, 1000, 2000, true};
inline constexpr Tones k1000Command{16000, 1000, 1000, 2000, true};
inline constexpr Tones k4000Link{32000, 4000, 4000, 8000, true};

struct Preamble {
  int pairs;  // (0, 1) bit pairs
  int ones;   // then idle 1 bits
};

// 'm', the content length (big-endian), the content, the XOR of all before.
ByteList replyFrame(std::span<const std::uint8_t> content);

// The bits of `bytes` as a reader sends them: the preamble, each byte as a 0 start bit,
// eight data bits from the least significant and a 1 stop bit, then three 1 bits.
std::vector<int> frameBits(Preamble preamble, std::span<const std::uint8_t> bytes);

// The signal of bits between two silences: peak `amplitude`, continuous phase.
Samples modulateBits(const Tones& tones, const std::vector<int>& bits, double amplitude, int leadingSilence,
                     int trailingSilence);

// Both steps.
Samples modulate(const Tones& tones, std::span<const std::uint8_t> bytes, Preamble preamble, double amplitude,
                 int leadingSilence, int trailingSilence);

// The first command frame ('M', length, the bytes it announces, check byte) in a
// signal, found after a run of idle 1 bits; empty when there is none. Bits are
// decided by the stronger tone over each bit period.
ByteList demodulateCommand(const Tones& tones, std::span<const std::int16_t> samples);

// Scales every sample; adds Gaussian noise of the given deviation (fixed seed).
void scale(Samples& samples, double factor);
void addNoise(Samples& samples, double deviation, unsigned seed);

// Deterministic bytes for a payload of `length`.
ByteList patternBytes(std::size_t length, unsigned seed);

}  // namespace reader::linktest
