/*
 * Measures and wraps UTF-8 text by adding up a fixed advance per code point, so a string's width
 * does not depend on which characters stand next to each other. Text is decoded to code points,
 * cut into paragraphs at newlines, and either summed for a width or fed to LineBreaker, which
 * fills lines greedily and encodes them back to UTF-8. Heights and sizes are worked out from those
 * finished lines, so they agree with what lines() returns. The character tables serve both
 * measuring and breaking, so a change to one of them can move line breaks as well as widths.
 */
#include "kit/gfx/TextMetrics.h"

#include <algorithm>
#include <cstdint>

namespace kit {
namespace {

// Widths are sums of fractions of the size; a little slack keeps a line that fits exactly
// from wrapping on rounding.
constexpr double kSlack = 1e-9;

// Both ends are inclusive, so a single character is written with first equal to last, as U+FEFF is
// below.
struct Range {
  char32_t first, last;
};

// Membership decides two things: the full-size advance in advance(), and in LineBreaker that the
// character is a unit of its own instead of part of a word.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

// Tab lies inside the first range, so advance() has to test for it before it looks here.
constexpr Range kZeroWidth[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF},
    {0xE0100, 0xE01EF},
};

template <size_t N>
bool inRanges(char32_t c, const Range (&ranges)[N]) {
  return std::any_of(std::begin(ranges), std::end(ranges), [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// These are the characters that can vanish at a line break. U+00A0 is not among them and so holds
// its neighbours together; U+3000 is in kWide and is placed like an ideograph, never dropped.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Arial's advances in units of 1/2048 em, regular and bold (italic faces advance as their
// upright ones). Read once off Liberation Sans 2 (Debian's fonts-liberation2, made to
// Arial's metrics) with cairo's text extents at 2048 points, hinting off, and kept here
// so that measuring never reads a font file.
constexpr double kArialUnitsPerEm = 2048;

// U+0020 to U+007E.
constexpr uint16_t kArialAscii[2][95] = {
    {
         569,  569,  727, 1139, 1139, 1821, 1366,  391,  682,  682,  797, 1196,  569,  682,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139,  569,  569, 1196, 1196, 1196, 1139,
        2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479,  569, 1024, 1366, 1139, 1706, 1479, 1593,
        1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251,  569,  569,  569,  961, 1139,
         682, 1139, 1139, 1024, 1139, 1139,  569, 1139, 1139,  455,  455, 1024,  455, 1706, 1139, 1139,
        1139, 1139,  682, 1024,  569, 1139, 1024, 1479, 1024, 1024, 1024,  684,  532,  684, 1196,
    },
    {
         569,  682,  971, 1139, 1139, 1821, 1479,  487,  682,  682,  797, 1196,  569,  682,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139,  682,  682, 1196, 1196, 1196, 1251,
        1997, 1479, 1479, 1479, 1479, 1366, 1251, 1593, 1479,  569, 1139, 1479, 1251, 1706, 1479, 1593,
        1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251,  682,  569,  682, 1196, 1139,
         682, 1139, 1251, 1139, 1251, 1139,  682, 1251, 1251,  569,  569, 1139,  569, 1821, 1251, 1251,
        1251, 1251,  797, 1139,  682, 1251, 1139, 1593, 1139, 1139, 1024,  797,  573,  797, 1196,
    },
};

// U+00A0 to U+00FF.
constexpr uint16_t kArialLatin1[2][96] = {
    {
         569,  682, 1139, 1139, 1139, 1139,  532, 1139,  682, 1509,  758, 1139, 1196,  682, 1509, 1131,
         819, 1124,  682,  682,  682, 1180, 1100,  682,  682,  682,  748, 1139, 1708, 1708, 1708, 1251,
        1366, 1366, 1366, 1366, 1366, 1366, 2048, 1479, 1366, 1366, 1366, 1366,  569,  569,  569,  569,
        1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366, 1366, 1251,
        1139, 1139, 1139, 1139, 1139, 1139, 1821, 1024, 1139, 1139, 1139, 1139,  569,  569,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1124, 1251, 1139, 1139, 1139, 1139, 1024, 1139, 1024,
    },
    {
         569,  682, 1139, 1139, 1139, 1139,  573, 1139,  682, 1509,  758, 1139, 1196,  682, 1509, 1131,
         819, 1124,  682,  682,  682, 1180, 1139,  682,  682,  682,  748, 1139, 1708, 1708, 1708, 1251,
        1479, 1479, 1479, 1479, 1479, 1479, 2048, 1479, 1366, 1366, 1366, 1366,  569,  569,  569,  569,
        1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366, 1366, 1251,
        1139, 1139, 1139, 1139, 1139, 1139, 1821, 1139, 1139, 1139, 1139, 1139,  569,  569,  569,  569,
        1251, 1251, 1251, 1251, 1251, 1251, 1251, 1124, 1251, 1251, 1251, 1251, 1251, 1139, 1251, 1139,
    },
};

// Dashes, curly quotes, bullet, ellipsis, per mille, euro and trade mark.
struct ArialExtra {
  char32_t c;
  uint16_t regular, bold;
};
constexpr ArialExtra kArialExtras[] = {
    {0x2013, 1139, 1139}, {0x2014, 2048, 2048}, {0x2018, 455, 569},   {0x2019, 455, 569},
    {0x201C, 682, 1024},  {0x201D, 682, 1024},  {0x2022, 717, 717},   {0x2026, 2048, 2048},
    {0x2030, 2048, 2048}, {0x20AC, 1139, 1139}, {0x2122, 2048, 2048},
};

// Arial's advance of c in units per em, or 0 when the table has none.
unsigned arialUnits(char32_t c, bool bold) {
  const int face = bold ? 1 : 0;
  // For example 'A' (0x41) is entry 33, 1366 units in the regular face: at size 16 that is 1366 /
  // 2048 * 16 = 10.671875.
  if (c >= 0x20 && c <= 0x7E) return kArialAscii[face][c - 0x20];
  if (c >= 0xA0 && c <= 0xFF) return kArialLatin1[face][c - 0xA0];
  for (const auto& e : kArialExtras)
    if (e.c == c) return bold ? e.bold : e.regular;
  // No table entry is 0, which is why callers can take 0 to mean "measure by class instead".
  return 0;
}

// Marks that never start a line (closing brackets and quotes, Chinese punctuation) and
// marks that never end one (opening brackets and quotes).
constexpr std::u32string_view kClosing = U"，。、；：？！）」』”’》】〉〕";
constexpr std::u32string_view kOpening = U"（「『“‘《【〈〔";

// The curly closing quotes are narrow, so U+2019 used as an apostrophe is simply swallowed by the
// run of narrow characters around it and does not split the word.
bool isClosing(char32_t c) { return kClosing.find(c) != std::u32string_view::npos; }
bool isOpening(char32_t c) { return kOpening.find(c) != std::u32string_view::npos; }

// Splits text into paragraphs at "\n", "\r\n" and "\r".
std::vector<std::u32string> paragraphs(std::string_view text) {
  // Starting with one empty paragraph means n line breaks give n + 1 paragraphs: "a\n" yields "a"
  // and an empty one, and empty text yields a single empty one.
  std::vector<std::u32string> out(1);
  std::u32string all = TextMetrics::decodeUtf8(text);
  for (size_t i = 0; i < all.size(); ++i) {
    char32_t c = all[i];
    if (c == U'\r' || c == U'\n') {
      // Skips the second half of "\r\n" so that the pair counts as one break; "\n\r" still counts
      // as two.
      if (c == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n') ++i;
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

double widthOf(std::u32string_view s, const Font& font) {
  double w = 0;
  for (char32_t c : s) w += TextMetrics::advance(c, font);
  return w;
}

std::string toUtf8(std::u32string_view s) {
  std::string out;
  for (char32_t c : s) TextMetrics::appendUtf8(out, c);
  return out;
}

// Greedy line filling for one paragraph.
class LineBreaker {
public:
  // Keeps references to the font and to out, so both must outlive the breaker. A limit of 0 means
  // no limit.
  LineBreaker(const Font& font, double maxWidth, size_t limit, std::vector<std::string>& out)
      : font_(font), maxWidth_(maxWidth), limit_(limit), out_(out) {}

  // Counts the lines already in out, whichever paragraph they came from, so the limit holds for
  // the whole text. It has to be asked again after each emit() that could be followed by more
  // output.
  bool full() const { return limit_ != 0 && out_.size() >= limit_; }

  void paragraph(std::u32string_view p) {
    line_.clear();
    lineWidth_ = 0;
    // Trailing spaces of the previous paragraph are still held here after its last line went out;
    // without the reset they would turn up in this one.
    spaces_.clear();
    spacesWidth_ = 0;
    size_t i = 0;
    // Leading spaces of a paragraph are kept as indentation.
    while (i < p.size() && isSpace(p[i])) {
      line_ += p[i];
      lineWidth_ += TextMetrics::advance(p[i], font_);
      ++i;
    }
    while (i < p.size() && !full()) {
      size_t j = i;
      if (isSpace(p[i])) {
        while (j < p.size() && isSpace(p[j])) ++j;
        // Held back instead of appended, because only the next word decides whether they are kept
        // inside the line or dropped at a break.
        spaces_ = p.substr(i, j - i);
        spacesWidth_ = widthOf(spaces_, font_);
      } else {
        // What no line may be broken inside: opening marks, then one wide character or a
        // run of narrow ones, then closing marks. A closing mark that would start a line
        // takes the character before it down with it; an opening one that would end a
        // line goes down to the character after it.
        while (j < p.size() && isOpening(p[j])) ++j;
        // Each pass takes at least one character, so the outer loop moves on. For "（你）" the
        // opening mark, the ideograph and the closing mark end up in one unit, which place() moves
        // as a whole.
        if (j < p.size() && !isSpace(p[j])) {
          if (TextMetrics::isWide(p[j])) {
            ++j;
          } else {
            while (j < p.size() && !isSpace(p[j]) && !TextMetrics::isWide(p[j]) && !isOpening(p[j])) ++j;
          }
        }
        while (j < p.size() && isClosing(p[j])) ++j;
        place(p.substr(i, j - i));
      }
      i = j;
    }
    // Spaces at the end of a paragraph stay on its last line.
    if (!full()) {
      // These spaces are not checked against maxWidth, so a last line may be wider than the limit,
      // and size() counts them. The full() test above keeps a paragraph that has used up the limit
      // from adding one more line.
      line_ += spaces_;
      emit();
    }
  }

private:
  bool fits(double w) const { return maxWidth_ <= 0 || w <= maxWidth_ + kSlack; }

  void emit() {
    out_.push_back(toUtf8(line_));
    line_.clear();
    lineWidth_ = 0;
  }

  // Puts one unbreakable unit on the current line or on a new one. At size 20 without Arial
  // metrics and a maxWidth of 100, "aaaa bbbbbb" needs 40 + 5 + 60 = 105, so "aaaa" is emitted,
  // the space is dropped and "bbbbbb" starts the next line.
  void place(std::u32string_view word) {
    double w = widthOf(word, font_);
    if (line_.empty() || fits(lineWidth_ + spacesWidth_ + w)) {
      if (!line_.empty()) {
        line_ += spaces_;
        lineWidth_ += spacesWidth_;
      }
    } else {
      emit();
      if (full()) return;
    }
    spaces_.clear();
    spacesWidth_ = 0;
    // A line that is not empty here has already passed the width test above, so only a unit that
    // opens a line can turn out too wide.
    if (!line_.empty() || fits(w)) {
      line_ += word;
      lineWidth_ += w;
      return;
    }
    // A word wider than a whole line: as many characters as fit, at least one, per line.
    size_t i = 0;
    while (i < word.size()) {
      double cw = TextMetrics::advance(word[i], font_);
      // The empty-line test guarantees a character per line even when maxWidth is smaller than one
      // advance. With advances of 10 and a maxWidth of 25, "abcde" gives "ab" and "cd", while "e"
      // stays in line_ so that following text can join it.
      if (!line_.empty() && !fits(lineWidth_ + cw)) {
        emit();
        if (full()) return;
      }
      line_ += word[i];
      lineWidth_ += cw;
      ++i;
    }
  }

  const Font& font_;
  double maxWidth_;
  size_t limit_;
  std::vector<std::string>& out_;
  // The line being filled, not yet in out; lineWidth_ must change with it. The spaces_ pair below
  // waits outside both until place() or the end of the paragraph settles it.
  std::u32string line_;
  double lineWidth_ = 0;
  std::u32string spaces_;
  double spacesWidth_ = 0;
};

}  // namespace

// The first comparison is a shortcut: no range in kWide starts below 0x1100, so Latin text skips
// the scan.
bool TextMetrics::isWide(char32_t c) { return c >= 0x1100 && inRanges(c, kWide); }

bool TextMetrics::usesLatinFace(char32_t c, const Font& font) {
  // Asks the same table as advance(), so the face chosen for drawing and the measured width cannot
  // disagree.
  return font.hasArialMetrics() && arialUnits(c, font.isBold()) != 0;
}

double TextMetrics::advance(char32_t c, const Font& font) {
  if (font.hasArialMetrics()) {
    // Returns before the bold factor below, since the table has its own bold column.
    if (const unsigned units = arialUnits(c, font.isBold())) return units / kArialUnitsPerEm * font.size;
  }
  double em;
  if (c == U' ') {
    em = 0.25;
  } else if (c == U'\t') {
    em = 1.0;
  } else if (c >= U'0' && c <= U'9') {
    em = 0.55;
  } else if (c < 0x7F && c >= 0x20) {
    em = 0.5;
  } else if (inRanges(c, kZeroWidth)) {
    em = 0;
  } else if (isWide(c)) {
    em = 1.0;
  } else {
    em = 0.5;
  }
  // A bold digit at size 20 measures 0.55 * 20 * 1.05 = 11.55.
  return em * font.size * (font.isBold() ? 1.05 : 1.0);
}

double TextMetrics::width(std::string_view text, const Font& font) {
  double widest = 0;
  for (const auto& p : paragraphs(text)) widest = std::max(widest, widthOf(p, font));
  return widest;
}

std::vector<std::string> TextMetrics::lines(std::string_view text, const Font& font, double maxWidth, int lineLimit) {
  std::vector<std::string> out;
  // Needed because paragraphs() would return one empty paragraph here, and that would become one
  // empty line.
  if (text.empty()) return out;
  // A negative limit is raised to 0, meaning no limit, before the conversion to an unsigned type.
  LineBreaker breaker(font, maxWidth, static_cast<size_t>(std::max(lineLimit, 0)), out);
  for (const auto& p : paragraphs(text)) {
    if (breaker.full()) break;
    breaker.paragraph(p);
  }
  return out;
}

double TextMetrics::height(std::string_view text, const Font& font, double maxWidth, int lineLimit) {
  return static_cast<double>(lines(text, font, maxWidth, lineLimit).size()) * font.lineHeight();
}

Size TextMetrics::size(std::string_view text, const Font& font, double maxWidth, int lineLimit) {
  auto ls = lines(text, font, maxWidth, lineLimit);
  double widest = 0;
  // The finished lines hold no newline characters, so width() sees each as a single paragraph.
  for (const auto& l : ls) widest = std::max(widest, width(l, font));
  return {widest, static_cast<double>(ls.size()) * font.lineHeight()};
}

// With size 20 and a line height of 28 this is 4 + 17.6 = 21.6.
double TextMetrics::baseline(const Font& font) { return (font.lineHeight() - font.size) / 2 + 0.88 * font.size; }

std::u32string TextMetrics::decodeUtf8(std::string_view text) {
  std::u32string out;
  // Each code point uses up at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out += static_cast<char32_t>(b0);
      ++i;
      continue;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms; they
    // fall to the last branch together with stray continuation bytes and anything above 0xF4.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3, cp = b0 & 0x07, minimum = 0x10000;
    } else {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
      cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
    }
    // The minimum rejects overlong forms, such as E0 80 80 for 0; the other tests reject values
    // past the Unicode range and surrogates.
    if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += U'\uFFFD';
      // Moves on by one byte only, so the rest of a broken sequence is examined afresh: E4 BD
      // followed by 'a' gives U+FFFD twice and then 'a'.
      ++i;
      continue;
    }
    out += cp;
    i = j;
  }
  return out;
}

void TextMetrics::appendUtf8(std::string& out, char32_t c) {
  // Surrogates and values out of range have no UTF-8 form, so they are replaced before the length
  // is chosen. U+20AC then takes the three-byte branch and becomes E2 82 AC.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

}  // namespace kit
