// TWLTool's validators and formatters.
#include "kit/core/Text.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <array>
#include <regex>

namespace tarnwel {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Chinese characters as the name check counts them: U+4E00 to U+9FA5.
bool isChineseNameCharacter(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

// The text in UTF-16 units (how lengths and positions are counted), or nothing for
// bytes that are not UTF-8.
std::optional<std::u16string> units(std::string_view text) { return kit::utf8ToUtf16(text); }

// A mask works on whole characters, so that no cut can fall inside one (a character
// outside the basic plane, or a byte that is not UTF-8, is one character) and a mask
// always comes back masked, never as the text it was given. `keep(i, count)` says
// whether the i-th of `count` characters stays; every other one becomes `mark`, or the
// run of them becomes `mark` once when `markOnce` is set.
std::string maskCharacters(std::string_view text, bool (*keep)(size_t, size_t), std::string_view mark,
                           bool markOnce) {
  std::vector<std::string_view> pieces = kit::characters(text);
  std::string out;
  bool marked = false;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (keep(i, pieces.size())) {
      out.append(pieces[i]);
      continue;
    }
    if (!markOnce || !marked) out.append(mark);
    marked = true;
  }
  return out;
}

void removeAll(std::string& text, std::string_view piece) {
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) text.erase(at, piece.size());
}

}  // namespace

bool TWLTool::isValidateMobile(std::string_view text) {
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text)
    if (!isAsciiDigit(c)) return false;
  return true;
}

bool TWLTool::isValidateIdentityCard(std::string_view text) {
  if (text.size() != 18) return false;
  for (size_t i = 0; i < 17; ++i)
    if (!isAsciiDigit(text[i])) return false;
  char last = text[17];
  return isAsciiDigit(last) || last == 'x' || last == 'X';
}

bool TWLTool::isValidatePassword(std::string_view text) {
  static constexpr std::string_view kSigns = "`~!@#$%^&*_[]<>,";
  if (text.size() < static_cast<size_t>(kTWLMinPasswordLength) ||
      text.size() > static_cast<size_t>(kTWLMaxPasswordLength))
    return false;
  for (char c : text)
    if (!isAsciiLetter(c) && !isAsciiDigit(c) && kSigns.find(c) == std::string_view::npos) return false;
  return true;
}

bool TWLTool::isValidateUserName(std::string_view text) {
  std::optional<std::u16string> name = units(text);
  if (!name || name->size() < 2 || name->size() > 16) return false;
  // A Chinese name, or a transliterated one: any name that holds the middle dot that
  // separates the parts of a foreign name.
  constexpr char16_t kMiddleDot = 0x00B7;
  if (std::all_of(name->begin(), name->end(), isChineseNameCharacter)) return true;
  return name->find(kMiddleDot) != std::u16string::npos;
}

bool TWLTool::validateString(std::string_view text, const std::string& pattern, bool caseSensitive) {
  std::regex expression;
  try {
    auto flags = std::regex::ECMAScript | (caseSensitive ? std::regex::flag_type{} : std::regex::icase);
    expression = std::regex(pattern, flags);
  } catch (const std::regex_error&) {
    // A pattern that does not compile counts as found.
    return true;
  }
  try {
    return std::regex_search(text.begin(), text.end(), expression);
  } catch (const std::regex_error&) {
    // A search the engine cannot finish (too complex for the text) finds nothing.
    return false;
  }
}

int TWLTool::checkPasswordStrength(std::string_view text) {
  if (text.empty()) return 0;
  // Each pattern's answer depends only on which characters occur (a class member, a
  // line break), never on their order or count, so the patterns are tried on the text's
  // distinct bytes: the same answers, and the pattern engine, which recurses once per
  // character, cannot overflow its stack on a long paste.
  std::string distinct;
  std::array<bool, 256> seen{};
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (!seen[byte]) {
      seen[byte] = true;
      distinct.push_back(c);
    }
  }
  const bool letters = validateString(distinct, "^(?=.*[A-Z]).*$", false);
  const bool digits = validateString(distinct, "^(?=.*[0-9]).*$", true);
  const bool signs = validateString(distinct, "^(?=.*[!@#$%&_]).*$", true);
  const int classes = int(letters) + int(digits) + int(signs);
  // One class is weak and two medium; three, and no class at all (a text of other
  // signs only, or one holding a line break, which the patterns never pass), strong.
  if (classes == 0 || classes == 3) return 2;
  return classes == 1 ? 0 : 1;
}

