#pragma once
// What alerts and action sheets share: a list of buttons with styles (default,
// cancel, destructive) and callbacks, shown as real views on the key window's
// overlay, dismissed by a button. Pressing a button (as the user does) removes the
// dialog, runs the button's callback, then onDismiss with the button's index.
#include "kit/ui/View.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Button;

enum class DialogButtonStyle { Default, Cancel, Destructive };

class Dialog : public View {
public:
  // Answers the new button's index.
  int addButton(std::string title, DialogButtonStyle style = DialogButtonStyle::Default,
                std::function<void()> onPress = {});
  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  std::string buttonTitle(int index) const;
  DialogButtonStyle buttonStyle(int index) const;
  // The first cancel button's index, or -1.
  int cancelButtonIndex() const;
  const std::shared_ptr<Button>& button(int index) const;

  void show();
  bool isShowing() const { return superview() != nullptr; }
  // As the user does; false when there is no such button.
  bool press(int index);
  bool press(std::string_view title);
  // From code: removes the dialog and runs onDismiss with the index, no button callback.
  void dismiss(int buttonIndex);

  std::function<void(int buttonIndex)> onDismiss;

protected:
  explicit Dialog(Rect frame = {});
  struct Entry {
    std::string title;
    DialogButtonStyle style;
    std::function<void()> onPress;
  };
  // Runs once the dialog is on the window and laid out (a sheet starts its rise here).
  virtual void didShow() {}
  // A button's title colour in the platform's look: red when destructive, else blue.
  static Color buttonTitleColor(DialogButtonStyle style);
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

private:
  std::vector<Entry> entries_;
  std::vector<std::shared_ptr<Button>> buttons_;
};

// The views on the key window's overlay, back to front.
std::vector<std::shared_ptr<View>> keyWindowOverlayViews();

// The overlay views of a kind on the key window, front-most last.
template <class T>
std::vector<std::shared_ptr<T>> shownOnKeyWindow() {
  std::vector<std::shared_ptr<T>> out;
  for (auto& v : keyWindowOverlayViews())
    if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
  return out;
}

}  // namespace kit
