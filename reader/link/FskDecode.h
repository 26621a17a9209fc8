#pragma once
// Receiver of the 1200-baud FSK link at 8000 Hz (1200 Hz for a 1 bit, 2200 Hz for a 0
// bit). The shared tone receiver finds each burst against the noise floor it measures,
// decides its bits with one correlator per tone and frames its bytes; at the end of
// the burst the bytes give a checked reply frame.
//
// For every recorded buffer: inputsample, then getsamples; when that returns
// kFrameReady, GetFskData hands up the frame. A checked frame holds back further
// samples until it is taken.
#include "reader/link/ModemFrontEnd.h"
#include "reader/link/ToneReceiver.h"

#include <array>
#include <cstdint>
#include <span>

namespace reader {

class fskdecode final {
public:
  static constexpr int SampleFrequency = 8000;
  static constexpr std::size_t kInputCapacity = 2048;
  // The longest reply frame handed up; a longer one is reported as failed.
  static constexpr std::size_t kMaxReply = 462;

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
  int GetFskDataLen() const { return static_cast<int>(frame_.size()); }
  int DecodeFlag() const { return DecodeFlag_; }

private:
  void endBurst();

  modem::SampleWindow<kInputCapacity> input_;
  modem::ToneReceiver receiver_{{.sampleRate = SampleFrequency, .bitRate = 1200, .mark = 1200, .space = 2200}};
  // Samples were left unprocessed behind a ready frame: the next buffer does not follow.
  bool skipped_ = false;
  int DecodeFlag_ = kWait;
  std::array<std::uint8_t, kMaxReply> fskData_{};
  std::span<const std::uint8_t> frame_;
};

}  // namespace reader
