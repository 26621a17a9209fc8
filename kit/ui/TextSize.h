#pragma once
// Text measurement for layout (size to fit, line counts) and the lines a view draws,
// both from the kit's text metrics (kit/gfx/TextMetrics.h), so what layout measured is
// what a screenshot draws: fixed advances per character class, lines broken at spaces,
// around CJK characters, inside over-long words and at line feeds.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"
#include "kit/ui/TextStyle.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct MeasuredText {
  Size size;      // width of the widest line, height of the lines with their spacing
  int lines = 0;  // lines used (0 for empty text)
};

// maxWidth 0: no limit; maxLines 0: no limit.
MeasuredText measureText(std::string_view utf8, const Font& font, double maxWidth = 0, int maxLines = 0,
                         double lineSpacing = 0);
MeasuredText measureText(const AttributedText& text, const Font& baseFont, double maxWidth = 0, int maxLines = 0);
// The width of one line of text (of the widest, with line feeds).
double textWidth(std::string_view utf8, const Font& font);

// One line of attributed text as it is drawn: pieces of runs, left to right.
struct TextPiece {
  std::string text;
  Font font;
  std::optional<Color> color;  // none: the view's own colour
  double x = 0;                // from the line's start
  double width = 0;
};
struct TextLine {
  std::vector<TextPiece> pieces;
  double width = 0;
};
// Attributed text broken into lines. Breaks fall where the text metrics would break
// the plain text set in the widest of the runs' fonts, so no line runs past maxWidth.
std::vector<TextLine> layoutText(const AttributedText& text, const Font& baseFont, double maxWidth = 0,
                                 int maxLines = 0);
// The line height attributed text uses: the tallest font among its non-empty runs.
double lineHeightOf(const AttributedText& text, const Font& baseFont);

}  // namespace kit
