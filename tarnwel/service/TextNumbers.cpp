/*
 * Turns decimal text into scaled 64-bit integers and back, digit by digit. readDecimal does the
 * scanning; readDecimalWithExponent rewrites its text without the exponent and hands it back to
 * readDecimal, and the two parsers add the demand that nothing but blanks follows the number. A
 * reading reports failure through consumed and overflow, so callers check both before using value.
 * Only twoDecimalsOfNumberText goes through floating point. The functions share no state.
 */
#include "tarnwel/service/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarnwel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// value * 10 + digit within the 64-bit range (magnitudes only).
bool pushDigit(uint64_t& value, int digit) {
  // Tested before multiplying, so nothing wraps: after 922337203685477580 a 7 still fits, giving
  // INT64_MAX, and an 8 is refused with value left as it was. The magnitude of INT64_MIN is
  // therefore out of range too.
  if (value > (static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(digit)) / 10) return false;
  value = value * 10 + static_cast<uint64_t>(digit);
  return true;
}

}  // namespace

// Builds one unsigned magnitude from the digits on both sides of the point and applies the sign
// last. Once a digit does not fit, the scan still goes on, so consumed covers the whole number
// even on overflow.
DecimalReading readDecimal(std::string_view text, int decimals, ExtraDigits extra) {
  DecimalReading reading;
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  bool digits = false;
  bool overflow = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    digits = true;
    overflow = overflow || !pushDigit(magnitude, text[i] - '0');
  }
  int kept = 0;
  bool roundUp = false;
  bool refused = false;
  if (i < text.size() && text[i] == '.') {
    size_t point = i++;
    size_t fractionStart = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      int digit = text[i] - '0';
      if (kept < decimals) {
        overflow = overflow || !pushDigit(magnitude, digit);
        ++kept;
      } else if (i == fractionStart + static_cast<size_t>(decimals)) {
        // The first digit beyond the kept ones decides the rounding.
        roundUp = digit >= 5;
        refused = refused || digit != 0;
      } else {
        refused = refused || digit != 0;
      }
    }
    digits = digits || i > fractionStart;
    // A lone "." after digits is read as part of the number; before none it is not one.
    if (!digits) i = point;
  }
  if (!digits) return reading;
  if (extra == ExtraDigits::Refuse && refused) return reading;
  // Missing decimals are filled with zeros to reach the scale: "12.3" at two decimals goes from
  // 123 to 1230.
  for (; kept < decimals; ++kept) overflow = overflow || !pushDigit(magnitude, 0);
  // Rounding acts on the magnitude, hence away from zero for both signs: "-1.005" at two decimals
  // is 100, then 101, and gives -101.
  if (extra == ExtraDigits::RoundHalfAway && roundUp) {
    if (magnitude == static_cast<uint64_t>(INT64_MAX)) overflow = true;
    else ++magnitude;
  }
  reading.consumed = i;
  reading.overflow = overflow;
  if (overflow) return reading;
  reading.value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return reading;
}

