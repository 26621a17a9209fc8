/*
 * Fills an ellipse by drawing a unit circle in scaled coordinates.
 */
#include "tarnwel/controls/TWLCircleView.h"

#include "kit/gfx/Canvas.h"

#include <numbers>

namespace tarnwel {

void TWLCircleView::draw(kit::Canvas& canvas) const {
  const kit::Rect f = frame();
  if (f.width() <= 0 || f.height() <= 0) return;
  canvas.save();
  canvas.setFillColor(fillColor_.value_or(kit::Color::white()));
  // The origin moves to the centre before scaling, so a 100 x 40 frame gives radii of 50 and 20.
  canvas.translate(f.width() / 2, f.height() / 2);
  canvas.scale(f.width() / 2, f.height() / 2);
  canvas.arc({0, 0}, 1, 0, 2 * std::numbers::pi);
  canvas.closePath();
  canvas.fillPath();
  canvas.restore();
}

}  // namespace tarnwel
