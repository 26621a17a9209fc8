/*
 * Converts between hexadecimal text and bytes, checking sizes before any byte is touched.
 */
#include "reader/link/Hex.h"

#include "kit/core/Encoding.h"
#include "reader/link/LinkStatus.h"

namespace reader {

int HexToBin(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t count = text.size() / 2;
  if (count > out.size()) return kLinkTooLong;
  // Both halves outlive a pass, so "5AG3" gives 0x5A, then 0x53.
  int high = 0;
  int low = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (int v = kit::hexDigitValue(text[2 * i]); v >= 0) high = v;
    if (int v = kit::hexDigitValue(text[2 * i + 1]); v >= 0) low = v;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return static_cast<int>(count);
}

std::string BinToHex(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t count) {
  // Checking start first keeps the unsigned subtraction from wrapping.
  if (start > bytes.size() || count > bytes.size() - start) return {};
  return kit::hexLower(bytes.subspan(start, count));
}

}  // namespace reader
