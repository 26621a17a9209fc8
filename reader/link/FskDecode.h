#pragma once
// Receiver of the 1200-baud FSK link at 8000 Hz. A delay-and-multiply discriminator
// with a low-pass filter turns the tones into a level (negative for 1200 Hz, positive
// for 2200 Hz); a level detector finds a burst, calibrates the slicing level on its
// preamble, slices one decision per sample, and at the end of the burst the decisions
// become bits, bytes and a checked reply frame.
//
// For every recorded buffer: inputsample, then getsamples; when that returns
// kFrameReady, GetFskData hands up the frame. A checked frame holds back further
// samples until it is taken.
#include "reader/link/ModemFrontEnd.h"

#include <array>
#include <cstdint>
#include <span>

namespace reader {

class fskdecode final {
public:
  static constexpr int SampleFrequency = 8000;
  static constexpr int SampleDelay = 4;
  static constexpr double ThredShould = 200000.0;
  static constexpr std::size_t kInputCapacity = 2048;

  // Values of DecodeFlag().
  static constexpr int kWait = 0;
  static constexpr int kCollecting = 1;    // a burst is being collected
  static constexpr int kFrameReady = 2;    // a checked frame waits for GetFskData
  static constexpr int kFrameFailed = 3;   // the last burst was not a sound frame

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples) { return input_.take(samples); }
  // Processes the buffer taken last (once) and returns DecodeFlag().
  int getsamples();
  // The checked reply frame from its 'm', when one is ready; empty otherwise. Either
  // way the decode flag goes back to kWait.
  std::span<const std::uint8_t> GetFskData();
  // The length of the last checked frame (its length field plus 4).
  int GetFskDataLen() const { return static_cast<int>(frameLength_); }
  int DecodeFlag() const { return DecodeFlag_; }

private:
  static constexpr std::size_t kWindow = modem::SampleWindow<kInputCapacity>::kCapacity;

  int decode(int n);
  void calibrate(int n);
  double meanLevel(int n, int k) const;
  void decodebyte();
  void endBurst();

  modem::SampleWindow<kInputCapacity> input_;
  std::array<std::int32_t, kWindow> MMult_{};
  std::array<std::int32_t, kWindow> filter_{};

  int STATUS_ = 0;  // 0 idle, 1 and 3 level confirmation, 4 calibration, 2 data
  int flag_ = 0;    // 1 while collecting decisions, 2 when the burst has ended
  int DecodeFlag_ = kWait;
  int startPoint_ = 0;
  int average_ = 0;
  // The calibration's class counters; they are never cleared, so once a burst has
  // been calibrated every later calibration completes at its first attempt.
  std::int64_t tl_ = 0;
  std::int64_t tk_ = 0;

  modem::BoundedList<std::uint8_t, 35002> Decodebit_;
  modem::BoundedList<std::uint8_t, 5000> outbyte_;
  modem::BoundedList<std::uint8_t, 500> fskData_;
  std::size_t frameStart_ = 0;
  std::size_t frameLength_ = 0;
};

}  // namespace reader
