/*
 * Declares a spinner whose style fixes its size and first colour, and whose start and stop calls
 * drive the view's hidden state.
 */
#pragma once
// A spinner: animating or not; hidden while stopped unless told otherwise.
#include "kit/ui/View.h"

namespace kit {

class ActivityIndicator final : public View {
public:
  enum class Style { White, WhiteLarge, Gray };
  explicit ActivityIndicator(Style style = Style::White);
  static std::shared_ptr<ActivityIndicator> make(Style style = Style::White) {
    return std::make_shared<ActivityIndicator>(style);
  }
  std::string_view kind() const override { return "ActivityIndicator"; }

  Style style() const { return style_; }
  Color color() const { return color_; }
  // Replaces the colour chosen from the style; style() still reports the original one.
  void setColor(Color color) { color_ = color; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

private:
  Style style_;
  Color color_;
  bool animating_ = false;
  // Agrees with the constructor, which hides the new, stopped spinner.
  bool hidesWhenStopped_ = true;
};

}  // namespace kit
