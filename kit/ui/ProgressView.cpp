/*
 * Holds a clamped progress value and works out the bar's colour at any point by blending the two
 * nearest gradient colours.
 */
#include "kit/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace kit {

// The height is fixed at 2, whatever height the frame asks for.
ProgressView::ProgressView(Rect frame) : View(Rect{frame.origin, {frame.width(), 2}}) {
  setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

Color ProgressView::progressColorAt(double fraction) const {
  if (gradient_.empty()) return progressTint_;
  const double at = std::clamp(std::isnan(fraction) ? 0.0 : fraction, 0.0, 1.0) * double(gradient_.size() - 1);
  // With 3 colours, 0.75 gives at 1.5, so i is 1 and t 0.5. At 1.0 the cap keeps i at 1 with t 1,
  // so i + 1 stays in range.
  const size_t i = std::min(size_t(at), gradient_.size() - 2);
  const double t = at - double(i);
  const Color& a = gradient_[i];
  const Color& b = gradient_[i + 1];
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  return Color{mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), mix(a.alpha, b.alpha)};
}

}  // namespace kit
