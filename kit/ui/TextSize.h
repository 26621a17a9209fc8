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

// The line cut at its end so that it and a closing "…" fit maxWidth; a number is shown
// whole or not at all, so the cut falls before a run of digits rather than inside it.
// With more (text follows that is not shown) the "…" is added even when the line fits.
TextLine truncatedLine(const TextLine& line, double maxWidth, bool more = false);

// What a text shows in a box, as a label draws it: broken into lines at the box's width
// unless it holds one line (then only where the text breaks its line); no more lines than
// maxLines (0: any) nor than the box's height holds (the leading over the first line's
// letters and under the last's may reach past it), but at least one; the last line shown
// ends in "…" when text is left over or it runs wider than the box (without truncation,
// it is cut at the box's edge). One line too big for its box is first made smaller, down
// to three quarters of its size, or down to `leastSize` points when that is given (a
// label told to shrink its font to fit). Nothing of it lies outside the box but what is
// cut there.
struct ShownText {
  std::vector<TextLine> lines;  // pieces at the shown size
  double lineHeight = 0;        // of one line, at the shown size
  double lineSpacing = 0;       // between two lines, at the shown size
  double scale = 1;             // the shown size over the set size
  std::string text;             // the text as shown: up to where it is cut, then "…"
  bool cut = false;             // some of the text is not shown
  // The height of the lines with the spacing between them.
  double height() const;
};
ShownText shownText(const AttributedText& text, const Font& baseFont, Size box, int maxLines, bool truncate = true,
                    double leastSize = 0);

}  // namespace kit
