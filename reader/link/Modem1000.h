#pragma once
// The 1000 bit/s square-wave modem of the reader link. Its transmitter plays a square
// wave at 16000 Hz, 1000 Hz for a 1 bit and 2000 Hz for a 0 bit. Its receiver takes
// the reader's replies recorded at 8000 Hz: a level detector finds a burst and sets its
// threshold from the burst's steepest step, the distances between zero crossings
// (half-periods of 4 samples for a 1 bit, 2 for a 0 bit) become bits, bytes and a
// checked reply frame.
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
  static constexpr double ThredShouldint = 1000.0;
  static constexpr std::size_t kResultCapacity = 500;
  enum Status { IDLE = 0, START = 1, SINGLE = 2, DELAY1 = 3 };
  enum BurstMarker { SINGLENONE = 0, SINGLESTART = 1, SINGLEEND = 2 };
  enum Decoding { WAIT = 0, DECODING = 1, DECODEOK = 2, DECODEERR = 3 };

  // The transmitter sends padded frames (GetCmdData, MakeCmd, GetPlayData).
  Modem1000()
      : CommandTransmitter(CommandFrameKind::Padded, kMaxFrame,
                           modem::squareWaveShape(SampleFrequency, Commrate, Frequency1, Frequency0)) {}
  // The sample count of the last signal (GetCmdData and GetPlayData return it too).
  int playbuffer_pos() const { return static_cast<int>(playbuffer().size()); }

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples) { return input_.take(samples); }
  // Processes the buffer taken last (once) and returns the decode flag; WAIT when no
  // buffer has been taken since the last call.
  int getsamples();
  // The last checked reply frame.
  std::span<const std::uint8_t> f2f_res() const { return std::span<const std::uint8_t>(f2f_res_.data(), f2f_res_len_); }
  int f2f_res_len() const { return static_cast<int>(f2f_res_len_); }
  int DecodeFlag() const { return DecodeFlag_; }

private:
  std::int8_t decode(int n);
  void decodebyte();
  int endBurst();

  modem::SampleWindow<kInputCapacity> input_;

  double ThredShould_ = ThredShouldint;
  int STATUS_ = IDLE;
  int ITflag_ = SINGLENONE;
  int DecodeFlag_ = WAIT;
  int startPoint_ = 0;
  double ZeroPositon_ = 0;
  // Half-periods of the burst; a bit takes at least two, so four per bit bound them.
  modem::BoundedList<std::int8_t, 4 * 16000> Decodebit_;
  modem::BoundedList<std::uint8_t, 16000> outbit_;
  modem::BoundedList<std::uint8_t, 1024> Decodebuffer_;
  std::array<std::uint8_t, kResultCapacity> f2f_res_{};
  std::size_t f2f_res_len_ = 0;
};

}  // namespace reader
