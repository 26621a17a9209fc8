// Timing curves by their control points, and a number carried along one on the clock.
#include "UiFixture.h"

#include "kit/ui/NumberAnimation.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

// Points on the curves, against the Bézier evaluated from its parameter s directly:
// x(s) is the time share, y(s) the value share.
TEST(TimingCurveTest, ValuesLieOnTheCurveFromStartToEnd) {
  const TimingCurve curves[] = {TimingCurve::linear(), TimingCurve::easeOut(), TimingCurve::easeInOut(),
                                TimingCurve({0.12, 1.5}, {0.11, 0.94}), TimingCurve({0.12, 1.0}, {0.11, 0.94}),
                                TimingCurve({0.9, 0.1}, {1.0, 0.0})};
  for (const TimingCurve& curve : curves) {
    SCOPED_TRACE(::testing::PrintToString(curve.control1()) + " " + ::testing::PrintToString(curve.control2()));
    EXPECT_EQ(curve.valueAt(0), 0);
    EXPECT_EQ(curve.valueAt(-1), 0);
    EXPECT_EQ(curve.valueAt(1), 1);
    EXPECT_EQ(curve.valueAt(2), 1);
    for (double s = 0.05; s < 1; s += 0.05) {
      const auto coordinate = [s](double c1, double c2) {
        return 3 * (1 - s) * (1 - s) * s * c1 + 3 * (1 - s) * s * s * c2 + s * s * s;
      };
      const double t = coordinate(curve.control1().x, curve.control2().x);
      EXPECT_NEAR(curve.valueAt(t), coordinate(curve.control1().y, curve.control2().y), 1e-6) << "s " << s;
    }
  }
  EXPECT_NEAR(TimingCurve::linear().valueAt(0.3), 0.3, 1e-9);
  // A control point's time share outside 0 to 1 is taken at the nearest end.
  EXPECT_EQ(TimingCurve({-0.5, 0.2}, {1.5, 0.8}), TimingCurve({0, 0.2}, {1, 0.8}));
  EXPECT_EQ(TimingCurve::of(AnimationCurve::EaseOut), TimingCurve::easeOut());
}

class NumberAnimationTest : public UiTest {};

// Over two seconds: the overshooting curve passes the end value and settles back on it,
// the other rises without passing it; each ends on its value exactly and stops.
TEST_F(NumberAnimationTest, CountsAlongItsCurveAndEndsOnTheValue) {
  struct Case {
    TimingCurve curve;
    bool overshoots;
  };
  const Case cases[] = {{TimingCurve({0.12, 1.5}, {0.11, 0.94}), true},
                        {TimingCurve({0.12, 1.0}, {0.11, 0.94}), false}};
  for (const Case& c : cases) {
    NumberAnimation animation;
    std::vector<double> frames;
    animation.start(0, 1234.56, 2s, c.curve, [&](double v) { frames.push_back(v); });
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.front(), 0);
    runtime.advance(1s);
    EXPECT_TRUE(animation.isRunning());
    runtime.advance(1s);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(frames.back(), 1234.56);
    EXPECT_EQ(frames.size(), 1u + 2 * NumberAnimation::kFramesPerSecond);
    EXPECT_EQ(*std::max_element(frames.begin(), frames.end()) > 1234.56, c.overshoots);
    const size_t count = frames.size();
    runtime.advance(1s);
    EXPECT_EQ(frames.size(), count) << "no frame after the end";
  }
}

// A busy run loop skips the timer's periods: each frame still shows the value of the time
// elapsed, and the first frame after the duration shows the end value and stops.
TEST_F(NumberAnimationTest, FramesFollowTheTimeElapsedWhenPeriodsAreSkipped) {
  const TimingCurve curve({0.12, 1.0}, {0.11, 0.94});
  NumberAnimation animation;
  std::vector<double> frames;
  animation.start(0, 1000, 2s, curve, [&](double v) { frames.push_back(v); });
  runtime.advance(50ms);
  runtime.jump(1s);  // the main thread busy for a second
  runtime.advance(20ms);
  // Shown at 1.05 s or a period or so later: not at the few frames counted.
  EXPECT_GE(frames.back(), NumberAnimation::valueAt(0, 1000, curve, 1.05 / 2));
  EXPECT_LE(frames.back(), NumberAnimation::valueAt(0, 1000, curve, 1.07 / 2));
  runtime.jump(5s);
  runtime.advance(20ms);
  EXPECT_EQ(frames.back(), 1000);
  EXPECT_FALSE(animation.isRunning());
}

// Starting again ends the run under way; stopping or going away ends it too.
TEST_F(NumberAnimationTest, AnotherStartOrTheEndOfTheAnimationStopsTheRunUnderWay) {
  std::vector<int> runs;
  double last = -1;
  const auto frameOf = [&](int run) {
    return [&, run](double v) {
      runs.push_back(run);
      last = v;
    };
  };
  {
    NumberAnimation animation;
    animation.start(0, 100, 2s, TimingCurve::linear(), frameOf(1));
    runtime.advance(500ms);
    animation.start(0, 50, 2s, TimingCurve::linear(), frameOf(2));
    const size_t restartedAt = runs.size();
    runtime.advance(3s);
    EXPECT_EQ(std::count(runs.begin() + static_cast<long>(restartedAt), runs.end(), 1), 0);
    EXPECT_EQ(last, 50);

    animation.start(0, 10, 2s, TimingCurve::linear(), frameOf(3));
    animation.stop();
    EXPECT_FALSE(animation.isRunning());
    animation.start(0, 10, 2s, TimingCurve::linear(), frameOf(4));
  }
  const size_t count = runs.size();
  runtime.advance(3s);
  EXPECT_EQ(runs.size(), count) << "gone with its animation";
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 3), 1) << "only its first frame";
}

}  // namespace
}  // namespace kit::testing
