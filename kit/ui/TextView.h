/*
 * Keeps the text, look and selection of an editable view, and declares the hooks that allow,
 * refuse or follow its editing. Being edited is the same as being first responder, so no separate
 * flag is kept. A touch or the first typed or pasted text asks for that state, the "should" hooks
 * may refuse it, and the "did" hooks report the change.
 */
#pragma once
// A text view: several lines of text with a placeholder shown while it is empty.
// Like a text field, text set from code sends nothing, and what a user types goes
// through the delegate first (UTF-16 ranges), then onChange.
#include "kit/gfx/Font.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace kit {

class TextView;

// Each question is answered yes by default, so a delegate overrides just what it cares about.
class TextViewDelegate {
public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  // Asked while text() still holds the old text; false drops the change. Typing asks once for each
  // code point, pasting once for the whole text.
  virtual bool textViewShouldChange(TextView&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public View {
public:
  explicit TextView(Rect frame = {});
  // A view that takes edits must be owned by a shared_ptr, because replace() calls
  // shared_from_this().
  static std::shared_ptr<TextView> make(Rect frame = {}) { return std::make_shared<TextView>(frame); }
  std::string_view kind() const override { return "TextView"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  bool isPlaceholderShown() const { return text_.empty() && !placeholder_.empty(); }
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color color) { placeholderColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  KeyboardKind keyboardKind() const { return keyboard_; }
  void setKeyboardKind(KeyboardKind kind) { keyboard_ = kind; }
  ReturnKeyKind returnKeyKind() const { return returnKey_; }
  void setReturnKeyKind(ReturnKeyKind kind) { returnKey_ = kind; }
  TextRange selection() const { return selection_; }

  // Held weakly, so the caller keeps the delegate alive. Once it is gone, editing goes on as if it
  // had agreed to everything.
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool isEditing() const { return isFirstResponder(); }

  // What a user does (the return key types a line feed).
  bool type(std::string_view text);
  bool paste(std::string_view text);
  // Does not begin editing by itself, unlike type() and paste(): false when the view is not being
  // edited.
  bool deleteBackward();
  // False when the view is not editable or not being edited, the bytes are not valid UTF-8, the
  // range cannot be replaced or the delegate refuses.
  bool replace(TextRange range, std::string_view replacement);

  // Runs after the delegate's textViewDidChange, with the new text and caret in place.
  std::function<void(TextView&)> onChange;
  std::function<void(TextView&)> onEditingBegan;
  std::function<void(TextView&)> onEditingEnded;

  bool canBecomeFirstResponder() const override { return editable_ && !isHidden(); }
  void touchEnded(const Touch& touch) override;

protected:
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder() override;
  void didResignFirstResponder() override;

private:
  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  Color placeholderColor_ = Color::rgb(199, 199, 205);
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  KeyboardKind keyboard_ = KeyboardKind::Default;
  ReturnKeyKind returnKey_ = ReturnKeyKind::Default;
  // In UTF-16 units of text_. It returns to the end of the text on setText() and whenever editing
  // begins.
  TextRange selection_;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace kit
