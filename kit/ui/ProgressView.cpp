#include "kit/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

namespace kit {

ProgressView::ProgressView(Rect frame) : View(Rect{frame.origin, {frame.width(), 2}}) {
  setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool) {
  progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
}

}  // namespace kit
