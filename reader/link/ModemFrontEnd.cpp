/*
 * Chains payload text to frame to samples; a negative length from the first step stops the chain.
 */
#include "reader/link/ModemFrontEnd.h"

#include "reader/link/Hex.h"

#include <string>

namespace reader::modem {

int CommandTransmitter::GetCmdData(std::string_view payloadHex) {
  int length = MakeCmd(payloadHex);
  if (length < 0) {
    signal_.clear();  // leave no stale signal to be played
    return length;
  }
  if (traceName_ != nullptr && trace) trace(std::string(traceName_) + ":" + BinToHex(cmd(), 0, cmd().size()));
  return GetPlayData(cmd());
}

int CommandTransmitter::MakeCmd(std::string_view payloadHex) {
  // The shortened span holds the builder to this modem's largest frame.
  int length = BuildCommandFrame(kind_, payloadHex, std::span(cmd_).first(maxFrame_));
  // After a failure cmd() is empty.
  cmdlen1_ = length < 0 ? 0 : static_cast<std::size_t>(length);
  return length;
}

}  // namespace reader::modem
