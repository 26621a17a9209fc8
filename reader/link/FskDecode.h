#pragma once
// Receiver of the 1200-baud FSK link at 8000 Hz (1200 Hz for a 1 bit, 2200 Hz for a 0
// bit). A delay-multiply discriminator (each sample times the one four samples
// earlier) and a short low-pass turn the two tones into a negative and a positive
// level. The detector waits for that level to hold above a fixed threshold over two
// windows of 70 samples, calibrates its slicer on the preamble, then decides one bit
// value per sample until the level falls. At the end of the burst the decisions become
// bits by the lengths of their runs, the bits become bytes as on a serial line, and a
// burst of at least 11 bytes is checked for a reply frame at its first 'm'.
//
// For every recorded buffer: inputsample, then getsamples; when that returns
// kFrameReady, GetFskData hands up the frame. A checked frame holds back further
// samples until it is taken.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace reader {

class fskdecode final {
public:
  static constexpr int SampleFrequency = 8000;
  static constexpr int SampleDelay = 4;
  static constexpr double ThredShould = 200000.0;
  static constexpr std::size_t kInputCapacity = 2048;
  static constexpr std::size_t kHistory = 80;
  static constexpr std::size_t kDecisionCapacity = 35002;
  static constexpr std::size_t kBitCapacity = 5000;
  static constexpr std::size_t kByteCapacity = 500;
  // The longest reply frame that fits the bit buffer behind the preamble's bits.
  static constexpr std::size_t kMaxReply = 462;
  // The fewest bytes a burst must give to be checked at all.
  static constexpr std::size_t kMinBurstBytes = 11;

  // Values of DecodeFlag().
  static constexpr int kWait = 0;
  static constexpr int kCollecting = 1;    // a burst is being collected
  static constexpr int kFrameReady = 2;    // a checked frame waits for GetFskData
  static constexpr int kFrameFailed = 3;   // the last burst was not a sound frame

  // Detector states.
  static constexpr int kIdle = 0;
  static constexpr int kLevel = 1;        // first window of level confirmation
  static constexpr int kData = 2;
  static constexpr int kLevelAgain = 3;   // second window
  static constexpr int kCalibrate = 4;

  // Takes one recorded buffer: 1, or 0 when it holds more than kInputCapacity samples
  // (then it is ignored and the next getsamples has nothing to process).
  int inputsample(std::span<const std::int16_t> samples);
  // Processes the buffer taken last (once) and returns DecodeFlag(). Without a new
  // buffer it returns at once instead of waiting for one that will not come.
  int getsamples();
  // The checked reply frame from its 'm', when one is ready; empty otherwise. Either
  // way the decode flag goes back to kWait.
  std::span<const std::uint8_t> GetFskData();
  // The length of the last checked frame (its length field plus 4).
  int GetFskDataLen() const { return static_cast<int>(frameLength_); }
  int DecodeFlag() const { return DecodeFlag_; }
  int STATUS() const { return STATUS_; }
  int average() const { return average_; }

  // The steps of one burst's end, exposed for their own checks: the run-length
  // conversion of decisions into bits (at most decisions / 6 bits, and no more than
  // `bits` holds) and the byte assembly of bits. Each returns its count.
  static std::size_t decodebyte(std::span<const std::uint8_t> decisions, std::span<std::uint8_t> bits);
  static std::size_t getrecdata(std::span<const std::uint8_t> bits, std::span<std::uint8_t> bytes,
                                bool* overflowed = nullptr);

private:
  static constexpr std::size_t kWindow = kHistory + kInputCapacity;

  int decode(std::size_t n);
  double meanAbs(std::size_t n, std::size_t k) const;
  void endBurst();
  bool CheckLength(std::size_t count) const { return count >= kMinBurstBytes; }
  bool CheckDocode(std::span<const std::uint8_t> bytes);

  std::array<std::int16_t, kWindow> sv_{};
  std::array<std::int32_t, kWindow> MMult_{};
  std::array<std::int32_t, kWindow> filter_{};
  std::array<std::int16_t, kInputCapacity> input_{};
  std::size_t inputCount_ = 0;
  std::size_t previousCount_ = 0;
  bool ready_ = false;

  int STATUS_ = kIdle;
  int flag_ = 0;
  int DecodeFlag_ = kWait;
  int average_ = 0;
  std::size_t startPoint_ = 0;
  // The calibration's class counters, never cleared.
  long tl_ = 0;
  long tk_ = 0;

  std::array<std::uint8_t, kDecisionCapacity> Decodebit_{};
  std::size_t decisionCount_ = 0;
  bool decisionsOverflowed_ = false;
  std::array<std::uint8_t, kBitCapacity> outbyte_{};
  std::array<std::uint8_t, kByteCapacity> fskData_{};
  std::size_t fskDataLen_ = 0;
  std::size_t frameStart_ = 0;
  std::size_t frameLength_ = 0;
};

}  // namespace reader
