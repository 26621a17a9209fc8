#pragma once
// A bounded cursor over the bytes of a reader reply. Every read checks what is left;
// the first read that asks for more than the bytes hold marks the cursor failed, and
// from then on every read yields zero or an empty span. A parser reads its fields,
// then checks ok() once: a short or lying reply is a rejected frame, never an overrun.
#include <cstddef>
#include <cstdint>
#include <span>

namespace reader {

using Bytes = std::span<const std::uint8_t>;

class ByteCursor final {
public:
  explicit ByteCursor(Bytes bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

  std::uint8_t u8() {
    if (!need(1)) return 0;
    return bytes_[pos_++];
  }
  std::uint16_t u16be() {
    if (!need(2)) return 0;
    std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  Bytes take(std::size_t n) {
    if (!need(n)) return {};
    Bytes part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  // One length byte, then that many bytes.
  Bytes lv() {
    std::size_t n = u8();
    return take(n);
  }
  void skip(std::size_t n) {
    if (need(n)) pos_ += n;
  }
  // The bytes up to the first byte equal to stop (not included), or to the end.
  Bytes takeUntil(std::uint8_t stop) {
    if (!ok_) return {};
    std::size_t start = pos_;
    while (pos_ < bytes_.size() && bytes_[pos_] != stop) ++pos_;
    return bytes_.subspan(start, pos_ - start);
  }
  // Passes a run of bytes equal to value.
  void skipWhile(std::uint8_t value) {
    if (!ok_) return;
    while (pos_ < bytes_.size() && bytes_[pos_] == value) ++pos_;
  }
  // Marks the bytes as not what the reader said they are.
  void fail() { ok_ = false; }

private:
  bool need(std::size_t n) {
    if (ok_ && n <= bytes_.size() - pos_) return true;
    ok_ = false;
    return false;
  }

  Bytes bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace reader
