/*
 * Measures, cuts, classifies and converts UTF-8 text. Nearly all of it walks a string with
 * decodeAt, which moves the position on by at least one byte whatever it finds, so the loops end
 * on broken input too. Strict functions give up at the first invalid byte; lenient ones go through
 * decodeLenient and see U+FFFD in its place. Only the GB18030 conversions rely on iconv, and they
 * share no state between calls.
 */
#include "kit/core/Text.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace kit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at pos and moves past it. A byte that does not start a
// valid, shortest-form sequence yields nothing and moves one byte.
std::optional<char32_t> decodeAt(std::string_view s, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t extra;
  char32_t cp;
  char32_t least;
  // C0 and C1 could only begin overlong forms, and F5 upwards only values past U+10FFFF, so
  // neither starts a sequence. E4 B8 AD begins with cp 4, grows to 0x138 and ends as U+4E2D.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, least = 0x10000;
  } else {
    ++pos;
    return std::nullopt;
  }
  // Fewer bytes left than the sequence needs.
  if (s.size() - pos <= extra) {
    ++pos;
    return std::nullopt;
  }
  for (size_t i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: E4
      // 41 gives one invalid byte and then "A".
      ++pos;
      return std::nullopt;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms and surrogates: E0 80 80 decodes to 0, below the least 0x800, and ED A0
  // 80 decodes to 0xD800.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

// The replacement lies in the basic plane, which is why each invalid byte measures as one UTF-16
// unit.
char32_t decodeLenient(std::string_view s, size_t& pos) { return decodeAt(s, pos).value_or(kReplacement); }

size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Converts between two encodings with iconv; nothing on any invalid or incomplete input.
std::optional<std::string> convert(std::string_view input, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  // A first guess at the size; the added 16 keeps it above zero for empty input, so that doubling
  // it always makes room.
  std::string out(input.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  size_t written = 0;
  bool ok = true;
  // One pass over the input, then one call with no input to end any shift state;
  // either grows the output and tries again when it runs out of room.
  bool flushing = false;
  for (;;) {
    // Worked out anew on each round, because a resize may have moved the buffer.
    char* dst = out.data() + written;
    size_t outLeft = out.size() - written;
    size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &outLeft) : iconv(cd, &in, &inLeft, &dst, &outLeft);
    written = out.size() - outLeft;
    if (r == static_cast<size_t>(-1)) {
      // iconv has already moved in and inLeft past what it converted, so the next round carries on
      // from there and repeats nothing.
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      ok = false;  // EILSEQ: an invalid sequence; EINVAL: a sequence cut short
      break;
    }
    if (flushing) break;
    if (inLeft == 0) flushing = true;
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(written);
  return out;
}

bool isWhitespace(char32_t cp) {
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // The range stops before U+200B, so a zero-width space is not trimmed.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();)
    if (!decodeAt(text, pos)) return false;
  return true;
}

std::vector<std::string_view> characters(std::string_view utf8) {
  std::vector<std::string_view> out;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t start = pos;
    decodeAt(utf8, pos);
    // The pieces are views into the caller's text and must not outlive it.
    out.push_back(utf8.substr(start, pos - start));
  }
  return out;
}

size_t utf16Length(std::string_view utf8) {
  size_t units = 0;
  // "a", an emoji such as U+1F600 and a stray FF byte add up to 1 + 2 + 1 = 4 units.
  for (size_t pos = 0; pos < utf8.size();) units += unitsOf(decodeLenient(utf8, pos));
  return units;
}

std::optional<ByteRange> utf8Range(std::string_view utf8, Utf16Range range) {
  // Keeps the sum below from wrapping round to a small end.
  if (range.length > SIZE_MAX - range.location) return std::nullopt;
  const size_t end = range.location + range.length;
  std::optional<size_t> startByte;
  std::optional<size_t> endByte;
  size_t units = 0;
  size_t pos = 0;
  for (;;) {
    // Both ends are compared before the end-of-text test, so a range may finish, or sit empty,
    // right at the end. In "a", U+1F600, "b", the range {1, 2} starts at byte 1 and ends at byte
    // 5, giving {1, 4}; for {2, 1} the count jumps from 1 to 3, the start is never met and the
    // result is nothing.
    if (units == range.location) startByte = pos;
    if (units == end) {
      endByte = pos;
      break;
    }
    if (pos >= utf8.size() || units > end) break;
    units += unitsOf(decodeLenient(utf8, pos));
  }
  // An end that was stepped over lies inside a surrogate pair or past the text.
  if (!startByte || !endByte) return std::nullopt;
  return ByteRange{*startByte, *endByte - *startByte};
}

std::optional<std::string> replaceUtf16Range(std::string_view utf8, Utf16Range range, std::string_view replacement) {
  auto bytes = utf8Range(utf8, range);
  if (!bytes) return std::nullopt;
  std::string out;
  out.reserve(utf8.size() - bytes->length + replacement.size());
  out.append(utf8.substr(0, bytes->offset));
  out.append(replacement);
  out.append(utf8.substr(bytes->offset + bytes->length));
  return out;
}

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, as no sequence yields more units than it has bytes.
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    auto cp = decodeAt(utf8, pos);
    if (!cp) return std::nullopt;
    if (*cp >= 0x10000) {
      // For U+1F600, v is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200, give
      // DE00.
      char32_t v = *cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(*cp);
    }
  }
  return out;
}

