/*
 * Keeps the animating flag and the hidden state in step, beginning stopped and hidden.
 */
#include "kit/ui/ActivityIndicator.h"

namespace kit {

ActivityIndicator::ActivityIndicator(Style style)
    : View(style == Style::WhiteLarge ? Rect{0, 0, 37, 37} : Rect{0, 0, 20, 20}),
      style_(style),
      color_(style == Style::Gray ? Color::rgb(128, 128, 128) : Color::white()) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicator::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicator::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // A running spinner stays shown, and the setting takes effect when it stops.
  if (!animating_) setHidden(hides);
}

}  // namespace kit
