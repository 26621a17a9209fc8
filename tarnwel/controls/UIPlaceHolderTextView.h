#pragma once
// A text view with a placeholder of its own: a label (tag 999) at (8, 8) in the text
// view's font and `placeholderColor` that shows while the text is empty and the
// placeholder is not. The label is made at the first layout pass with a placeholder
// and follows the text as the user types (textChanged) and as code sets it.
// Screens that set onChange themselves call textChanged() from it.
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <string>

namespace tarnwel {

class UIPlaceHolderTextView final : public kit::TextView {
public:
  static constexpr int kPlaceHolderTag = 999;

  explicit UIPlaceHolderTextView(kit::Rect frame = {});
  static std::shared_ptr<UIPlaceHolderTextView> make(kit::Rect frame = {}) {
    return std::make_shared<UIPlaceHolderTextView>(frame);
  }

  // The view's own placeholder (the text view's built-in one stays empty).
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  kit::Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(kit::Color color) { placeholderColor_ = color; }
  // Nothing until the first layout pass with a placeholder.
  const std::shared_ptr<kit::Label>& placeHolderLabel() const { return placeHolderLabel_; }

  // Text from code: the placeholder hides or shows with it.
  void setText(std::string text);
  // The text changed: the placeholder shows only while the text is empty.
  void textChanged();

  void layoutSubviews() override;

private:
  std::string placeholder_;
  kit::Color placeholderColor_ = kit::Color::white(2.0 / 3);
  std::shared_ptr<kit::Label> placeHolderLabel_;
};

}  // namespace tarnwel
