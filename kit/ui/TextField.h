#pragma once
// A one-line text field. Text set from code sends no events; what a user does (type,
// paste, delete, clear, return) goes through the delegate first: it is asked before
// every change, with the UTF-16 range replaced and the replacement, and may refuse.
// Editing begins and ends with the first responder; the delegate may refuse both.
#include "kit/gfx/Font.h"
#include "kit/ui/Control.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/TextStyle.h"

namespace kit {

class TextField;

enum class KeyboardKind { Default, Ascii, NumbersAndPunctuation, Url, NumberPad, PhonePad, NamePhonePad, Email, DecimalPad };
enum class ReturnKeyKind { Default, Go, Join, Next, Route, Search, Send, Done };
// When the clear button (or a side view) shows.
enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class BorderStyle { None, Line, Bezel, RoundedRect };
// The actions of the edit menu a field offers over its text.
enum class EditAction { Cut, Copy, Paste, Select, SelectAll };

class TextFieldDelegate {
public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // range: UTF-16 units of the current text; replacement: what goes there.
  virtual bool textFieldShouldChange(TextField&, TextRange /*range*/, const std::string& /*replacement*/) { return true; }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
  explicit TextField(Rect frame = {});
  static std::shared_ptr<TextField> make(Rect frame = {}) { return std::make_shared<TextField>(frame); }
  std::string_view kind() const override { return "TextField"; }

  const std::string& text() const { return text_; }
  // From code: no delegate question, no event; the caret goes to the end.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
  // The text as drawn: bullets for secure entry, the placeholder when empty.
  std::string displayText() const;
  const Font& font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardKind keyboardKind() const { return keyboard_; }
  void setKeyboardKind(KeyboardKind kind) { keyboard_ = kind; }
  ReturnKeyKind returnKeyKind() const { return returnKey_; }
  void setReturnKeyKind(ReturnKeyKind kind) { returnKey_ = kind; }
  BorderStyle borderStyle() const { return border_; }
  void setBorderStyle(BorderStyle style) { border_ = style; }
  ViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(ViewMode mode) { clearMode_ = mode; }
  bool isClearButtonShown() const;
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<View> view);
  ViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(ViewMode mode) { leftMode_ = mode, setNeedsLayout(); }
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  void setRightView(std::shared_ptr<View> view);
  ViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(ViewMode mode) { rightMode_ = mode, setNeedsLayout(); }
  // Whether a side view is set and its mode shows it now.
  bool isLeftViewShown() const { return leftView_ && shows(leftMode_); }
  bool isRightViewShown() const { return rightView_ && shows(rightMode_); }
  // Where things lie across the field, in its bounds, as the platform lays them out: the
  // side views at the edges (inside a drawn border's 7-point inset) while they show; the
  // clear button, while it shows, a 22-point column just left of the right view (at the
  // right edge without one); the text in what is left between them. Empty while the clear
  // button does not show.
  Rect clearButtonRect() const;
  Rect textRect() const;
  // The selection (a caret when empty), in UTF-16 units.
  TextRange selection() const { return selection_; }
  void setSelection(TextRange range);

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  bool isEditing() const { return isFirstResponder(); }

  // The edit menu (cut, copy, paste, select). Off: the field offers no action at all.
  void setEditMenuEnabled(bool enabled) { editMenu_ = enabled; }
  bool canPerformAction(EditAction) const { return editMenu_; }

  // What a user does. Typing begins editing when needed and asks the delegate once for
  // each character; each answers whether the text changed.
  bool type(std::string_view text);
  // Pasting goes through the edit menu: a field whose menu is off takes no paste.
  bool paste(std::string_view text);
  bool deleteBackward();
  bool replace(TextRange range, std::string_view replacement);
  // The clear button, while it shows: asks the delegate, empties the field.
  bool pressClear();
  // The return key: asks the delegate; onReturn runs when it answers yes.
  bool pressReturn();

  std::function<void(TextField&)> onEditingChanged;
  std::function<void(TextField&)> onEditingBegan;
  std::function<void(TextField&)> onEditingEnded;
  std::function<void(TextField&)> onReturn;

  bool canBecomeFirstResponder() const override { return isEnabled() && !isHidden(); }
  Size sizeThatFits(Size available) const override;
  void layoutSubviews() override;

protected:
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder() override;
  void didResignFirstResponder() override;
  void touchUpInside() override { becomeFirstResponder(); }

private:
  bool shows(ViewMode mode) const;
  // The room kept at each edge for the border and the side view that shows.
  double leftInset() const;
  double rightInset() const;

  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  KeyboardKind keyboard_ = KeyboardKind::Default;
  bool editMenu_ = true;
  ReturnKeyKind returnKey_ = ReturnKeyKind::Default;
  BorderStyle border_ = BorderStyle::None;
  ViewMode clearMode_ = ViewMode::Never;
  std::shared_ptr<View> leftView_, rightView_;
  ViewMode leftMode_ = ViewMode::Never, rightMode_ = ViewMode::Never;
  TextRange selection_;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace kit
