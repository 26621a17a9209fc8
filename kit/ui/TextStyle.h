#pragma once
// How text is set: alignment, line breaking, and attributed text made of runs that
// each may carry their own colour and font.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/TextAlignment.h"

#include <optional>
#include <string>
#include <vector>

namespace kit {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// A piece of text with what differs from the label's own colour and font.
struct TextRun {
  std::string text;
  std::optional<Color> color;
  std::optional<Font> font;
  bool operator==(const TextRun&) const = default;
};

// Text in runs, built by appending: AttributedText().append("共").append("12", red).
struct AttributedText {
  std::vector<TextRun> runs;
  double lineSpacing = 0;  // extra space between lines, in points
  bool operator==(const AttributedText&) const = default;

  AttributedText& append(std::string text, std::optional<Color> color = {}, std::optional<Font> font = {}) {
    runs.push_back({std::move(text), color, font});
    return *this;
  }
  std::string plainText() const {
    std::string out;
    for (const auto& r : runs) out += r.text;
    return out;
  }
};

}  // namespace kit
