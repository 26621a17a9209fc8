#include "kit/ui/TextSize.h"

#include "kit/ui/TextRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

double advance(char32_t c, double size) {
  if (c >= 0x80) return size;
  if (c >= '0' && c <= '9') return size * 0.55;
  return size * 0.5;
}

struct Glyph {
  char32_t c;
  double advance;
};

MeasuredText layout(const std::vector<Glyph>& glyphs, double lineHeight, double maxWidth, int maxLines,
                    double lineSpacing) {
  if (glyphs.empty()) return {};
  double widest = 0, line = 0;
  int lines = 1;
  bool lineHasText = false;
  for (const auto& g : glyphs) {
    if (g.c == '\n') {
      widest = std::max(widest, line);
      line = 0;
      lineHasText = false;
      ++lines;
      continue;
    }
    if (maxWidth > 0 && lineHasText && line + g.advance > maxWidth + 1e-9) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += g.advance;
    lineHasText = true;
  }
  widest = std::max(widest, line);
  if (maxLines > 0) lines = std::min(lines, maxLines);
  if (maxWidth > 0) widest = std::min(widest, maxWidth);
  double height = lines * lineHeight + (lines - 1) * lineSpacing;
  return {{std::ceil(widest), std::ceil(height)}, lines};
}

}  // namespace

double textWidth(std::string_view utf8, const Font& font) {
  double w = 0;
  for (char32_t c : toCodepoints(utf8)) w += advance(c, font.size);
  return w;
}

MeasuredText measureText(std::string_view utf8, const Font& font, double maxWidth, int maxLines, double lineSpacing) {
  std::vector<Glyph> glyphs;
  for (char32_t c : toCodepoints(utf8)) glyphs.push_back({c, advance(c, font.size)});
  return layout(glyphs, font.lineHeight(), maxWidth, maxLines, lineSpacing);
}

MeasuredText measureText(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines) {
  std::vector<Glyph> glyphs;
  double lineHeight = baseFont.lineHeight();
  for (const auto& run : text.runs) {
    const Font& f = run.font ? *run.font : baseFont;
    if (!run.text.empty()) lineHeight = std::max(lineHeight, f.lineHeight());
    for (char32_t c : toCodepoints(run.text)) glyphs.push_back({c, advance(c, f.size)});
  }
  return layout(glyphs, lineHeight, maxWidth, maxLines, text.lineSpacing);
}

}  // namespace kit