std::string TWLTool::stringFenToYuanFormater(std::string_view fen) {
  DecimalReading reading = readDecimalWithExponent(fen, 0, ExtraDigits::RoundHalfAway);
  int64_t value = reading.overflow ? 0 : reading.value;
  return formatFenAsYuan(value, true);
}

std::string TWLTool::stringRangeFormater(std::string_view yuan) {
  DecimalReading reading = readDecimalWithExponent(yuan, 2, ExtraDigits::RoundHalfAway);
  int64_t value = reading.overflow ? 0 : reading.value;
  return formatFenAsYuan(value, true);
}

int64_t TWLTool::convertMoney(std::string_view yuan) {
  std::string text(yuan);
  removeAll(text, "\xEF\xBF\xA5");  // "￥"
  DecimalReading reading = readDecimalWithExponent(text, 2, ExtraDigits::Truncate);
  return reading.overflow ? 0 : reading.value;
}

std::string TWLTool::fetchFormattedMobileNo(std::string_view mobile) {
  if (kit::characters(mobile).size() <= 7) return std::string(mobile);
  // Characters 4 to 7 become "****".
  return maskCharacters(mobile, [](size_t i, size_t) { return i < 3 || i > 6; }, "****", true);
}

std::string TWLTool::fetchFormattedUserName(std::string_view name) {
  return maskCharacters(name, [](size_t i, size_t) { return i > 0; }, "*", false);
}

std::string TWLTool::fetchFormattedCardNo(std::string_view cardNo) {
  if (kit::characters(cardNo).size() < 11) return std::string(cardNo);
  // The first six and the last four characters stay.
  return maskCharacters(cardNo, [](size_t i, size_t count) { return i < 6 || i + 4 >= count; }, "*", false);
}

std::optional<std::string> TWLTool::nameStringPassword(std::string_view name) {
  std::optional<std::u16string> text = units(name);
  if (!text || text->size() < 2) return std::nullopt;
  std::optional<std::string> first = kit::utf16ToUtf8(text->substr(0, 1));
  if (!first) first = kit::utf16ToUtf8(text->substr(0, 2));
  if (!first) return std::nullopt;
  return *first + "**";
}

std::string TWLTool::stringByReplaceMobilePhone(std::string_view phone) {
  std::string text(phone);
  for (std::string_view separator : {"(", ")", " ", "-", "\xC2\xA0"}) removeAll(text, separator);
  // Every leading "+86" and "17951", in either order, goes; the same digits inside a
  // number are part of it.
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view prefix : {"+86", "17951"}) {
      if (!text.starts_with(prefix)) continue;
      text.erase(0, prefix.size());
      cut = true;
    }
  }
  return text;
}

std::string TWLTool::switchDate(std::string_view date) {
  // Year and month need six characters; the day is what follows them. A text that
  // would be cut inside a character is left as it is.
  if (date.size() < 6) return std::string(date);
  for (size_t i = 0; i < 6; ++i)
    if (static_cast<unsigned char>(date[i]) >= 0x80) return std::string(date);
  std::string out;
  out.append(date.substr(0, 4)).append("-").append(date.substr(4, 2)).append("-").append(date.substr(6));
  return out;
}

std::string TWLTool::fetchBankIconName(std::string_view code) {
  if (code.empty()) return "common_bank_default";
  int64_t value = leadingInteger(code);
  if ((value >= 102 && value <= 105) || (value >= 301 && value <= 310) || value == 403)
    return "common_bank_" + std::to_string(value);
  return "common_bank_default";
}

std::string TWLTool::fetchBankAbbreviationName(std::string_view code) {
  if (code.empty()) return "";
  switch (leadingInteger(code)) {
    case 102: return "工商银行";
    case 103: return "农业银行";
    case 104: return "中国银行";
    case 105: return "建设银行";
    case 301: return "交通银行";
    case 302: return "中信银行";
    case 303: return "光大银行";
    case 304: return "华夏银行";
    case 305: return "民生银行";
    case 306: return "广发银行";
    case 307: return "平安银行";
    case 308: return "招商银行";
    case 309: return "兴业银行";
    case 310: return "上海浦东发展银行";
    case 313: return "城市商业银行";
    case 322: return "农村商业银行";
    case 402: return "信用社";
    case 403: return "中国邮政储蓄银行";
    case 501: return "汇丰银行";
    case 502: return "东亚银行";
    case 531: return "花旗银行";
    case 671: return "渣打银行";
    default: return "";
  }
}