std::optional<std::string> utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Three bytes a unit is the most needed; a surrogate pair takes four bytes for its two units.
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) return std::nullopt;
      // The low half is consumed here, so the loop moves on past the pair: D83D DE00 becomes
      // 0x10000 + 0xF400 + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    appendUtf8(out, unit);
  }
  return out;
}

std::optional<std::string> gb18030ToUtf8(std::string_view gb18030) { return convert(gb18030, "UTF-8", "GB18030"); }

std::optional<std::string> utf8ToGb18030(std::string_view utf8) {
  // Applies the same decoder as the rest of the kit, so what counts as valid does not depend on
  // iconv.
  if (!isValidUtf8(utf8)) return std::nullopt;
  return convert(utf8, "GB18030", "UTF-8");
}

bool isCjkIdeograph(char32_t cp) {
  return (cp >= 0x4E00 && cp <= 0x9FFF)      // unified ideographs
         || (cp >= 0x3400 && cp <= 0x4DBF)   // extension A
         || (cp >= 0xF900 && cp <= 0xFAFF)   // compatibility ideographs
         || (cp >= 0x20000 && cp <= 0x2EE5F)  // extensions B to I
         || (cp >= 0x2F800 && cp <= 0x2FA1F)  // compatibility supplement
         || (cp >= 0x30000 && cp <= 0x323AF);  // extensions G and H
}

bool containsCjkIdeograph(std::string_view utf8) {
  // Invalid bytes arrive as U+FFFD, which is outside the ideograph ranges, so they never match.
  for (size_t pos = 0; pos < utf8.size();)
    if (isCjkIdeograph(decodeLenient(utf8, pos))) return true;
  return false;
}

bool isEmoji(char32_t cp) {
  // The last two values are marks that follow another character: a keycap "1" is found through
  // them, while the plain digit is not an emoji.
  return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) || (cp >= 0x2B00 && cp <= 0x2BFF) ||
         (cp >= 0x231A && cp <= 0x231B) || (cp >= 0x23E9 && cp <= 0x23FA) || cp == 0xFE0F || cp == 0x20E3;
}

bool containsEmoji(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();)
    if (isEmoji(decodeLenient(utf8, pos))) return true;
  return false;
}

bool isAllCjkIdeographs(std::string_view utf8) {
  // Without this the loop would have nothing to reject and empty text would pass.
  if (utf8.empty()) return false;
  for (size_t pos = 0; pos < utf8.size();)
    if (!isCjkIdeograph(decodeLenient(utf8, pos))) return false;
  return true;
}

std::string trimWhitespace(std::string_view utf8) {
  // begin at the text's size means no visible character has been met yet. For two spaces, "ab" and
  // one space, begin becomes 2 and end 4; text of white space alone leaves begin past end and
  // gives an empty result.
  size_t begin = utf8.size();
  size_t end = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t at = pos;
    if (!isWhitespace(decodeLenient(utf8, pos))) {
      if (begin == utf8.size()) begin = at;
      end = pos;
    }
  }
  if (begin >= end) return {};
  return std::string(utf8.substr(begin, end - begin));
}

void appendZeroPadded(std::string& out, long long value, int width) {
  // Digits are taken from the unsigned magnitude, so the smallest number has one too.
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char digits[24];
  int count = 0;
  // Digits come out lowest first and are copied back in reverse below. The loop runs at least
  // once, so zero still gives "0".
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  // The sign is not counted in the width, and a longer number is kept whole: (123, 2) gives "123".
  if (width > count) out.append(static_cast<size_t>(width - count), '0');
  while (count > 0) out += digits[--count];
}

std::string zeroPadded(long long value, int width) {
  std::string text;
  appendZeroPadded(text, value, width);
  return text;
}

}  // namespace kit
