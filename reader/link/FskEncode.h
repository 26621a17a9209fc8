#pragma once
// Transmitter of the 1200-baud FSK link: a command frame with its MAC becomes a sine
// signal at 16000 Hz, 1200 Hz for a 1 bit and 2200 Hz for a 0 bit. Construct one per
// link, then GetCmdData for each command; the frame and the samples stay valid until
// the next command. Phase and fractional sample carry on from command to command.
#include "reader/link/CommandFrame.h"
#include "reader/link/ModemSupport.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace reader {

class fskencode final {
public:
  static constexpr int SampleFrequency = 16000;
  // The longest frame whose signal fits the 64000-sample play buffer.
  static constexpr std::size_t kMaxFrame = 439;

  // Builds the FSK frame of the payload text and its signal. Returns the sample count
  // (also pbpos()), or kLinkTooLong when the frame is longer than kMaxFrame; then
  // nothing is built and nothing is to be played.
  int GetCmdData(std::string_view payloadHex);
  // Builds only the frame: returns its length (also cmdlen1()) or kLinkTooLong.
  int MakeCmd(std::string_view payloadHex);
  // Writes the signal of any frame bytes: returns the sample count or kLinkTooLong.
  int GetPlayData(std::span<const std::uint8_t> frame);

  std::span<const std::uint8_t> cmd() const { return std::span<const std::uint8_t>(cmd_.data(), cmdlen1_); }
  int cmdlen1() const { return static_cast<int>(cmdlen1_); }
  std::span<const std::int16_t> playbuffer() const { return signal_.samples(); }
  int pbpos() const { return static_cast<int>(signal_.samples().size()); }

private:
  std::array<std::uint8_t, kFrameBufferSize> cmd_{};
  std::size_t cmdlen1_ = 0;
  modem::BitSignalWriter signal_{{.sampleFrequency = SampleFrequency,
                                  .bitRate = 1200,
                                  .frequency1 = 1200,
                                  .frequency0 = 2200,
                                  .twoPi = 6.28318,
                                  .difference = 0.0,
                                  .square = false,
                                  .leadingSilence = 0,
                                  .preamblePairs = 160,
                                  .preambleOnes = 80}};
};

}  // namespace reader
