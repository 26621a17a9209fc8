#pragma once
// The front end the three audio modems share. The transmit side turns a command's
// payload text into its frame and the frame into the modem's signal; each transmitter
// derives from it with its frame kind, its largest frame and its signal's shape. The
// receive side takes one recorded buffer at a time and lays it behind the last 80
// samples of the buffer before, where the receiver's detector reads it.
#include "reader/link/CommandFrame.h"
#include "reader/link/ModemSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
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

// The receive side's input: the buffer taken last and the window the detector reads,
// the previous buffer's last kHistory samples followed by the new buffer.
template <std::size_t InputCapacity>
class SampleWindow final {
public:
  static constexpr std::size_t kCapacity = kHistory + InputCapacity;

  // Takes one recorded buffer: 1, or 0 when it holds more than InputCapacity samples
  // (then it is ignored and the next advance has nothing new).
  int take(std::span<const std::int16_t> samples) {
    if (samples.size() > InputCapacity) return 0;
    std::copy(samples.begin(), samples.end(), input_.begin());
    inputCount_ = samples.size();
    ready_ = true;
    return 1;
  }

  // Once for every buffer taken: moves the window on by the previous buffer and lays
  // the new one behind its history. Returns how far the window moved (the previous
  // buffer's length); nothing when no buffer has been taken since the last call.
  std::optional<std::size_t> advance() {
    if (!ready_) return std::nullopt;
    ready_ = false;
    std::size_t previous = previousCount_;
    previousCount_ = inputCount_;
    shiftHistory(window_, previous);
    std::copy_n(input_.begin(), inputCount_, window_.begin() + kHistory);
    return previous;
  }

  std::span<const std::int16_t> samples() const { return window_; }
  std::int16_t operator[](std::size_t i) const { return window_[i]; }
  // One past the new buffer's last sample in the window.
  int end() const { return kHistory + static_cast<int>(inputCount_); }

private:
  std::array<std::int16_t, InputCapacity> input_{};
  std::size_t inputCount_ = 0;
  std::size_t previousCount_ = 0;
  bool ready_ = false;
  std::array<std::int16_t, kCapacity> window_{};
};

}  // namespace reader::modem
