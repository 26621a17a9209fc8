/*
 * Keeps a line of UTF-8 text with a selection in UTF-16 units and carries out a user's edits on
 * it. Typing, pasting and backspacing end in replace, which asks the delegate, splices the text
 * and moves the caret, while setText and pressClear write the text directly. Being the first
 * responder is the editing state: type and paste try to gain it, and replace refuses without it.
 * That state also decides, through shows, whether the side views and clear button appear and so
 * how much room the text gets.
 */
#include "kit/ui/TextField.h"

#include "kit/core/Text.h"

#include "kit/ui/TextSize.h"

#include <algorithm>

namespace kit {

TextField::TextField(Rect frame) : Control(frame) {
  setContentHorizontalAlignment(HorizontalAlignment::Left);
}

void TextField::setText(std::string text) {
  text_ = std::move(text);
  selection_ = {utf16Length(text_), 0};
}

std::string TextField::displayText() const {
  if (text_.empty()) return placeholder_;
  if (!secure_) return text_;
  std::string out;
  // One bullet stands for one code point, not one UTF-16 unit: an emoji outside the basic plane is
  // two units of the selection but one bullet here.
  for (size_t i = 0, n = toCodepoints(text_).size(); i < n; ++i) out += "\u2022";
  return out;
}

void TextField::setSelection(TextRange range) {
  // Clamping the location first keeps n - location from going below zero. In a text of 5 units,
  // {3, 10} becomes {3, 2} and {9, 1} becomes a caret at {5, 0}.
  size_t n = utf16Length(text_);
  if (range.location > n) range.location = n;
  if (range.length > n - range.location) range.length = n - range.location;
  selection_ = range;
}

bool TextField::shows(ViewMode mode) const {
  switch (mode) {
    case ViewMode::Never: return false;
    case ViewMode::Always: return true;
    case ViewMode::WhileEditing: return isEditing();
    case ViewMode::UnlessEditing: return !isEditing();
  }
  return false;
}

bool TextField::isClearButtonShown() const { return !text_.empty() && shows(clearMode_); }

namespace {
constexpr double kBorderInset = 7;
constexpr double kClearButtonWidth = 22;
}  // namespace

double TextField::leftInset() const {
  const double border = border_ == BorderStyle::None ? 0 : kBorderInset;
  // The wider of border and view counts, not their sum: in a bordered field a 30-point view gives
  // 30, a 4-point one gives 7.
  return isLeftViewShown() ? std::max(border, leftView_->frame().width()) : border;
}

double TextField::rightInset() const {
  const double border = border_ == BorderStyle::None ? 0 : kBorderInset;
  return isRightViewShown() ? std::max(border, rightView_->frame().width()) : border;
}

Rect TextField::clearButtonRect() const {
  if (!isClearButtonShown()) return {};
  const Rect b = bounds();
  return {b.maxX() - rightInset() - kClearButtonWidth, b.minY(), kClearButtonWidth, b.height()};
}

Rect TextField::textRect() const {
  const Rect b = bounds();
  const double left = leftInset();
  const double right = rightInset() + (isClearButtonShown() ? kClearButtonWidth : 0);
  // The right side uses the same sums as clearButtonRect, so the text ends where the button
  // begins: a bordered field 200 wide without side views has text from 7 to 171 and the button
  // from 171 to 193. A field too narrow for its insets gets width 0, not a negative one.
  return {b.minX() + left, b.minY(), std::max(0.0, b.width() - left - right), b.height()};
}

void TextField::setLeftView(std::shared_ptr<View> view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
}

void TextField::setRightView(std::shared_ptr<View> view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
}

void TextField::layoutSubviews() {
  // Side views keep their size, centred vertically at the edges, while their mode shows them.
  double h = bounds().height();
  if (leftView_) {
    Rect f = leftView_->frame();
    leftView_->setFrame({0, (h - f.height()) / 2, f.width(), f.height()});
    leftView_->setHidden(!shows(leftMode_));
  }
  if (rightView_) {
    Rect f = rightView_->frame();
    rightView_->setFrame({bounds().width() - f.width(), (h - f.height()) / 2, f.width(), f.height()});
    rightView_->setHidden(!shows(rightMode_));
  }
}

// The offered size is not used: the height stays one line even when text and placeholder are both
// empty.
Size TextField::sizeThatFits(Size) const {
  Size s = measureText(text_.empty() ? placeholder_ : text_, font_).size;
  return {s.width, font_.lineHeight()};
}

// ---- Editing

bool TextField::shouldBecomeFirstResponder() {
  auto d = delegate_.lock();
  return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  // An earlier selection is dropped whenever editing begins. This comes before the callbacks, so a
  // selection they set stands.
  selection_ = {utf16Length(text_), 0};
  // Side views shown while editing, or unless editing, change with the responder, so their hidden
  // flags must be set again.
  setNeedsLayout();
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  if (onEditingBegan) onEditingBegan(*this);
}

bool TextField::shouldResignFirstResponder() {
  auto d = delegate_.lock();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didResignFirstResponder() {
  setNeedsLayout();
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  if (onEditingEnded) onEditingEnded(*this);
}

bool TextField::replace(TextRange range, std::string_view replacement) {
  // Bytes that are no text are refused, never kept as a replacement character.
  if (!isEnabled() || !isEditing() || !isValidUtf8(replacement)) return false;
  // The delegate or onEditingChanged may let go of the last outside reference to the field; this
  // one keeps it alive until the method returns.
  auto keep = shared_from_this();
  // A trial splice whose result is not stored: a range past the end or through a surrogate pair
  // fails here, before the delegate is asked.
  auto changed = replaceUtf16(text_, range, replacement);
  if (!changed) return false;
  if (auto d = delegate_.lock(); d && !d->textFieldShouldChange(*this, range, std::string(replacement))) return false;
  // The delegate may have changed the text itself: apply the edit to what is there now.
  if (auto now = replaceUtf16(text_, range, replacement))
    text_ = std::move(*now);
  else
    return false;
  // The caret lands after what was inserted: replacing {2, 3} with "ab" puts it at 4. It is set
  // before onEditingChanged, so the callback sees text and caret in step.
  selection_ = {range.location + utf16Length(replacement), 0};
  if (onEditingChanged) onEditingChanged(*this);
  return true;
}

bool TextField::type(std::string_view text) {
  if (!isValidUtf8(text)) return false;
  if (!isEditing() && !becomeFirstResponder()) return false;
  bool any = false;
  std::u32string cps = toCodepoints(text);
  // The first accepted character replaces the selection and later ones follow at the caret. A
  // refused character is skipped and the rest still tried: "a1b" with digits refused types "ab"
  // and answers true.
  for (char32_t c : cps) {
    std::string one = fromCodepoints(std::u32string(1, c));
    if (replace(selection_, one)) any = true;
  }
  return any;
}

bool TextField::paste(std::string_view text) {
  if (!canPerformAction(EditAction::Paste)) return false;
  if (!isEditing() && !becomeFirstResponder()) return false;
  // The pasted text is one edit, so the delegate is asked once and takes or refuses it whole.
  return replace(selection_, text);
}

bool TextField::deleteBackward() {
  if (!isEditing()) return false;
  auto range = backspaceRange(text_, selection_);
  return range && replace(*range, "");
}

// Needs no editing state, unlike the other edits, and puts its own question to the delegate
// instead of textFieldShouldChange.
bool TextField::pressClear() {
  if (!isEnabled() || !isClearButtonShown()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  selection_ = {};
  if (onEditingChanged) onEditingChanged(*this);
  return true;
}

// Editing does not end here; a delegate or onReturn that wants it to must resign the responder.
bool TextField::pressReturn() {
  if (!isEditing()) return false;
  auto keep = shared_from_this();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldReturn(*this)) return false;
  if (onReturn) onReturn(*this);
  return true;
}

}  // namespace kit
