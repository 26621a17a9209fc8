/*
 * Carries a user's edits and the start and end of editing. Typing, pasting and backspacing all go
 * through replace(), which asks the delegate first, then changes the text and moves the caret, and
 * last tells the delegate and onChange.
 */
#include "kit/ui/TextView.h"

#include "kit/core/Text.h"

namespace kit {

TextView::TextView(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

void TextView::setText(std::string text) {
  text_ = std::move(text);
  // The caret goes to the end, counted in UTF-16 units rather than bytes: "a😀" is five bytes but
  // gives 3.
  selection_ = {utf16Length(text_), 0};
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  if (!editable) resignFirstResponder();
}

void TextView::touchEnded(const Touch&) { becomeFirstResponder(); }

bool TextView::shouldBecomeFirstResponder() {
  auto d = delegate_.lock();
  return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  selection_ = {utf16Length(text_), 0};
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
  if (onEditingBegan) onEditingBegan(*this);
}

bool TextView::shouldResignFirstResponder() {
  auto d = delegate_.lock();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didResignFirstResponder() {
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
  if (onEditingEnded) onEditingEnded(*this);
}

bool TextView::replace(TextRange range, std::string_view replacement) {
  // Bytes that are no text are refused, never kept as a replacement character.
  if (!editable_ || !isEditing() || !isValidUtf8(replacement)) return false;
  // The delegate or onChange may drop the last owner of this view while the method still runs.
  auto keep = shared_from_this();
  // A trial whose result is dropped, so that the delegate is not asked about a range that cannot
  // be replaced.
  if (!replaceUtf16(text_, range, replacement)) return false;
  auto d = delegate_.lock();
  if (d && !d->textViewShouldChange(*this, range, std::string(replacement))) return false;
  // Worked out afresh, since the delegate may have set other text while it was asked.
  auto changed = replaceUtf16(text_, range, replacement);
  if (!changed) return false;
  text_ = std::move(*changed);
  selection_ = {range.location + utf16Length(replacement), 0};
  if (d) d->textViewDidChange(*this);
  if (onChange) onChange(*this);
  return true;
}

bool TextView::type(std::string_view text) {
  if (!isValidUtf8(text)) return false;
  if (!isEditing() && !becomeFirstResponder()) return false;
  bool any = false;
  // Each code point is a change of its own at the current selection, so a refused one is left out
  // and the rest still go in.
  for (char32_t c : toCodepoints(text))
    if (replace(selection_, fromCodepoints(std::u32string(1, c)))) any = true;
  return any;
}

bool TextView::paste(std::string_view text) {
  if (!isEditing() && !becomeFirstResponder()) return false;
  return replace(selection_, text);
}

bool TextView::deleteBackward() {
  if (!isEditing()) return false;
  auto range = backspaceRange(text_, selection_);
  return range && replace(*range, "");
}

}  // namespace kit
