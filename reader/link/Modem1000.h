#pragma once
// The 1000 bit/s square-wave modem of the reader link. Its transmitter plays a square
// wave at 16000 Hz, 1000 Hz for a 1 bit and 2000 Hz for a 0 bit. Its receiver takes
// the reader's replies recorded at 8000 Hz: the shared tone receiver finds each burst
// against the noise floor it measures, decides its bits with one correlator per tone
// and frames its bytes; at the end of the burst the bytes give a checked reply frame.
//
// Receiving, for every recorded buffer: inputsample, then getsamples; when it returns
// DECODEOK the frame is in f2f_res(). A burst's result ends that call (the rest of
// the buffer is not looked at) and the next call skips one sample.
#include "reader/link/ModemFrontEnd.h"
#include "reader/link/ToneReceiver.h"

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
  int endBurst();

  modem::SampleWindow<kInputCapacity> input_;
  modem::ToneReceiver receiver_{
      {.sampleRate = kInputSampleFrequency, .bitRate = Commrate, .mark = Frequency1, .space = Frequency0}};
  int DecodeFlag_ = WAIT;
  std::array<std::uint8_t, kResultCapacity> f2f_res_{};
  std::size_t f2f_res_len_ = 0;
};

}  // namespace reader
