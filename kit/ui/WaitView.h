#pragma once
// A wait view: a spinner and a text in a dark box, over a cover that takes every
// touch of what it covers (the key window, or one view) until hidden, unless it is
// set to let touches through to what lies under it.
#include "kit/ui/View.h"

namespace kit {

class ActivityIndicator;
class Label;

class WaitView final : public View {
public:
  explicit WaitView(std::string text = {});
  static std::shared_ptr<WaitView> make(std::string text = {}) { return std::make_shared<WaitView>(std::move(text)); }
  // The front-most wait view shown on the key window (on its overlay or inside a screen).
  static std::shared_ptr<WaitView> shown();
  std::string_view kind() const override { return "WaitView"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Over the key window.
  void show();
  // Over a view, covering its bounds.
  void showIn(View& view);
  void hide();
  bool isShowing() const { return superview() != nullptr; }
  // Whether touches pass through the wait view to what it covers (not by default).
  bool passesTouches() const { return passesTouches_; }
  void setPassesTouches(bool passes) { passesTouches_ = passes; }
  bool pointInside(Point p) const override { return !passesTouches_ && View::pointInside(p); }
  const std::shared_ptr<ActivityIndicator>& indicator() const { return indicator_; }

  void layoutSubviews() override;

private:
  std::string text_;
  bool passesTouches_ = false;
  std::shared_ptr<View> box_;
  std::shared_ptr<ActivityIndicator> indicator_;
  std::shared_ptr<Label> label_;
};

}  // namespace kit
