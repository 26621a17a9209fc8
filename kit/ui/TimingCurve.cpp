#include "kit/ui/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// One coordinate of the curve at the parameter s, with the ends at 0 and 1.
double bezier(double s, double c1, double c2) {
  const double r = 1 - s;
  return 3 * r * r * s * c1 + 3 * r * s * s * c2 + s * s * s;
}

double bezierSlope(double s, double c1, double c2) {
  const double r = 1 - s;
  return 3 * r * r * c1 + 6 * r * s * (c2 - c1) + 3 * s * s * (1 - c2);
}

}  // namespace

TimingCurve::TimingCurve(Point control1, Point control2)
    : control1_{std::clamp(control1.x, 0.0, 1.0), control1.y}, control2_{std::clamp(control2.x, 0.0, 1.0), control2.y} {}

TimingCurve TimingCurve::of(AnimationCurve curve) {
  switch (curve) {
    case AnimationCurve::EaseIn: return easeIn();
    case AnimationCurve::EaseOut: return easeOut();
    case AnimationCurve::Linear: return linear();
    case AnimationCurve::EaseInOut: break;
  }
  return easeInOut();
}

double TimingCurve::valueAt(double t) const {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  // The parameter s whose x is t: Newton's steps from s = t, and halving of the
  // bracket where the slope is too flat for them. x grows with s, so the root is one.
  double low = 0, high = 1, s = t;
  for (int step = 0; step < 8; ++step) {
    const double error = bezier(s, control1_.x, control2_.x) - t;
    if (std::abs(error) < 1e-9) return bezier(s, control1_.y, control2_.y);
    const double slope = bezierSlope(s, control1_.x, control2_.x);
    if (std::abs(slope) < 1e-6) break;
    s -= error / slope;
    if (s < 0 || s > 1) break;
  }
  s = t;
  for (int step = 0; step < 60; ++step) {
    const double x = bezier(s, control1_.x, control2_.x);
    if (std::abs(x - t) < 1e-9) break;
    (x < t ? low : high) = s;
    s = (low + high) / 2;
  }
  return bezier(s, control1_.y, control2_.y);
}

}  // namespace kit