std::string TWLTool::fetchUserVipLevel(int level) {
  switch (level) {
    case 2: return "一星级用户";
    case 3: return "二星级用户";
    case 4: return "三星级用户";
    case 5: return "四星级用户";
    case 6: return "五星级用户";
    case 8: return "商户";
    default: return "普通用户";
  }
}

namespace {

bool isPatternDigit(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

// The digits of a decimal text ("12.5") rounded half to even at `places` decimals;
// returns the integer and the fraction digits.
std::pair<std::string, std::string> roundedHalfEven(const std::string& decimal, size_t places) {
  const size_t dot = decimal.find('.');
  std::string whole = decimal.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : decimal.substr(dot + 1);
  if (fraction.size() <= places) return {whole, fraction};
  const std::string dropped = fraction.substr(places);
  fraction.resize(places);
  std::string digits = whole + fraction;
  const bool over = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
  const bool tie = dropped[0] == '5' && !over;
  const bool odd = !digits.empty() && (digits.back() - '0') % 2 == 1;
  if (over || (tie && odd)) {
    size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) digits.insert(digits.begin(), '1');
    else ++digits[i - 1];
  }
  return {digits.substr(0, digits.size() - places), digits.substr(digits.size() - places)};
}

// A decimal text ("12.25") with its point moved `places` to the right ("1225").
std::string shiftedDecimal(const std::string& decimal, size_t places) {
  const size_t dot = decimal.find('.');
  std::string whole = decimal.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : decimal.substr(dot + 1);
  if (fraction.size() < places) fraction.append(places - fraction.size(), '0');
  whole += fraction.substr(0, places);
  fraction.erase(0, places);
  return fraction.empty() ? whole : whole + "." + fraction;
}

}  // namespace

std::string TWLTool::decimalwithFormat(std::string_view format, float value) {
  // The pattern: text before and after the number, and the number's part made of "#",
  // "0", "," and "."; a ";" starts the pattern of negative numbers, which is not used.
  const std::string_view pattern = format.substr(0, format.find(';'));
  const size_t first = std::find_if(pattern.begin(), pattern.end(), isPatternDigit) - pattern.begin();
  size_t last = first;
  while (last < pattern.size() && isPatternDigit(pattern[last])) ++last;
  const std::string_view prefix = pattern.substr(0, first), number = pattern.substr(first, last - first),
                         suffix = pattern.substr(last);
  const size_t point = number.find('.');
  const std::string_view integerPart = number.substr(0, point);
  const std::string_view fractionPart = point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
  const size_t minInteger = std::count(integerPart.begin(), integerPart.end(), '0');
  const size_t minFraction = std::count(fractionPart.begin(), fractionPart.end(), '0');
  const size_t maxFraction = minFraction + std::count(fractionPart.begin(), fractionPart.end(), '#');
  const size_t comma = integerPart.rfind(',');
  const size_t grouping = comma == std::string_view::npos ? 0 : integerPart.size() - comma - 1;

  const bool negative = std::signbit(value) && value != 0;
  std::string body;
  if (std::isnan(value)) {
    body = "NaN";
  } else if (std::isinf(value)) {
    body = "∞";
  } else {
    // The number as the shortest decimal text that reads back as the same single-precision
    // value (2.675 stays 2.675), rounded half to even as a number formatter does.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string decimal(buffer, ec == std::errc() ? end : buffer);
    // A per cent sign in the pattern shows the number as hundredths.
    if (prefix.find('%') != std::string_view::npos || suffix.find('%') != std::string_view::npos)
      decimal = shiftedDecimal(decimal, 2);
    auto [whole, fraction] = roundedHalfEven(decimal, maxFraction);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (fraction.size() > minFraction && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() < minFraction) fraction.append(minFraction - fraction.size(), '0');
    if (whole.size() < minInteger) whole.insert(0, minInteger - whole.size(), '0');
    if (grouping > 0)
      for (size_t i = whole.size(); i > grouping; i -= grouping) whole.insert(i - grouping, ",");
    body = whole + (fraction.empty() ? "" : "." + fraction);
    if (body.empty()) body = "0";
  }
  return (negative ? "-" : "") + std::string(prefix) + body + std::string(suffix);
}

}  // namespace tarnwel
