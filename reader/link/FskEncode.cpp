/*
 * Turns a hexadecimal payload into a signal to play: MakeCmd frames it in cmd_, then GetPlayData
 * writes the frame into signal_.
 */
#include "reader/link/FskEncode.h"

namespace reader {

int fskencode::GetCmdData(std::string_view payloadHex) {
  int length = MakeCmd(payloadHex);
  if (length < 0) {
    signal_.clear();  // leave no stale signal to be played
    return length;
  }
  return GetPlayData(cmd());
}

int fskencode::MakeCmd(std::string_view payloadHex) {
  int length = BuildCommandFrame(CommandFrameKind::Fsk, payloadHex, std::span(cmd_).first(kMaxFrame));
  // A failed build stores 0, since a negative status cast to std::size_t would become a huge
  // length.
  cmdlen1_ = length < 0 ? 0 : static_cast<std::size_t>(length);
  return length;
}

int fskencode::GetPlayData(std::span<const std::uint8_t> frame) { return signal_.write(frame, kMaxFrame); }

}  // namespace reader
