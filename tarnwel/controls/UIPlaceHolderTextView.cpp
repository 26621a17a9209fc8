/*
 * Lays a hint label behind the text and shows it only while there is no text. setPlaceholder()
 * just stores the words and asks for layout; layoutSubviews() makes, fills and sizes the label.
 * textChanged() then flips its alpha, reached through onChange or from setText().
 */
#include "tarnwel/controls/UIPlaceHolderTextView.h"

namespace tarnwel {

UIPlaceHolderTextView::UIPlaceHolderTextView(kit::Rect frame) : kit::TextView(frame) {
  onChange = [](kit::TextView& view) { static_cast<UIPlaceHolderTextView&>(view).textChanged(); };
}

void UIPlaceHolderTextView::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsLayout();
}

void UIPlaceHolderTextView::setText(std::string text) {
  kit::TextView::setText(std::move(text));
  textChanged();
}

void UIPlaceHolderTextView::textChanged() {
  if (placeholder_.empty()) return;
  if (auto label = viewWithTag(kPlaceHolderTag)) label->setAlpha(text().empty() ? 1 : 0);
}

void UIPlaceHolderTextView::layoutSubviews() {
  if (!placeholder_.empty()) {
    if (!placeHolderLabel_) {
      // The width leaves 8 on either side, so a view 320 wide gives 304; the height of 0 is a
      // start for sizeToFit() below. Font and colour are applied only here, so later changes to
      // them do not reach a label already made.
      placeHolderLabel_ = kit::Label::make({8, 8, bounds().width() - 16, 0});
      placeHolderLabel_->setLineBreakMode(kit::LineBreakMode::WordWrap);
      placeHolderLabel_->setNumberOfLines(0);
      placeHolderLabel_->setFont(font());
      placeHolderLabel_->setBackgroundColor(kit::Color::clear());
      placeHolderLabel_->setTextColor(placeholderColor_);
      // It starts transparent and is revealed at the end of the pass, so a view that already holds
      // text does not show it.
      placeHolderLabel_->setAlpha(0);
      placeHolderLabel_->setTag(kPlaceHolderTag);
      addSubview(placeHolderLabel_);
    }
    placeHolderLabel_->setText(placeholder_);
    placeHolderLabel_->sizeToFit();
    sendSubviewToBack(*placeHolderLabel_);
  }
  if (text().empty() && !placeholder_.empty())
    if (auto label = viewWithTag(kPlaceHolderTag)) label->setAlpha(1);
}

}  // namespace tarnwel
