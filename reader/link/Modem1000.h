#pragma once
// The 1000 bit/s square-wave modem of the reader link. Its transmitter plays a square
// wave at 16000 Hz, 1000 Hz for a 1 bit and 2000 Hz for a 0 bit. Its receiver takes
// the reader's replies recorded at 8000 Hz and measures the time between zero
// crossings: a detector confirms the level over two windows of 10 samples and sets
// its threshold from the signal's steepest step, then measures half-periods until
// the level falls; at the end of the burst the half-periods are classified into runs
// of 0 and 1 bits (2 samples a 0 bit's half-period, 4 a 1 bit's, 3 shared), the bits
// framed into bytes, and the bytes checked for a reply frame at their first 'm'.
//
// Receiving, for every recorded buffer: inputsample, then getsamples; when it returns
// DECODEOK the frame is in f2f_res(). A burst's result ends that call (the rest of
// the buffer is not looked at) and the next call skips one sample.
#include "reader/link/ModemFrontEnd.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace reader {

class Modem1000 final : public modem::CommandTransmitter {
public:
  // Transmitter.
  static constexpr int SampleFrequency = 16000;
  static constexpr int Commrate = 1000;
  static constexpr int Frequency1 = 1000;
  static constexpr int Frequency0 = 2000;
  // The longest frame whose signal fits the 64000-sample play buffer.
  static constexpr std::size_t kMaxFrame = 389;

  // Receiver.
  static constexpr int kInputSampleFrequency = 8000;
  static constexpr std::size_t kInputCapacity = 2048;
  static constexpr std::size_t kResultCapacity = 500;
  static constexpr std::size_t kBitCapacity = 16000;
  static constexpr std::size_t kByteCapacity = 1024;
  // Half-periods of one burst: at most four a bit.
  static constexpr std::size_t kHalfPeriodCapacity = 4 * kBitCapacity;
  static constexpr double ThredShouldint = 1000.0;
  enum Decoding { WAIT = 0, DECODING = 1, DECODEOK = 2, DECODEERR = 3 };
  enum Status { IDLE = 0, START = 1, SINGLE = 2, DELAY1 = 3 };
  enum Burst { SINGLENONE = 0, SINGLESTART = 1, SINGLEEND = 2 };

  // The transmitter sends padded frames (GetCmdData, MakeCmd, GetPlayData).
  Modem1000()
      : CommandTransmitter(CommandFrameKind::Padded, kMaxFrame,
                           modem::squareWaveShape(SampleFrequency, Commrate, Frequency1, Frequency0)) {}
  // The sample count of the last signal (GetCmdData and GetPlayData return it too).
  int playbuffer_pos() const { return static_cast<int>(playbuffer().size()); }

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples) { return x_.take(samples); }
  // Processes the buffer taken last (once) and returns the decode flag; WAIT when no
  // buffer has been taken since the last call (nothing is waited for).
  int getsamples();
  // The last checked reply frame.
  std::span<const std::uint8_t> f2f_res() const { return std::span<const std::uint8_t>(f2f_res_.data(), f2f_res_len_); }
  int f2f_res_len() const { return static_cast<int>(f2f_res_len_); }
  int DecodeFlag() const { return DecodeFlag_; }
  int STATUS() const { return STATUS_; }
  double ThredShould() const { return ThredShould_; }

  // The half-period classification of one burst: its bits, appended to `bits`.
  static void decodebyte(std::span<const std::int8_t> halfPeriods, modem::BoundedList<std::uint8_t, kBitCapacity>& bits);

private:
  int decode(std::size_t n);
  int endBurst();
  void resetBurst();

  modem::SampleHistory<kInputCapacity> x_;
  double ThredShould_ = ThredShouldint;
  int STATUS_ = IDLE;
  int ITflag_ = SINGLENONE;
  int DecodeFlag_ = WAIT;
  std::size_t startPoint_ = 0;
  double ZeroPositon_ = 0;
  modem::BoundedList<std::int8_t, kHalfPeriodCapacity> Decodebit_;
  modem::BoundedList<std::uint8_t, kBitCapacity> outbit_;
  modem::BoundedList<std::uint8_t, kByteCapacity> Decodebuffer_;
  std::array<std::uint8_t, kResultCapacity> f2f_res_{};
  std::size_t f2f_res_len_ = 0;
};

}  // namespace reader
