/*
 * Keeps the buttons in two parallel lists, entries_ for title, style and callback and buttons_ for
 * the views, so one index serves both. show puts the dialog on the key window's overlay; press and
 * dismiss take it off and report through onDismiss. Whether it shows is read from its superview,
 * so a second press after removal does nothing.
 */
#include "kit/ui/Dialog.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

namespace kit {

std::vector<std::shared_ptr<View>> keyWindowOverlayViews() {
  if (!UiContext::exists()) return {};
  auto w = UiContext::current().keyWindow();
  if (!w) return {};
  return w->overlay()->subviews();
}

Dialog::Dialog(Rect frame) : View(frame) { setAutoresizingMask(FlexibleSize); }

int Dialog::addButton(std::string title, DialogButtonStyle style, std::function<void()> onPress) {
  int index = static_cast<int>(entries_.size());
  auto b = Button::withTitle(title);
  b->setTitleColor(buttonTitleColor(style));
  if (style == DialogButtonStyle::Cancel) b->titleLabel()->setFont(Font::boldSystem(17));
  else b->titleLabel()->setFont(Font::system(17));
  b->setBackgroundColor(Color::white(0.97));
  // A bare this, since the dialog owns the button: a shared pointer here would make a cycle that
  // keeps both alive. The index stays right because buttons are only appended.
  b->onTap = [this, index](Button&) { press(index); };
  entries_.push_back({std::move(title), style, std::move(onPress)});
  buttons_.push_back(b);
  setNeedsLayout();
  return index;
}

Color Dialog::buttonTitleColor(DialogButtonStyle style) {
  return style == DialogButtonStyle::Destructive ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255);
}

std::string Dialog::buttonTitle(int index) const {
  return index >= 0 && index < buttonCount() ? entries_[index].title : std::string{};
}

DialogButtonStyle Dialog::buttonStyle(int index) const {
  return index >= 0 && index < buttonCount() ? entries_[index].style : DialogButtonStyle::Default;
}

int Dialog::cancelButtonIndex() const {
  for (int i = 0; i < buttonCount(); ++i)
    if (entries_[i].style == DialogButtonStyle::Cancel) return i;
  return -1;
}

const std::shared_ptr<Button>& Dialog::button(int index) const {
  // The result is a reference, so an index out of range needs a null pointer that outlives the
  // call.
  static const std::shared_ptr<Button> none;
  return index >= 0 && index < buttonCount() ? buttons_[index] : none;
}

void Dialog::show() {
  if (isShowing() || noticesHeld()) return;
  auto w = UiContext::exists() ? UiContext::current().keyWindow() : nullptr;
  if (!w) return;
  // A dialog takes the keyboard away from whatever was being typed into.
  w->endEditing(true);
  setFrame(w->bounds());
  w->overlay()->addSubview(shared_from_this());
  setNeedsLayout();
  layoutIfNeeded();
  didShow();
}

bool Dialog::press(int index) {
  if (!isShowing() || index < 0 || index >= buttonCount()) return false;
  // The overlay may hold the last reference to the dialog; keep holds it until the callbacks have
  // run.
  auto keep = shared_from_this();
  removeFromSuperview();
  // Runs a copy, so a callback that adds a button, and so may reallocate entries_, does not
  // destroy the function being run.
  if (auto action = entries_[index].onPress) action();
  if (auto done = onDismiss) done(index);
  return true;
}

bool Dialog::press(std::string_view title) {
  // The first button with the title wins; a later one of the same title is reached by index.
  for (int i = 0; i < buttonCount(); ++i)
    if (entries_[i].title == title) return press(i);
  return false;
}

void Dialog::dismiss(int buttonIndex) {
  if (!isShowing()) return;
  auto keep = shared_from_this();
  removeFromSuperview();
  if (auto done = onDismiss) done(buttonIndex);
}

}  // namespace kit
