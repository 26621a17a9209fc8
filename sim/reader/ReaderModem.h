#pragma once
// The reader's modems. All three links are binary frequency shift keying: one tone
// for a 1 bit, another for a 0, bytes sent as a 0 start bit, eight data bits (least
// significant first) and a 1 stop bit, after a preamble of 1 bits. The phone sends
// 4000 bit/s commands as a square wave and 1200-baud commands as a sine wave; the
// reader answers with a square wave at 4000 or 1000 bit/s.
#include "kit/core/Time.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sim {

struct LinkTones {
  int bitRate;
  int oneHz;
  int zeroHz;
};

inline constexpr LinkTones kFourKTones{4000, 4000, 8000};
inline constexpr LinkTones kFskTones{1200, 1200, 2200};
inline constexpr LinkTones kThousandTones{1000, 1000, 2000};

// Demodulates one burst (sine or square wave) into bytes. The tones are told apart by
// their energy over a window of one bit; the bits are read at their centres, timed
// from each start bit's edge. A stretch of ten or more idle 1 bits starts the message
// afresh, so what was decoded before a preamble is dropped.
std::vector<uint8_t> demodulateBytes(std::span<const int16_t> burst, int sampleRate, const LinkTones& tones);

struct SquareWaveShape {
  kit::Duration leadingSilence{};
  int preambleOnes = 100;
  int trailingOnes = 3;
  int level = 32767;
};

// The square-wave signal of `bytes`: leading silence, then `junk` bytes sent straight
// before the preamble (noise on the line that looks like data), the preamble, the
// bytes and the trailing 1 bits. The phase runs on from bit to bit.
std::vector<int16_t> squareWave(std::span<const uint8_t> junk, std::span<const uint8_t> bytes, int sampleRate,
                                const LinkTones& tones, const SquareWaveShape& shape);

}  // namespace sim
