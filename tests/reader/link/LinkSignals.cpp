/*
 * Synthesises and decodes two-tone signals. For replies, replyFrame wraps content, frameBits adds
 * the preamble and the start and stop bits, and modulateBits turns the bits into samples, which
 * scale and addNoise can then degrade. For commands, demodulateCommand has decide pick the
 * stronger tone per sample, waits for an idle run, and reads bytes from one start bit to the next.
 * The functions keep no state between calls; the random ones start from their seed.
 */
#include "LinkSignals.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace reader::linktest {

ByteList replyFrame(std::span<const std::uint8_t> content) {
  ByteList frame;
  frame.reserve(content.size() + 4);
  frame.push_back(0x6D);
  frame.push_back(static_cast<std::uint8_t>(content.size() >> 8));
  frame.push_back(static_cast<std::uint8_t>(content.size() & 0xFF));
  for (std::uint8_t b : content) frame.push_back(b);
  std::uint8_t check = 0;
  for (std::uint8_t b : frame) check ^= b;
  frame.push_back(check);
  return frame;
}

std::vector<int> frameBits(Preamble preamble, std::span<const std::uint8_t> bytes) {
  std::vector<int> bits;
  for (int i = 0; i < preamble.pairs; ++i) bits.insert(bits.end(), {0, 1});
  bits.insert(bits.end(), static_cast<std::size_t>(preamble.ones), 1);
  for (std::uint8_t byte : bytes) {
    bits.push_back(0);
    for (int b = 0; b < 8; ++b) bits.push_back(byte >> b & 1);
    bits.push_back(1);
  }
  bits.insert(bits.end(), 3, 1);
  return bits;
}

Samples modulate(const Tones& tones, std::span<const std::uint8_t> bytes, Preamble preamble, double amplitude,
                 int leadingSilence, int trailingSilence) {
  return modulateBits(tones, frameBits(preamble, bytes), amplitude, leadingSilence, trailingSilence);
}

Samples modulateBits(const Tones& tones, const std::vector<int>& bits, double amplitude, int leadingSilence,
                     int trailingSilence) {
  Samples out(static_cast<std::size_t>(leadingSilence), 0);
  const auto total = static_cast<long>(std::floor(double(bits.size()) * tones.sampleRate / tones.bitRate));
  // A phase of pi/8 keeps a square wave's samples off zero whichever tone plays.
  double phase = std::numbers::pi / 8;
  for (long k = 0; k < total; ++k) {
    // The bit is looked up at the middle of the sample, which spreads fractional bit lengths: at
    // 8000 Hz and 1200 bit/s the first three bits get 7, 6 and 7 samples. As total is rounded
    // down, the index stays inside bits.
    auto bit = bits[static_cast<std::size_t>((double(k) + 0.5) * tones.bitRate / tones.sampleRate)];
    double value = std::sin(phase);
    if (tones.square) value = value > 0 ? 1.0 : -1.0;
    out.push_back(static_cast<std::int16_t>(std::lround(value * amplitude)));
    phase += 2 * std::numbers::pi * (bit != 0 ? tones.mark : tones.space) / tones.sampleRate;
  }
  out.insert(out.end(), static_cast<std::size_t>(trailingSilence), 0);
  return out;
}

namespace {

// Per sample: which tone is stronger over the window of one bit ending there, and
// how loud the window is.
struct Decisions {
  std::vector<std::uint8_t> bit;
  std::vector<double> energy;
};

Decisions decide(const Tones& tones, std::span<const std::int16_t> x, int window) {
  Decisions d{std::vector<std::uint8_t>(x.size(), 1), std::vector<double>(x.size(), 0.0)};
  const double w1 = 2 * std::numbers::pi * tones.mark / tones.sampleRate;
  const double w0 = 2 * std::numbers::pi * tones.space / tones.sampleRate;
  for (std::size_t n = static_cast<std::size_t>(window - 1); n < x.size(); ++n) {
    double c1 = 0, s1 = 0, c0 = 0, s0 = 0, e = 0;
    for (int j = 0; j < window; ++j) {
      std::size_t i = n + 1 - static_cast<std::size_t>(window) + static_cast<std::size_t>(j);
      double v = x[i];
      c1 += v * std::cos(w1 * j);
      s1 += v * std::sin(w1 * j);
      c0 += v * std::cos(w0 * j);
      s0 += v * std::sin(w0 * j);
      e += v * v;
    }
    // Summing the squares of the cosine and sine parts makes the strength independent of the
    // tone's phase in the window. A tie counts as 1.
    d.bit[n] = c1 * c1 + s1 * s1 >= c0 * c0 + s0 * s0 ? 1 : 0;
    d.energy[n] = e;
  }
  return d;
}

}  // namespace

