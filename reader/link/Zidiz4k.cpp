#include "reader/link/Zidiz4k.h"

#include <algorithm>
#include <cstdlib>

namespace reader {

void zidiz_4k::getsamples() {
  if (!input_.advance()) return;
  for (std::int16_t sample : input_.samples()) {
    if (receiver_.take(sample)) {
      endBurst();
    } else if (receiver_.inBurst()) {
      DecodeFlag_ = DECODING;
    }
  }
}

int zidiz_4k::GetFskData() {
  if (DecodeListpos_ == DecodeList_len_) {
    if (!receiver_.inBurst()) DecodeFlag_ = WAIT;
    return -1;
  }
  std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
  int state = DecodeList_[DecodeListpos_ + 2];
  std::span<const std::uint8_t> bytes(DecodeList_.data() + DecodeListpos_ + 3, n - 1);
  std::copy(bytes.begin(), bytes.end(), f2f_res_.begin());
  f2f_res_len_ = bytes.size();
  f2f_res_state_ = state;
  DecodeListpos_ += 2 + n;
  if (DecodeListpos_ == DecodeList_len_) DecodeListpos_ = DecodeList_len_ = 0;
  return state;
}

void zidiz_4k::endBurst() {
  DecodeFlag_ = WAIT;
  std::span<const std::uint8_t> bytes = receiver_.burstBytes();
  if (receiver_.burstOverflowed()) {
    queueRecord(DECODEERR, {});
    return;
  }
  // A burst of fewer than 10 bytes, or not beginning with 'm', is no reply.
  if (bytes.size() < 10 || bytes[0] != kReplyMark) return;
  // The whole burst goes up, bytes after the frame included.
  bool sound = !receiver_.burstDoubtful() && CheckMAC(bytes) && bytes.size() <= kResultCapacity;
  queueRecord(sound ? DECODEOK : DECODEERR, sound ? bytes : std::span<const std::uint8_t>{});
}

void zidiz_4k::queueRecord(int state, std::span<const std::uint8_t> bytes) {
  const std::size_t size = 3 + bytes.size();
  // Make room by dropping the oldest records, whole.
  while (DecodeList_len_ - DecodeListpos_ + size > kQueueCapacity && DecodeListpos_ < DecodeList_len_) {
    std::size_t n = static_cast<std::size_t>(DecodeList_[DecodeListpos_]) << 8 | DecodeList_[DecodeListpos_ + 1];
    DecodeListpos_ += 2 + n;
  }
  std::copy(DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeListpos_),
            DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeList_len_), DecodeList_.begin());
  DecodeList_len_ -= DecodeListpos_;
  DecodeListpos_ = 0;
  const std::size_t n = bytes.size() + 1;
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(n >> 8);
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(n & 0xFF);
  DecodeList_[DecodeList_len_++] = static_cast<std::uint8_t>(state);
  std::copy(bytes.begin(), bytes.end(), DecodeList_.begin() + static_cast<std::ptrdiff_t>(DecodeList_len_));
  DecodeList_len_ += bytes.size();
}

}  // namespace reader
