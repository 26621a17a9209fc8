#include "reader/link/Modem1000.h"

#include <algorithm>

namespace reader {

int Modem1000::getsamples() {
  // Without a new buffer there is nothing new to report (a result is reported once).
  if (!input_.advance()) return WAIT;
  std::span<const std::int16_t> samples = input_.samples();
  if (DecodeFlag_ == DECODEOK || DecodeFlag_ == DECODEERR) {
    // The last call returned at its result and left the rest of its buffer unread; the
    // first sample of this one is passed over too.
    DecodeFlag_ = WAIT;
    receiver_.restart();
    if (!samples.empty()) samples = samples.subspan(1);
  }
  for (std::int16_t sample : samples) {
    if (receiver_.take(sample)) {
      if (int result = endBurst(); result == DECODEOK || result == DECODEERR) return result;
    } else if (receiver_.inBurst()) {
      DecodeFlag_ = DECODING;
    }
  }
  return DecodeFlag_;
}

int Modem1000::endBurst() {
  std::span<const std::uint8_t> bytes = receiver_.burstBytes();
  if (receiver_.burstOverflowed()) return DecodeFlag_ = DECODEERR;
  // Fewer than 4 bytes are a click or noise, not a reply.
  if (bytes.size() < 4) return DecodeFlag_ = WAIT;
  if (receiver_.burstDoubtful()) return DecodeFlag_ = DECODEERR;
  std::span<const std::uint8_t> frame = FindReplyFrame(bytes);
  if (frame.empty() || frame.size() > kResultCapacity) return DecodeFlag_ = DECODEERR;
  std::copy(frame.begin(), frame.end(), f2f_res_.begin());
  f2f_res_len_ = frame.size();
  return DecodeFlag_ = DECODEOK;
}

}  // namespace reader
