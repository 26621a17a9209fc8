/*
 * Replays the stored elements in order as canvas path calls and strokes them together at the end;
 * an empty path leaves the canvas untouched, line width included.
 */
#include "tarnwel/controls/TWLBezierPath.h"

#include "kit/gfx/Canvas.h"

namespace tarnwel {

void TWLBezierPath::stroke(kit::Canvas& canvas) const {
  if (elements_.empty()) return;
  canvas.setLineWidth(lineWidth_);
  for (const Element& e : elements_) {
    switch (e.kind) {
      case Element::Kind::Move: canvas.moveTo(e.to); break;
      case Element::Kind::Line: canvas.lineTo(e.to); break;
      case Element::Kind::Curve: canvas.curveTo(e.control1, e.control2, e.to); break;
    }
  }
  canvas.strokePath();
}

}  // namespace tarnwel