// The first pass truncates, so extra digits cannot make it fail before the exponent has moved the
// point; it only finds where the mantissa ends. The caller's rule for extra digits applies to the
// rewritten text: "1.234e1" at two decimals is read as "12.34", which Refuse accepts.
DecimalReading readDecimalWithExponent(std::string_view text, int decimals, ExtraDigits extra) {
  const DecimalReading plain = readDecimal(text, decimals, ExtraDigits::Truncate);
  size_t i = plain.consumed;
  if (i == 0 || i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return readDecimal(text, decimals, extra);
  size_t j = i + 1;
  bool negativeExponent = false;
  if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
  if (j >= text.size() || !isDigit(text[j])) return readDecimal(text, decimals, extra);
  int64_t exponent = 0;
  // The cap keeps a long run of exponent digits from overflowing.
  for (; j < text.size() && isDigit(text[j]); ++j) exponent = std::min<int64_t>(exponent * 10 + (text[j] - '0'), 100000);
  if (negativeExponent) exponent = -exponent;

  // The mantissa's sign, digits and where its point stood.
  size_t k = 0;
  while (k < i && isBlank(text[k])) ++k;
  std::string sign;
  if (k < i && (text[k] == '+' || text[k] == '-')) sign = text[k++];
  std::string digits;
  int64_t point = -1;
  for (; k < i; ++k) {
    if (text[k] == '.') point = static_cast<int64_t>(digits.size());
    else digits += text[k];
  }
  if (point < 0) point = static_cast<int64_t>(digits.size());
  // Leading zeros say nothing, and keep the moved point inside a sane length.
  size_t zeros = 0;
  while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
  // One digit stays even when all are zeros. "0.05e2" has digits "005" and point 1; without two
  // zeros that is "5" and -1, and the exponent brings the point to 1, so "5" is read.
  digits.erase(0, zeros);
  point -= static_cast<int64_t>(zeros);
  point += exponent;

  DecimalReading reading;
  const int64_t length = static_cast<int64_t>(digits.size());
  if (point > length + 40) {
    // Far beyond the 64-bit range whatever the digits (none but zeros aside).
    if (digits.find_first_not_of('0') == std::string::npos) reading.value = 0;
    else reading.overflow = true;
    reading.consumed = j;
    return reading;
  }
  std::string moved;
  if (point <= 0) {
    // The cap on zeros bounds the string; with fewer than 60 decimals kept, the digits after them
    // lie beyond the kept places either way.
    moved = "0." + std::string(static_cast<size_t>(std::min<int64_t>(-point, 60)), '0') + digits;
  } else if (point >= length) {
    moved = digits + std::string(static_cast<size_t>(point - length), '0');
  } else {
    moved = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  reading = readDecimal(sign + moved, decimals, extra);
  // The count so far refers to the rewritten text; callers need the position after the exponent in
  // their own. A refused number keeps 0.
  if (reading.consumed != 0 || reading.overflow) reading.consumed = j;
  return reading;
}

std::string withoutEvery(std::string_view text, std::string_view piece) {
  // An empty piece would match everywhere without moving i, and the loop would not end.
  if (piece.empty()) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, piece.size()) == piece) {
      i += piece.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::optional<int64_t> parseYuanToFen(std::string_view text) {
  DecimalReading reading = readDecimal(text, 2, ExtraDigits::Refuse);
  if (reading.consumed == 0 || reading.overflow) return std::nullopt;
  for (size_t i = reading.consumed; i < text.size(); ++i)
    if (!isBlank(text[i])) return std::nullopt;
  return reading.value;
}

// With no decimals kept, a fraction of zeros still passes: "1050.00" gives 1050, while "10.5" is
// refused.
std::optional<int64_t> parseFen(std::string_view text) {
  DecimalReading reading = readDecimal(text, 0, ExtraDigits::Refuse);
  if (reading.consumed == 0 || reading.overflow) return std::nullopt;
  for (size_t i = reading.consumed; i < text.size(); ++i)
    if (!isBlank(text[i])) return std::nullopt;
  return reading.value;
}

std::optional<int64_t> wholeYuanAsFen(std::string_view text) {
  const int64_t yuan = leadingInteger(text);
  // Checked before multiplying; text beyond the 64-bit range, which leadingInteger stops at
  // INT64_MAX, is caught here as well.
  if (yuan <= 0 || yuan > INT64_MAX / 100) return std::nullopt;
  return yuan * 100;
}

std::string twoDecimalsOfNumberText(std::string_view text, double divisor) {
  const std::string plain(text);
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  const char* start = plain.c_str();
  while (isBlank(*start)) ++start;
  const double value = std::strtod(start, nullptr) / divisor;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::isfinite(value) ? value : 0.0);
  return buffer;
}

std::string formatFenAsYuan(int64_t fen, bool grouping) {
  // Negating as unsigned gives INT64_MIN its magnitude too, where a signed negation would
  // overflow.
  uint64_t magnitude = fen < 0 ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  std::string whole = std::to_string(magnitude / 100);
  if (grouping)
    for (size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
  unsigned cents = static_cast<unsigned>(magnitude % 100);
  // The sign comes from fen itself, since the whole part of -50 is 0 and would lose it.
  std::string out = fen < 0 ? "-" : "";
  out += whole;
  out += '.';
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
  return out;
}

std::string formatScaled(int64_t value, int decimals) {
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    // Padding leaves at least one digit before the point: 5 at three decimals becomes "0005", then
    // "0.005".
    size_t width = static_cast<size_t>(decimals) + 1;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
  }
  return (value < 0 ? "-" : "") + digits;
}

}  // namespace tarnwel
