#pragma once
// Numbers read out of text the way stored settings and replies are read, and money
// read exactly: decimal text becomes integer fen digit by digit, never through binary
// floating point.
#include <cstdint>
#include <optional>
#include <string>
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

// What to do with digits beyond the kept decimals.
enum class ExtraDigits { Truncate, RoundHalfAway, Refuse };

struct DecimalReading {
  int64_t value = 0;    // the number times 10^decimals
  size_t consumed = 0;  // bytes read, leading blanks included; 0 when no number was found
  bool overflow = false;
};

// The leading decimal number of the text ("  -12.345abc"): blanks, an optional sign,
// digits, an optional "." and digits; at least one digit. `decimals` digits after the
// point are kept exactly; the rest are handled as `extra` says (Refuse: a non-zero
// extra digit makes the reading fail, consumed 0). Values beyond the 64-bit range set
// overflow.
DecimalReading readDecimal(std::string_view text, int decimals, ExtraDigits extra);

// As readDecimal, where the number may also carry a decimal exponent ("1e3", "2.5E-1"),
// read the way the platform's number reading takes it: the point is moved, the digits
// stay exact. An "e" without digits after it is not part of the number.
DecimalReading readDecimalWithExponent(std::string_view text, int decimals, ExtraDigits extra);

// The text with every occurrence of the piece taken out (a currency sign or word
// around an amount: "12.50元" without "元" is "12.50"). An empty piece takes nothing.
std::string withoutEvery(std::string_view text, std::string_view piece);

// Yuan text as typed or sent ("12", "12.3", "12.34", "-0.5", " 8.00 ") to fen. The
// whole text must be the number, blanks aside; more than two decimals are accepted
// only when the extra digits are zeros. Nothing for anything else.
std::optional<int64_t> parseYuanToFen(std::string_view text);
// Fen text ("1050", "-3") to fen, the whole text the number; nothing otherwise.
std::optional<int64_t> parseFen(std::string_view text);

// An amount's whole yuan as fen: the text's leading integer (as leadingInteger reads
// it) times 100, the decimals dropped ("35.50" gives 3500, "99.5" 9900). Nothing when
// that is not above zero ("0.5", "abc", "-5"): no order is asked for no money; nothing
// too when it is beyond the 64-bit range in fen.
std::optional<int64_t> wholeYuanAsFen(std::string_view text);

// The text's leading number read as a floating-point value (leading blanks skipped; 0
// when there is none or it is not finite), divided by `divisor`, written "%.2f":
// ("35.5", 1) gives "35.50", ("12345", 100) "123.45", ("abc", 1) "0.00".
std::string twoDecimalsOfNumberText(std::string_view text, double divisor = 1);

// Fen as yuan with two decimals, the sign kept: -50 gives "-0.50". With grouping,
// the integer part is grouped by three with commas ("1,000,000.00").
std::string formatFenAsYuan(int64_t fen, bool grouping = false);
// A value counted in units of 10^-decimals as decimal text: (1234, 2) gives "12.34",
// (-5, 3) gives "-0.005".
std::string formatScaled(int64_t value, int decimals);

}  // namespace tarnwel
