/*
 * Keeps a label's text and hands measuring and line fitting to the shared text functions.
 * Attributed text wins wherever it is set, and the plain copy is kept in step with it.
 */
#include "kit/ui/Label.h"

#include "kit/ui/TextSize.h"

namespace kit {

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

std::shared_ptr<Label> Label::make(Rect frame, std::string text) {
  auto l = std::make_shared<Label>(frame);
  l->setText(std::move(text));
  return l;
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
}

void Label::setAttributedText(AttributedText text) {
  // The plain copy must be taken before the move below empties the argument.
  text_ = text.plainText();
  attributed_ = std::move(text);
}

Size Label::sizeThatFits(Size available) const {
  // Width 0 stands for no width limit, used for a single line or when no width is offered.
  double width = lines_ == 1 || available.width <= 0 ? 0 : available.width;
  if (attributed_) return measureText(*attributed_, font_, width, lines_).size;
  return measureText(text_, font_, width, lines_).size;
}

int Label::lineCount() const {
  double width = lines_ == 1 ? 0 : bounds().width();
  if (attributed_) return measureText(*attributed_, font_, width, lines_).lines;
  return measureText(text_, font_, width, lines_).lines;
}

ShownText Label::shown() const {
  const bool truncate = lineBreak_ != LineBreakMode::Clip;
  if (attributed_) return shownText(*attributed_, font_, bounds().size, lines_, truncate, minimumFontSize_);
  // Plain text is wrapped as one run so that both kinds go through the same fitting.
  return shownText(AttributedText().append(text_), font_, bounds().size, lines_, truncate, minimumFontSize_);
}

}  // namespace kit
