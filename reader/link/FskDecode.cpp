#include "reader/link/FskDecode.h"

#include "reader/link/CommandFrame.h"

#include <algorithm>

namespace reader {

int fskdecode::getsamples() {
  if (!input_.advance()) return DecodeFlag_;
  if (skipped_) {
    receiver_.restart();
    skipped_ = false;
  }
  for (std::int16_t sample : input_.samples()) {
    if (DecodeFlag_ == kFrameReady) {
      skipped_ = true;
      break;
    }
    if (receiver_.take(sample)) {
      endBurst();
    } else if (receiver_.inBurst()) {
      DecodeFlag_ = kCollecting;
    }
  }
  return DecodeFlag_;
}

std::span<const std::uint8_t> fskdecode::GetFskData() {
  bool ready = DecodeFlag_ == kFrameReady;
  DecodeFlag_ = kWait;
  if (!ready) return {};
  return frame_;
}

void fskdecode::endBurst() {
  std::span<const std::uint8_t> bytes = receiver_.burstBytes();
  // Fewer bytes than the shortest reply frame are a click or noise: nothing is reported.
  if (!receiver_.burstOverflowed() && bytes.size() < 4) return;
  std::span<const std::uint8_t> frame =
      receiver_.burstOverflowed() || receiver_.burstDoubtful() ? bytes.first(0) : FindReplyFrame(bytes);
  if (frame.empty() || frame.size() > kMaxReply) {
    DecodeFlag_ = kFrameFailed;
    return;
  }
  std::copy(frame.begin(), frame.end(), fskData_.begin());
  frame_ = std::span<const std::uint8_t>(fskData_.data(), frame.size());
  DecodeFlag_ = kFrameReady;
}

}  // namespace reader
