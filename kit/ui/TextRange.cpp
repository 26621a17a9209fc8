/*
 * Converts text between UTF-8, code points and UTF-16, and works out what a backspace removes.
 * toCodepoints does the checked decoding that toUtf16 and, through it, backspaceRange rest on;
 * appendUtf8 does the encoding for both ways back. Malformed input becomes U+FFFD instead of an
 * error.
 */
#include "kit/ui/TextRange.h"

namespace kit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u32string toCodepoints(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the number of continuation bytes; -1 marks a byte that cannot
    // lead, such as a stray continuation byte.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) {
        ok = false;
        break;
      }
      auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms and surrogates are malformed too.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += kReplacement;
      // Just one byte is passed over, so a good character right after a broken lead byte is still
      // read. The overlong pair C0 80 thus gives two replacement characters.
      ++i;
      continue;
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

std::string fromCodepoints(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) appendUtf8(out, c);
  return out;
}

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  for (char32_t c : toCodepoints(utf8)) {
    if (c >= 0x10000) {
      // The 20 bits left after the subtraction are split in halves: U+1F600 leaves 0xF600 and
      // becomes D83D DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate counts only with a low one right after it; an unpaired half of either kind
    // falls to the branch below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::optional<std::string> replaceUtf16(std::string_view text, TextRange range, std::string_view replacement) {
  return replaceUtf16Range(text, range, replacement);
}

std::optional<TextRange> backspaceRange(std::string_view text, TextRange selection) {
  if (selection.length > 0) return selection;
  if (selection.location == 0) return std::nullopt;
  std::u16string units = toUtf16(text);
  size_t at = selection.location;
  // Looking at the low half is enough, since toUtf16 writes surrogates in pairs. A caret after a
  // lone emoji, at 2, gives {0, 2}. The bound on units.size() keeps a caret past the end from
  // reading outside the string.
  size_t len = (at >= 2 && at <= units.size() && units[at - 1] >= 0xDC00 && units[at - 1] <= 0xDFFF) ? 2 : 1;
  return TextRange{at - len, len};
}

}  // namespace kit
