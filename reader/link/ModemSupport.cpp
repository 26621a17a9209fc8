/*
 * Generates a frame's signal bit by bit and measures half-periods between zero crossings. Each bit
 * starts from the phase and sample fraction the last one left, so bits must be written in sending
 * order.
 */
#include "reader/link/ModemSupport.h"

#include "reader/link/LinkStatus.h"

#include <cmath>

namespace reader::modem {

int BitSignalWriter::write(std::span<const std::uint8_t> frame, std::size_t maxFrame) {
  count_ = 0;
  if (frame.size() > maxFrame) return kLinkTooLong;
  for (int i = 0; i < shape_.leadingSilence; ++i) SetLow();
  for (int i = 0; i < shape_.preamblePairs; ++i) {
    SetOneBit(0);
    SetOneBit(1);
  }
  for (int i = 0; i < shape_.preambleOnes; ++i) SetOneBit(1);
  for (std::uint8_t byte : frame) {
    SetOneBit(0);
    for (int b = 0; b < 8; ++b) SetOneBit(byte >> b & 1);
    SetOneBit(1);
  }
  for (int i = 0; i < 3; ++i) SetOneBit(1);
  return static_cast<int>(count_);
}

void BitSignalWriter::SetOneBit(int bit) {
  const double rate = shape_.sampleFrequency;
  // At 16000 Hz and 1200 bit/s, a carried 0.5 gives 13.83: 13 samples now, 0.83 carried on.
  double b = difference_ + rate / shape_.bitRate;
  int count = static_cast<int>(b);
  double previous = difference_;
  difference_ = b - count;
  double w = shape_.twoPi * (bit != 0 ? shape_.frequency1 : shape_.frequency0);
  for (int i = 0; i < count; ++i) {
    // The previous bit's tone already advanced the phase by its leftover fraction, so the first
    // step covers only the rest.
    phase_ += i == 0 ? w * (1 - previous) / rate : w / rate;
    int value = static_cast<int>(std::sin(phase_) * 32760);
    if (shape_.square) value = value > 0 ? 32767 : -32767;
    playbufferadd(static_cast<std::int16_t>(value));
  }
  phase_ += w * difference_ / rate;
}

void BitSignalWriter::SetLow() { playbufferadd(0); }

void BitSignalWriter::playbufferadd(std::int16_t sample) {
  // The frame limits keep every signal inside the buffer; this only guards it.
  if (count_ < buffer_.size()) buffer_[count_++] = sample;
}

std::int8_t halfPeriodAt(int previous, int current, std::size_t n, double& zeroPosition) {
  if (std::abs(current - previous) < std::abs(current + previous)) return 0;
  const int step = std::abs(previous - current);
  if (step == 0) return 0;
  // Integer division: the quotient is 0 across a sign change (300, -100 gives 300 / 400) and 1
  // only when a nonzero sample is followed by 0.
  const double position = static_cast<double>(n) + std::abs(previous) / step;
  const auto length = static_cast<int>(position - zeroPosition + 0.5);
  zeroPosition = position;
  return static_cast<std::int8_t>(length);
}

}  // namespace reader::modem
