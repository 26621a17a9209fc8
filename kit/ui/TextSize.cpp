#include "kit/ui/TextSize.h"

#include "kit/gfx/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

MeasuredText measured(double widest, int lines, double lineHeight, double maxWidth, double lineSpacing) {
  if (lines == 0) return {};
  if (maxWidth > 0) widest = std::min(widest, maxWidth);
  double height = lines * lineHeight + (lines - 1) * lineSpacing;
  return {{std::ceil(widest - 1e-9), std::ceil(height - 1e-9)}, lines};
}

bool droppable(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

}  // namespace

double textWidth(std::string_view utf8, const Font& font) { return TextMetrics::width(utf8, font); }

MeasuredText measureText(std::string_view utf8, const Font& font, double maxWidth, int maxLines, double lineSpacing) {
  auto lines = TextMetrics::lines(utf8, font, maxWidth, maxLines);
  double widest = 0;
  for (const auto& l : lines) widest = std::max(widest, TextMetrics::width(l, font));
  return measured(widest, static_cast<int>(lines.size()), font.lineHeight(), maxWidth, lineSpacing);
}

double lineHeightOf(const AttributedText& text, const Font& baseFont) {
  double h = baseFont.lineHeight();
  for (const auto& run : text.runs)
    if (!run.text.empty() && run.font) h = std::max(h, run.font->lineHeight());
  return h;
}

std::vector<TextLine> layoutText(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines) {
  // Each code point of the plain text with the run it belongs to.
  std::u32string plain;
  std::vector<size_t> runOf;
  Font widest = baseFont;
  auto wideness = [](const Font& f) { return f.size * (f.isBold() ? 1.05 : 1.0); };
  for (size_t r = 0; r < text.runs.size(); ++r) {
    const auto& run = text.runs[r];
    const Font& f = run.font ? *run.font : baseFont;
    if (!run.text.empty() && wideness(f) > wideness(widest)) widest = f;
    for (char32_t c : TextMetrics::decodeUtf8(run.text)) {
      plain += c;
      runOf.push_back(r);
    }
  }
  std::string utf8;
  for (char32_t c : plain) TextMetrics::appendUtf8(utf8, c);
  auto broken = TextMetrics::lines(utf8, widest, maxWidth, maxLines);

  // Walk the plain text along the lines: what a line lacks there are the spaces and
  // line feeds dropped at its break.
  std::vector<TextLine> out;
  size_t at = 0;
  for (const auto& lineText : broken) {
    TextLine line;
    for (char32_t c : TextMetrics::decodeUtf8(lineText)) {
      while (at < plain.size() && plain[at] != c && droppable(plain[at])) ++at;
      if (at >= plain.size()) break;
      size_t r = runOf[at++];
      const auto& run = text.runs[r];
      const Font& f = run.font ? *run.font : baseFont;
      bool same = !line.pieces.empty() && line.pieces.back().font == f && line.pieces.back().color == run.color;
      if (!same) line.pieces.push_back({{}, f, run.color, line.width, 0});
      auto& piece = line.pieces.back();
      TextMetrics::appendUtf8(piece.text, c);
      double w = TextMetrics::advance(c, f);
      piece.width += w;
      line.width += w;
    }
    out.push_back(std::move(line));
  }
  return out;
}

MeasuredText measureText(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines) {
  auto lines = layoutText(text, baseFont, maxWidth, maxLines);
  double widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  return measured(widest, static_cast<int>(lines.size()), lineHeightOf(text, baseFont), maxWidth, text.lineSpacing);
}

}  // namespace kit
