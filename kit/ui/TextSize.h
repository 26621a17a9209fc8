#pragma once
// Text measurement for layout (size to fit, line counts). Until the kit's text metrics
// take over, one estimate stands in, in this one place: each character advances by
// the font size times a factor (CJK and other non-ASCII 1.0, ASCII digits 0.55,
// other ASCII 0.5); lines are broken at the width, character by character, and at
// line feeds.
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"
#include "kit/ui/TextStyle.h"

#include <string_view>

namespace kit {

struct MeasuredText {
  Size size;      // width of the widest line, height of the lines with their spacing
  int lines = 0;  // lines used (0 for empty text)
};

// maxWidth 0: no limit; maxLines 0: no limit.
MeasuredText measureText(std::string_view utf8, const Font& font, double maxWidth = 0, int maxLines = 0,
                         double lineSpacing = 0);
MeasuredText measureText(const AttributedText& text, const Font& baseFont, double maxWidth = 0, int maxLines = 0);
double textWidth(std::string_view utf8, const Font& font);

}  // namespace kit
