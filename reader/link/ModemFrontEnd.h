#pragma once
// The transmit side the three audio modems share: it turns a command's payload text
// into its frame and the frame into the modem's signal; each transmitter derives from
// it with its frame kind, its largest frame and its signal's shape.
#include "reader/link/CommandFrame.h"
#include "reader/link/ModemSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace reader::modem {

// The transmit side: the frame of the last command and its signal. Phase and
// fractional sample carry on from command to command.
class CommandTransmitter {
public:
  // Builds the frame of the payload text and its signal. Returns the sample count, or
  // kLinkTooLong when the frame is longer than the modem's largest; then nothing is
  // built and nothing is to be played.
  int GetCmdData(std::string_view payloadHex);
  // Builds only the frame: its length (also cmdlen1()) or kLinkTooLong.
  int MakeCmd(std::string_view payloadHex);
  // Writes the signal of any frame bytes: the sample count or kLinkTooLong.
  int GetPlayData(std::span<const std::uint8_t> frame) { return signal_.write(frame, maxFrame_); }

  std::span<const std::uint8_t> cmd() const { return std::span<const std::uint8_t>(cmd_.data(), cmdlen1_); }
  int cmdlen1() const { return static_cast<int>(cmdlen1_); }
  std::span<const std::int16_t> playbuffer() const { return signal_.samples(); }

  // Receives the transmitter's line for every frame built by GetCmdData (its name and
  // the frame as hexadecimal text), on a link that has one; silent when empty.
  std::function<void(std::string_view)> trace;

protected:
  CommandTransmitter(CommandFrameKind kind, std::size_t maxFrame, BitSignalShape shape,
                     const char* traceName = nullptr)
      : kind_(kind), maxFrame_(maxFrame), traceName_(traceName), signal_(shape) {}
  ~CommandTransmitter() = default;

private:
  CommandFrameKind kind_;
  std::size_t maxFrame_;
  const char* traceName_;
  std::array<std::uint8_t, kFrameBufferSize> cmd_{};
  std::size_t cmdlen1_ = 0;
  BitSignalWriter signal_;
};

}  // namespace reader::modem
