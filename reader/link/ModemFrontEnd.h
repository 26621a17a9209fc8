#pragma once
// The front end the three audio modems share. The transmit side turns a command's
// payload text into its frame and the frame into the modem's signal; each transmitter
// derives from it with its frame kind, its largest frame and its signal's shape. The
// receive side takes one recorded buffer at a time for the receiver to process once.
#include "reader/link/CommandFrame.h"
#include "reader/link/ModemSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

protected:
  CommandTransmitter(CommandFrameKind kind, std::size_t maxFrame, BitSignalShape shape)
      : kind_(kind), maxFrame_(maxFrame), signal_(shape) {}
  ~CommandTransmitter() = default;

private:
  CommandFrameKind kind_;
  std::size_t maxFrame_;
  std::array<std::uint8_t, kFrameBufferSize> cmd_{};
  std::size_t cmdlen1_ = 0;
  BitSignalWriter signal_;
};

// The receive side's input: the recorded buffer taken last, processed once.
template <std::size_t InputCapacity>
class SampleWindow final {
public:
  // Takes one recorded buffer: 1, or 0 when it holds more than InputCapacity samples
  // (then it is ignored and the next advance has nothing new).
  int take(std::span<const std::int16_t> samples) {
    if (samples.size() > InputCapacity) return 0;
    std::copy(samples.begin(), samples.end(), input_.begin());
    inputCount_ = samples.size();
    ready_ = true;
    return 1;
  }

  // Once for every buffer taken: true when there is a new buffer to process.
  bool advance() {
    bool ready = ready_;
    ready_ = false;
    return ready;
  }

  // The new buffer.
  std::span<const std::int16_t> samples() const { return std::span<const std::int16_t>(input_.data(), inputCount_); }

private:
  std::array<std::int16_t, InputCapacity> input_{};
  std::size_t inputCount_ = 0;
  bool ready_ = false;
};

}  // namespace reader::modem
