#pragma once
// A label: plain or attributed text in a font and colour, aligned, on one line or on
// several. A label takes no touches unless told to.
#include "kit/ui/TextSize.h"
#include "kit/ui/TextStyle.h"
#include "kit/ui/View.h"

#include <optional>

namespace kit {

class Label : public View {
public:
  explicit Label(Rect frame = {});
  static std::shared_ptr<Label> make(Rect frame = {}, std::string text = {});
  std::string_view kind() const override { return "Label"; }

  // The text shown; for attributed text, its runs joined.
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::optional<AttributedText>& attributedText() const { return attributed_; }
  void setAttributedText(AttributedText text);

  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  // 0: as many lines as the text needs.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines) { lines_ = lines < 0 ? 0 : lines; }
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreak_ = mode; }
  // A shadow: the text drawn once more in this colour, moved by the offset, under the
  // text itself. Clear (the default): no shadow.
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(Color color) { shadowColor_ = color; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }

  // A one-line text too wide for the label is shown in a smaller font, down to this
  // size in points; 0 (the default): down to three quarters of the font's size.
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) { minimumFontSize_ = size < 0 ? 0 : size; }

  // The size the text needs within the width (one line: any width).
  Size sizeThatFits(Size available) const override;
  // Lines the text takes at the label's width, up to numberOfLines.
  int lineCount() const;
  // What the label shows of its text within its bounds, as it draws it: no more lines than
  // numberOfLines allows and its height holds, the last one ending in "…" where text is
  // left over or runs wider than the label (cut at its edge with LineBreakMode::Clip).
  ShownText shown() const;

private:
  std::string text_;
  std::optional<AttributedText> attributed_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  Color shadowColor_ = Color::clear();
  Size shadowOffset_{0, -1};
  double minimumFontSize_ = 0;
};

}  // namespace kit
