/*
 * Gives the drawing enums printable names and holds the argument checks a canvas runs before its
 * backend sees a transform, dash or corner radius.
 */
#include "kit/gfx/Canvas.h"

#include <algorithm>
#include <cmath>

namespace kit {

const char* toString(LineCap cap) {
  switch (cap) {
    case LineCap::butt: return "butt";
    case LineCap::round: return "round";
    case LineCap::square: return "square";
  }
  // Reached only by a value that is none of the enumerators.
  return "?";
}

const char* toString(LineJoin join) {
  switch (join) {
    case LineJoin::miter: return "miter";
    case LineJoin::round: return "round";
    case LineJoin::bevel: return "bevel";
  }
  return "?";
}

const char* toString(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left: return "left";
    case TextAlignment::Center: return "center";
    case TextAlignment::Right: return "right";
    case TextAlignment::Justified: return "justified";
  }
  return "?";
}

bool Canvas::isUsable(const Transform& t) {
  for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty})
    if (!std::isfinite(v)) return false;
  // A NaN determinant fails this comparison too. Scaling by 1e-7 both ways gives 1e-14 and is
  // refused.
  return std::abs(t.determinant()) > 1e-12;
}

std::vector<double> Canvas::usableDash(std::vector<double> pattern) {
  bool anyPositive = false;
  for (double v : pattern) {
    if (!std::isfinite(v) || v < 0) return {};
    anyPositive = anyPositive || v > 0;
  }
  // {4, 0} is kept, while {0, 0} comes back empty and so draws solid.
  if (!anyPositive) return {};
  return pattern;
}

double Canvas::usableRadius(const Rect& rect, double radius) {
  double limit = std::min(std::abs(rect.width()), std::abs(rect.height())) / 2;
  // The finite test is needed because clamp would let NaN through. A 40 by 10 rect asked for
  // radius 8 gets 5.
  return std::isfinite(radius) ? std::clamp(radius, 0.0, limit) : 0;
}

}  // namespace kit
