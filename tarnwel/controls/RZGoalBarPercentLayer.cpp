/*
 * Fills the ring segment that RZGoalBar shows, as one closed path about the middle of its own
 * bounds.
 */
#include "tarnwel/controls/RZGoalBarPercentLayer.h"

#include "kit/gfx/Canvas.h"

#include <numbers>

namespace tarnwel {

RZGoalBarPercentLayer::RZGoalBarPercentLayer(kit::Rect frame) : kit::View(frame) {
  setUserInteractionEnabled(false);
  setClipsToBounds(false);
}

void RZGoalBarPercentLayer::drawInContext(kit::Canvas& canvas) const {
  const kit::Rect b = bounds();
  const kit::Point c{b.width() / 2, b.height() / 2};
  const double top = -std::numbers::pi / 2;
  const double end = top + percent_ * 2 * std::numbers::pi;
  canvas.save();
  canvas.setFillColor(color_.value_or(kit::Color::rgb(255, 127, 0)));
  canvas.setLineWidth(1);
  canvas.setLineCap(kit::LineCap::round);
  // The path runs out along the inner arc and back along the outer one, and the line joins them at
  // twelve o'clock. A percent_ of 0.25 gives end = 0, which is three o'clock.
  canvas.arc(c, kInnerRadius, top, end, true);
  canvas.arc(c, kOuterRadius, end, top, false);
  canvas.lineTo({c.x, c.y - kInnerRadius});
  canvas.closePath();
  canvas.fillPath();
  canvas.restore();
}

}  // namespace tarnwel
