#pragma once
// Deterministic text measurement: a layout that depends on measured text comes out the
// same on every machine and never depends on a font file. Every character has a fixed
// advance for its class and the font size:
//   CJK ideographs, kana, hangul, CJK punctuation, full-width forms, emoji  1.0 x size
//   ASCII digits                                                             0.55 x size
//   space                                                                    0.25 x size
//   tab                                                                      1.0 x size
//   everything else that prints (ASCII letters, punctuation, other scripts)  0.5 x size
//   control characters, combining marks, zero-width characters              0
// A bold font (Font::isBold) is 5 % wider. One line is Font::lineHeight() high.
// A font with Arial's metrics (Font::hasArialMetrics) gives the Latin characters (ASCII,
// Latin-1 and the common dashes, quotes, bullet, ellipsis, euro, per mille and trade mark)
// Arial's own advance of each, regular or bold, from a table in the source; its other
// characters measure by class as above. Those characters are the ones usesLatinFace
// names: a canvas draws them with the Latin face of the same metrics.
//
// Wrapping breaks at spaces (which are dropped at the break), before and after any wide
// CJK character, at a newline (always), and inside a word that is wider than the line on
// its own. Text is UTF-8; an invalid byte counts as U+FFFD.
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TextMetrics final {
public:
  TextMetrics() = delete;

  // The advance of one code point.
  static double advance(char32_t codePoint, const Font& font);
  // The width of the text on one line; with newlines, the width of the widest line.
  static double width(std::string_view text, const Font& font);
  // The lines the text takes in maxWidth (0 or less: no limit), at most lineLimit of them
  // (0: no limit). Empty text has no lines; an empty paragraph is one empty line.
  static std::vector<std::string> lines(std::string_view text, const Font& font, double maxWidth, int lineLimit = 0);
  // The height of those lines.
  static double height(std::string_view text, const Font& font, double maxWidth, int lineLimit = 0);
  // The width of the widest of those lines and their height.
  static Size size(std::string_view text, const Font& font, double maxWidth, int lineLimit = 0);
  // From the top of a line to its baseline: the glyph box of one size (0.88 above the
  // baseline, 0.12 below) centred in the line height.
  static double baseline(const Font& font);

  // The code points of UTF-8 text; each invalid or truncated sequence byte gives U+FFFD.
  static std::u32string decodeUtf8(std::string_view text);
  static void appendUtf8(std::string& out, char32_t codePoint);
  // True for the characters that take a full advance and allow a break on either side.
  static bool isWide(char32_t codePoint);
  // True when the font has Arial's metrics and the character has Arial's advance: it is
  // drawn with the Latin face, every other character with the CJK face.
  static bool usesLatinFace(char32_t codePoint, const Font& font);
};

}  // namespace kit
