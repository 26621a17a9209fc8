#pragma once
// The pace of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control
// points, as the platform's timing functions are given. x is the share of the duration
// gone, y the share of the change made. y may leave 0 to 1 between the ends (a curve
// with a control point above 1 overshoots its end value and settles back); x runs
// forward only, so control points are taken with x between 0 and 1.
#include "kit/gfx/Geometry.h"
#include "kit/ui/View.h"

namespace kit {

class TimingCurve final {
public:
  TimingCurve(Point control1, Point control2);
  static TimingCurve linear() { return {{0, 0}, {1, 1}}; }
  static TimingCurve easeIn() { return {{0.42, 0}, {1, 1}}; }
  static TimingCurve easeOut() { return {{0, 0}, {0.58, 1}}; }
  static TimingCurve easeInOut() { return {{0.42, 0}, {0.58, 1}}; }
  static TimingCurve of(AnimationCurve curve);

  Point control1() const { return control1_; }
  Point control2() const { return control2_; }
  // The share of the change made when the share t of the duration has gone (t is
  // taken between 0 and 1): 0 at the start, exactly 1 at the end.
  double valueAt(double t) const;

  bool operator==(const TimingCurve&) const = default;

private:
  Point control1_;
  Point control2_;
};

}  // namespace kit
