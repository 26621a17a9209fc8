/*
 * Reads the leading decimal number of a text without throwing, and cuts a byte range to the bytes
 * present before encoding it.
 */
#include "reader/HexText.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace reader {

int intValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Leaving at the first value above INT_MAX keeps value itself from overflowing on a long run
    // of digits.
    if (value > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

std::string hexRange(Bytes bytes, std::size_t offset, std::size_t length) {
  // Without this test the subtraction below would wrap for an offset past the end.
  if (offset >= bytes.size()) return {};
  return hexLower(bytes.subspan(offset, std::min(length, bytes.size() - offset)));
}

}  // namespace reader
