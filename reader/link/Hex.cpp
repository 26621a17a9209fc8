#include "reader/link/Hex.h"

#include "reader/link/LinkStatus.h"

namespace reader {
namespace {

// The value of a hexadecimal digit, or -1.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int HexToBin(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t count = text.size() / 2;
  if (count > out.size()) return kLinkTooLong;
  int high = 0;
  int low = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (int v = digitValue(text[2 * i]); v >= 0) high = v;
    if (int v = digitValue(text[2 * i + 1]); v >= 0) low = v;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return static_cast<int>(count);
}

std::string BinToHex(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t count) {
  if (start > bytes.size() || count > bytes.size() - start) return {};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * count);
  for (std::uint8_t b : bytes.subspan(start, count)) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

}  // namespace reader
