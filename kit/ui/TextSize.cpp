/*
 * Measures text, breaks it into lines and fits it to a box, with widths taken from TextMetrics.
 * Attributed text is joined into plain code points, broken with a single font, then walked again
 * so that its lines become pieces of one font and colour. shownText builds on that: it limits the
 * lines to the box, shrinks a one-line text, cuts with an ellipsis and reports which part of the
 * plain text is left. The positions kept by layoutRuns are what tie a laid-out line back to that
 * plain text.
 */
#include "kit/ui/TextSize.h"

#include "kit/gfx/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

MeasuredText measured(double widest, int lines, double lineHeight, double maxWidth, double lineSpacing) {
  if (lines == 0) return {};
  if (maxWidth > 0) widest = std::min(widest, maxWidth);
  // Spacing lies between lines, not after the last: 3 lines of 20 with spacing 4 make 68.
  double height = lines * lineHeight + (lines - 1) * lineSpacing;
  // The small subtraction keeps rounding noise from adding a point: 20.0000000001 stays 20, while
  // 20.1 becomes 21.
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
  // The base font sets the least height, so runs in smaller fonts do not lower the line.
  double h = baseFont.lineHeight();
  for (const auto& run : text.runs)
    if (!run.text.empty() && run.font) h = std::max(h, run.font->lineHeight());
  return h;
}

namespace {

// Attributed text broken into lines; for each line, where each of its code points stands
// in the plain text (`plain`).
std::vector<TextLine> layoutRuns(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines,
                                 std::u32string& plain, std::vector<std::vector<size_t>>* positions) {
  // Each code point of the plain text with the run it belongs to.
  std::vector<size_t> runOf;
  Font widest = baseFont;
  // The break takes one font, so the one reckoned widest is chosen, bold counting 5% more:
  // 16-point bold counts as 16.8 and loses to 17-point regular.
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
  // Runs on across the lines without going back, so a repeated character is matched to its own
  // place and run.
  size_t at = 0;
  for (const auto& lineText : broken) {
    TextLine line;
    std::vector<size_t> where;
    for (char32_t c : TextMetrics::decodeUtf8(lineText)) {
      while (at < plain.size() && plain[at] != c && droppable(plain[at])) ++at;
      if (at >= plain.size()) break;
      where.push_back(at);
      size_t r = runOf[at++];
      const auto& run = text.runs[r];
      const Font& f = run.font ? *run.font : baseFont;
      // Neighbouring runs of equal font and colour share a piece; a new piece starts where the
      // line so far ends.
      bool same = !line.pieces.empty() && line.pieces.back().font == f && line.pieces.back().color == run.color;
      if (!same) line.pieces.push_back({{}, f, run.color, line.width, 0});
      auto& piece = line.pieces.back();
      TextMetrics::appendUtf8(piece.text, c);
      double w = TextMetrics::advance(c, f);
      piece.width += w;
      line.width += w;
    }
    out.push_back(std::move(line));
    if (positions) positions->push_back(std::move(where));
  }
  return out;
}

constexpr char32_t kEllipsis = U'\u2026';
// A line too big for its one-line box is made no smaller than this share of its size.
constexpr double kLeastScale = 0.75;

// A code point of a laid-out line with the piece it belongs to.
struct LineChar {
  char32_t c;
  size_t piece;
};

std::vector<LineChar> charsOf(const TextLine& line) {
  std::vector<LineChar> chars;
  for (size_t p = 0; p < line.pieces.size(); ++p)
    for (char32_t c : TextMetrics::decodeUtf8(line.pieces[p].text)) chars.push_back({c, p});
  return chars;
}

// How many of the line's code points fit with a closing "…".
size_t keptBeforeEllipsis(const TextLine& line, const std::vector<LineChar>& chars, double maxWidth) {
  auto numeral = [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U'.' || c == U','; };
  size_t kept = 0;
  double used = 0;
  while (kept < chars.size()) {
    const Font& f = line.pieces[chars[kept].piece].font;
    const double w = TextMetrics::advance(chars[kept].c, f);
    // Room for the ellipsis is held back at each step, in the font of the character tried, so the
    // closing mark still fits when the loop stops.
    if (used + w + TextMetrics::advance(kEllipsis, f) > maxWidth + 1e-9) break;
    used += w;
    ++kept;
  }
  // A number is not cut in two, as its first digits would read as another number: if "Total 1,234"
  // has room up to "1,2", the cut goes back to before the "1". A line that is all number can end
  // with nothing kept.
  if (kept < chars.size() && numeral(chars[kept].c))
    while (kept > 0 && numeral(chars[kept - 1].c)) --kept;
  return kept;
}

// The line's first `kept` code points, then "…" in the font and colour of the last kept.
TextLine cutLine(const TextLine& line, const std::vector<LineChar>& chars, size_t kept) {
  TextLine out;
  auto add = [&](char32_t c, const TextPiece& like) {
    if (out.pieces.empty() || out.pieces.back().font != like.font || out.pieces.back().color != like.color)
      out.pieces.push_back({{}, like.font, like.color, out.width, 0});
    TextPiece& piece = out.pieces.back();
    TextMetrics::appendUtf8(piece.text, c);
    const double w = TextMetrics::advance(c, like.font);
    piece.width += w;
    out.width += w;
  };
  for (size_t i = 0; i < kept; ++i) add(chars[i].c, line.pieces[chars[i].piece]);
  // With nothing kept the ellipsis takes the style of the first piece; a line without pieces, such
  // as a blank one, gets none.
  if (!line.pieces.empty()) add(kEllipsis, line.pieces[kept > 0 ? chars[kept - 1].piece : 0]);
  return out;
}

// Font size, offset and width must scale together, or the pieces would drift apart or overlap.
void scaleLine(TextLine& line, double k) {
  for (auto& p : line.pieces) {
    p.font.size *= k;
    p.x *= k;
    p.width *= k;
  }
  line.width *= k;
}

}  // namespace