ByteList demodulateCommand(const Tones& tones, std::span<const std::int16_t> samples) {
  const double perBit = double(tones.sampleRate) / tones.bitRate;
  const int window = static_cast<int>(std::lround(perBit));
  Decisions d = decide(tones, samples, window);
  const double loudest = *std::max_element(d.energy.begin(), d.energy.end());
  if (loudest <= 0) return {};
  // The threshold is relative to the loudest window, so quiet recordings work too. It also bounds
  // the index, so bitAt must only be called once active has returned true.
  auto active = [&](long n) { return n >= 0 && n < long(samples.size()) && d.energy[std::size_t(n)] > loudest / 10; };
  auto bitAt = [&](long n) { return d.bit[std::size_t(n)]; };

  // Idle: ten bit periods of loud 1s; the first 0 after them is the first start bit.
  const long idle = std::lround(10 * perBit);
  long run = 0;
  long edge = -1;
  for (long n = 0; n < long(samples.size()); ++n) {
    if (!active(n)) {
      run = 0;
      continue;
    }
    if (bitAt(n) == 1) {
      ++run;
    } else if (run >= idle) {
      edge = n;
      break;
    } else {
      // A 0 clears the count, so the 1s in a preamble's (0, 1) pairs do not add up to an idle run.
      run = 0;
    }
  }
  ByteList frame;
  std::size_t expected = 3;
  while (edge >= 0 && frame.size() < expected) {
    // The decision flips when the window is half in the new bit.
    double start = double(edge) - window / 2.0;
    auto bitOf = [&](int k) {
      // The window ending at the last sample of bit k covers that bit. On the FSK command link a
      // bit is 13.33 samples and the window 13, so an edge at 1000 gives start 993.5, and bit 0 is
      // read at 1006, over samples 994 to 1006.
      long n = std::lround(start + (k + 1) * perBit) - 1;
      // Silence reads as 1: it cannot pass for a start bit, but a stop bit that fades out is still
      // accepted.
      return active(n) ? bitAt(n) : std::uint8_t{1};
    };
    if (bitOf(0) != 0 || bitOf(9) != 1) return {};
    std::uint8_t byte = 0;
    for (int b = 0; b < 8; ++b) byte = static_cast<std::uint8_t>(byte | bitOf(1 + b) << b);
    frame.push_back(byte);
    if (frame.size() == 1 && byte != 0x4D) return {};
    if (frame.size() == 3) expected = (std::size_t(frame[1]) << 8 | frame[2]) + 4;
    // The next start bit follows the stop bit.
    edge = -1;
    // The search starts with the window centred in the stop bit and lasts a bit and a half. Each
    // byte is timed from its own start edge, so clock error does not build up over the frame.
    long from = std::lround(start + 9.5 * perBit + window / 2.0);
    for (long n = from; n < from + std::lround(1.5 * perBit); ++n) {
      if (active(n) && bitAt(n) == 0) {
        edge = n;
        break;
      }
    }
  }
  // The check byte is not verified here; a corrupted frame of the announced length is returned as
  // heard.
  return frame.size() == expected ? frame : ByteList{};
}

void scale(Samples& samples, double factor) {
  for (auto& s : samples) s = static_cast<std::int16_t>(std::lround(s * factor));
}

void addNoise(Samples& samples, double deviation, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, deviation);
  for (auto& s : samples) {
    // Full-scale samples plus noise can pass the 16-bit range; clamping stops them from wrapping.
    double v = std::clamp(s + noise(random), -32768.0, 32767.0);
    s = static_cast<std::int16_t>(std::lround(v));
  }
}

ByteList patternBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  ByteList bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
  return bytes;
}

}  // namespace reader::linktest
