#pragma once
// The phone's side of the wire, written for these tests from the description of the
// link (not shared with the reader or the application): command frames, the two
// command transmitters, and a zero-crossing decoder for the reader's square-wave
// replies.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sim::testing {

using Bytes = std::vector<uint8_t>;

inline uint8_t xorAll(const Bytes& b, size_t n) {
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= b[i];
  return x;
}

// 'M', length, payload (then the MAC when given), XOR check.
inline Bytes commandFrame(const Bytes& payload, const Bytes& mac = {}) {
  size_t length = payload.size() + mac.size();
  Bytes f{'M', uint8_t(length >> 8), uint8_t(length)};
  f.insert(f.end(), payload.begin(), payload.end());
  f.insert(f.end(), mac.begin(), mac.end());
  f.push_back(xorAll(f, f.size()));
  return f;
}

// 'm', length, 00 main sub status, data length, data, XOR check.
inline Bytes replyFrame(uint8_t main, uint8_t sub, uint8_t status, const Bytes& data) {
  size_t c = data.size() + 6;
  Bytes f{'m', uint8_t(c >> 8), uint8_t(c), 0, main, sub, status, uint8_t(data.size() >> 8), uint8_t(data.size())};
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(xorAll(f, f.size()));
  return f;
}

inline std::vector<int> frameBits(const Bytes& frame, int pairs, int ones) {
  std::vector<int> bits;
  for (int i = 0; i < pairs; ++i) bits.insert(bits.end(), {0, 1});
  bits.insert(bits.end(), size_t(ones), 1);
  for (uint8_t b : frame) {
    bits.push_back(0);
    for (int i = 0; i < 8; ++i) bits.push_back((b >> i) & 1);
    bits.push_back(1);
  }
  bits.insert(bits.end(), 3, 1);
  return bits;
}

// The 4000 bit/s command transmitter: 32000 Hz, 64 samples of silence, 100 preamble
// 1 bits, a square wave of 4000 Hz (1) and 8000 Hz (0) at +-32767, the fractional
// sample carried from bit to bit starting at 0.01.
inline std::vector<int16_t> fourKCommand(const Bytes& frame) {
  const double rate = 32000, twoPi = 6.2831853;
  std::vector<int16_t> out(64, 0);
  double phase = 0, difference = 0.01;
  for (int bit : frameBits(frame, 0, 100)) {
    double b = difference + rate / 4000;
    int count = int(b);
    double old = difference;
    difference = b - count;
    double w = twoPi * (bit ? 4000 : 8000);
    for (int i = 0; i < count; ++i) {
      phase += i == 0 ? w * (1 - old) / rate : w / rate;
      out.push_back(int(std::sin(phase) * 32760) > 0 ? 32767 : -32767);
    }
    phase += w * difference / rate;
  }
  return out;
}

// The 1200-baud FSK command transmitter: 16000 Hz, 160 (0, 1) pairs and 80 1 bits of
// preamble, a sine of 1200 Hz (1) and 2200 Hz (0) at 32760, phase continuous (and
// carried over from the command before, hence the starting phase and carry).
inline std::vector<int16_t> fskCommand(const Bytes& frame, double phase = 0, double difference = 0) {
  const double rate = 16000, twoPi = 6.28318;
  std::vector<int16_t> out;
  for (int bit : frameBits(frame, 160, 80)) {
    double b = difference + rate / 1200;
    int count = int(b);
    double old = difference;
    difference = b - count;
    double w = twoPi * (bit ? 1200 : 2200);
    for (int i = 0; i < count; ++i) {
      phase += i == 0 ? w * (1 - old) / rate : w / rate;
      out.push_back(int16_t(std::sin(phase) * 32760));
    }
    phase += w * difference / rate;
  }
  return out;
}

// Decodes a square-wave reply at `bitRate` (1 bits at bitRate Hz, 0 bits at twice
// that) recorded at `rate`. Each stretch of sound between silences is one burst;
// half-periods shorter than 3/8 of a bit belong to 0 bits, the others to 1 bits, and
// each run of one kind gives round(run / bit length) bits. Bytes are read as start
// bit, eight data bits and a stop bit; all bytes of the burst are returned.
inline std::vector<Bytes> decodeReplies(const std::vector<int16_t>& x, int rate, int bitRate) {
  const double perBit = double(rate) / bitRate;
  std::vector<Bytes> bursts;
  size_t i = 0;
  while (i < x.size()) {
    while (i < x.size() && std::abs(x[i]) < 1000) ++i;
    if (i >= x.size()) break;
    size_t begin = i, quiet = 0;
    while (i < x.size() && quiet < 20) quiet = std::abs(x[i++]) < 1000 ? quiet + 1 : 0;
    size_t end = i - quiet;
    // Half-periods between sign changes.
    std::vector<int> bits;
    double run = 0;
    int kind = 1;
    size_t last = begin;
    auto emit = [&] {
      for (long n = std::lround(run / perBit); n > 0; --n) bits.push_back(kind);
      run = 0;
    };
    for (size_t k = begin + 1; k <= end; ++k) {
      if (k < end && (x[k] >= 0) == (x[k - 1] >= 0)) continue;
      double half = double(k - last);
      last = k;
      int k2 = half < 3 * perBit / 8 ? 0 : 1;
      if (k2 != kind) {
        emit();
        kind = k2;
      }
      run += half;
    }
    emit();
    Bytes bytes;
    for (size_t b = 0; b < bits.size(); ++b) {
      if (bits[b] == 1) continue;
      if (b + 9 >= bits.size()) break;
      uint8_t v = 0;
      for (int k = 0; k < 8; ++k) v |= uint8_t(bits[b + 1 + k] << k);
      bytes.push_back(v);
      b += 9;
    }
    bursts.push_back(bytes);
  }
  return bursts;
}

}  // namespace sim::testing