std::vector<TextLine> layoutText(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines) {
  std::u32string plain;
  return layoutRuns(text, baseFont, maxWidth, maxLines, plain, nullptr);
}

TextLine truncatedLine(const TextLine& line, double maxWidth, bool more) {
  // With more set, the ellipsis is added even to a line that fits, to tell that further text
  // follows.
  if (!more && line.width <= maxWidth + 1e-9) return line;
  const auto chars = charsOf(line);
  return cutLine(line, chars, keptBeforeEllipsis(line, chars, maxWidth));
}

double ShownText::height() const {
  const double n = static_cast<double>(lines.size());
  return n * lineHeight + std::max(0.0, n - 1) * lineSpacing;
}

ShownText shownText(const AttributedText& text, const Font& baseFont, Size box, int maxLines, bool truncate,
                    double leastSize) {
  ShownText out;
  const bool oneLine = maxLines == 1;
  std::u32string plain;
  std::vector<std::vector<size_t>> positions;
  // A one-line text is laid out without the box's width, since it is shrunk or cut below instead
  // of wrapped. The line limit is 0 here so that lines beyond the room are still counted and can
  // mark the text as cut.
  out.lines = layoutRuns(text, baseFont, oneLine ? 0 : box.width, 0, plain, &positions);
  out.lineHeight = lineHeightOf(text, baseFont);
  out.lineSpacing = text.lineSpacing;
  size_t room = out.lines.size();
  if (maxLines > 0) room = std::min(room, static_cast<size_t>(maxLines));
  if (!oneLine && out.lineHeight > 0) {
    // A line is held when its letters are: the lines stand centred in the box, and the
    // leading over the first line's letters and under the last's (a twelfth of a line's
    // height each, kit/gfx/TextMetrics.h) may reach past it.
    const double step = out.lineHeight + out.lineSpacing;
    // The spacing is added once because n lines have n - 1 gaps. With lines of 24, no spacing and
    // a box of 70, (70 + 4) / 24 gives 3 lines, though they measure 72. The next line holds at
    // least one line however low the box.
    const double held = std::floor((box.height + out.lineSpacing + out.lineHeight / 6 + 1e-9) / step);
    room = std::min(room, static_cast<size_t>(std::max(1.0, held)));
  }
  const bool more = room < out.lines.size();
  out.lines.resize(room);
  // Besides guarding back(), this keeps room - 1 below from wrapping round: room is 0 just when
  // the layout gave no lines.
  if (out.lines.empty()) return out;
  TextLine& last = out.lines.back();
  if (oneLine) {
    const Font& end = last.pieces.empty() ? baseFont : last.pieces.back().font;
    // When further lines are dropped, the ellipsis counts towards the width, so shrinking makes
    // room for it too.
    const double width = last.width + (more && truncate ? TextMetrics::advance(kEllipsis, end) : 0);
    double k = 1;
    if (width > box.width + 1e-9 && width > 0) k = std::min(k, box.width / width);
    if (out.lineHeight > box.height + 1e-9 && out.lineHeight > 0) k = std::min(k, box.height / out.lineHeight);
    // A least size of 12 on a base of 16 gives 0.75; one above the base size is held to 1, so text
    // is not enlarged.
    const double least = leastSize > 0 && baseFont.size > 0 ? std::min(1.0, leastSize / baseFont.size) : kLeastScale;
    // A line of 120 in a box of 100 shrinks to about 0.83 and fits. One of 200 would need 0.5,
    // stops at a floor of 0.75 and is still 150 wide, so it is cut below.
    out.scale = std::max(k, least);
    scaleLine(last, out.scale);
    out.lineHeight *= out.scale;
    out.lineSpacing *= out.scale;
  }
  const std::vector<size_t>& where = positions[room - 1];
  // A blank last line has no positions of its own, so the shown text then ends after the last
  // character of the line before, or at 0 if there is none.
  size_t shownUpTo = where.empty() ? (room > 1 && !positions[room - 2].empty() ? positions[room - 2].back() + 1 : 0)
                                   : where.back() + 1;
  out.cut = more || last.width > box.width + 1e-9;
  if (out.cut && truncate) {
    const auto chars = charsOf(last);
    const size_t kept = keptBeforeEllipsis(last, chars, box.width);
    // where and chars run in step, so the last kept character gives its place in the plain text.
    // With none kept, the text stops at this line's first character and the earlier lines stay.
    if (kept < where.size()) shownUpTo = kept > 0 ? where[kept - 1] + 1 : where.front();
    last = cutLine(last, chars, kept);
  }
  if (!out.cut) {
    out.text = text.plainText();
    return out;
  }
  // Copying from the plain text, not from the lines, brings back the spaces and line feeds dropped
  // at the breaks between shown lines.
  for (size_t i = 0; i < shownUpTo && i < plain.size(); ++i) TextMetrics::appendUtf8(out.text, plain[i]);
  if (truncate) out.text += "\u2026";
  return out;
}

MeasuredText measureText(const AttributedText& text, const Font& baseFont, double maxWidth, int maxLines) {
  auto lines = layoutText(text, baseFont, maxWidth, maxLines);
  double widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.width);
  return measured(widest, static_cast<int>(lines.size()), lineHeightOf(text, baseFont), maxWidth, text.lineSpacing);
}

}  // namespace kit
