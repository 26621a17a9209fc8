#include "sim/reader/ReaderModem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace sim {

std::vector<uint8_t> demodulateBytes(std::span<const int16_t> burst, int sampleRate, const LinkTones& tones) {
  const double perBit = double(sampleRate) / tones.bitRate;
  const size_t width = std::max<size_t>(2, size_t(std::lround(perBit)));
  if (sampleRate <= 0 || burst.size() < width) return {};

  // Running sums of the signal against both tones, so that each window's energy at
  // each tone is a difference of two sums.
  const size_t n = burst.size();
  std::vector<double> oneCos(n + 1), oneSin(n + 1), zeroCos(n + 1), zeroSin(n + 1);
  const double oneStep = 2 * std::numbers::pi * tones.oneHz / sampleRate;
  const double zeroStep = 2 * std::numbers::pi * tones.zeroHz / sampleRate;
  for (size_t k = 0; k < n; ++k) {
    double x = burst[k];
    // The phase is taken modulo a whole cycle count so it stays small and exact.
    double a1 = oneStep * double(k % size_t(sampleRate)), a0 = zeroStep * double(k % size_t(sampleRate));
    oneCos[k + 1] = oneCos[k] + x * std::cos(a1);
    oneSin[k + 1] = oneSin[k] + x * std::sin(a1);
    zeroCos[k + 1] = zeroCos[k] + x * std::cos(a0);
    zeroSin[k + 1] = zeroSin[k] + x * std::sin(a0);
  }
  // decision[j]: the window of samples j to j + width - 1; above 0 leans to a 1 bit.
  const size_t windows = n - width + 1;
  std::vector<double> decision(windows);
  for (size_t j = 0; j < windows; ++j) {
    auto energy = [&](const std::vector<double>& c, const std::vector<double>& s) {
      double cc = c[j + width] - c[j], ss = s[j + width] - s[j];
      return cc * cc + ss * ss;
    };
    decision[j] = energy(oneCos, oneSin) - energy(zeroCos, zeroSin);
  }
  // The value of the window centred on time t (in samples from the burst start).
  auto valueAt = [&](double t) -> std::optional<double> {
    long j = std::lround(t - double(width) / 2);
    if (j < 0 || size_t(j) >= windows) return std::nullopt;
    return decision[size_t(j)];
  };

  std::vector<uint8_t> bytes;
  double lastStop = 0;  // centre of the last stop bit, or the burst's start
  size_t j = 1;
  while (j < windows) {
    if (!(decision[j - 1] >= 0 && decision[j] < 0)) {
      ++j;
      continue;
    }
    // The windows balance where the tone changes: that is the start bit's edge.
    double edge = double(j - 1) + decision[j - 1] / (decision[j - 1] - decision[j]) + double(width) / 2;
    auto start = valueAt(edge + 0.5 * perBit);
    if (!start) break;
    if (*start >= 0) {  // too short for a start bit
      ++j;
      continue;
    }
    if ((edge - lastStop) / perBit - 0.5 >= 10) bytes.clear();
    uint8_t byte = 0;
    bool whole = true;
    for (int bit = 0; bit < 8 && whole; ++bit) {
      auto v = valueAt(edge + (bit + 1.5) * perBit);
      if (!v)
        whole = false;
      else if (*v >= 0)
        byte |= uint8_t(1u << bit);
    }
    // A byte cut off by the end of the burst is dropped; a bad stop bit is left to
    // the frame check.
    if (!whole || !valueAt(edge + 9.5 * perBit)) break;
    bytes.push_back(byte);
    lastStop = edge + 9.5 * perBit;
    j = size_t(std::max(0L, std::lround(lastStop - double(width) / 2))) + 1;
  }
  return bytes;
}

std::vector<int16_t> squareWave(std::span<const uint8_t> junk, std::span<const uint8_t> bytes, int sampleRate,
                                const LinkTones& tones, const SquareWaveShape& shape) {
  std::vector<uint8_t> bits;
  auto addByte = [&](uint8_t b) {
    bits.push_back(0);
    for (int i = 0; i < 8; ++i) bits.push_back((b >> i) & 1);
    bits.push_back(1);
  };
  for (uint8_t b : junk) addByte(b);
  bits.insert(bits.end(), size_t(std::max(0, shape.preambleOnes)), 1);
  for (uint8_t b : bytes) addByte(b);
  bits.insert(bits.end(), size_t(std::max(0, shape.trailingOnes)), 1);

  const auto level = int16_t(std::clamp(shape.level, 0, 32767));
  std::vector<int16_t> out(size_t(std::llround(kit::toSeconds(shape.leadingSilence) * sampleRate)), 0);
  out.reserve(out.size() + bits.size() * size_t(sampleRate / tones.bitRate + 1));
  // Phase in whole samples of a cycle: a tone of f Hz moves it f / rate cycles a
  // sample, kept exact as a count modulo the rate. The first half of each cycle is high.
  int64_t phase = 0;
  const int64_t rate = sampleRate;
  for (size_t k = 0; k < bits.size(); ++k) {
    int64_t samples = int64_t(k + 1) * rate / tones.bitRate - int64_t(k) * rate / tones.bitRate;
    int64_t step = bits[k] ? tones.oneHz : tones.zeroHz;
    for (int64_t s = 0; s < samples; ++s) {
      phase = (phase + step) % rate;
      out.push_back(phase > 0 && 2 * phase <= rate ? level : int16_t(-level));
    }
  }
  return out;
}

}  // namespace sim
