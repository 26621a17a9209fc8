#pragma once
// Transmitter of the 1200-baud FSK link: a command frame with its MAC becomes a sine
// signal at 16000 Hz, 1200 Hz for a 1 bit and 2200 Hz for a 0 bit. Construct one per
// link, then GetCmdData for each command; the frame and the samples stay valid until
// the next command. Phase and fractional sample carry on from command to command.
#include "reader/link/ModemFrontEnd.h"

#include <cstdint>

namespace reader {

class fskencode final : public modem::CommandTransmitter {
public:
  static constexpr int SampleFrequency = 16000;
  // The longest frame whose signal fits the 64000-sample play buffer.
  static constexpr std::size_t kMaxFrame = 439;

  fskencode()
      : CommandTransmitter(CommandFrameKind::Fsk, kMaxFrame,
                           {.sampleFrequency = SampleFrequency,
                            .bitRate = 1200,
                            .frequency1 = 1200,
                            .frequency0 = 2200,
                            .twoPi = 6.28318,
                            .difference = 0.0,
                            .square = false,
                            .leadingSilence = 0,
                            .preamblePairs = 160,
                            .preambleOnes = 80},
                           "Fskencode Get Cmd Data") {}

  // The sample count of the last signal (GetCmdData and GetPlayData return it too).
  int pbpos() const { return static_cast<int>(playbuffer().size()); }
};

}  // namespace reader
