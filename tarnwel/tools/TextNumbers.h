#pragma once
// Numbers read out of text the way stored settings and replies are read.
#include <cstdint>
#include <string_view>

namespace tarnwel {

// The text's leading decimal integer: leading blanks skipped, an optional sign, then
// digits up to the first other character ("12.5" gives 12); no digits give 0; values
// beyond the 64-bit range stop at its ends.
inline int64_t leadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int digit = text[i] - '0';
    if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

}  // namespace tarnwel
