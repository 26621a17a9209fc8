#pragma once
// A number carried from one value to another over a duration, on the run loop's clock
// and at a timing curve's pace: each frame hands onFrame the value of the time elapsed
// since the start (frames a busy run loop skipped are skipped, never shown late), the
// last frame, once the duration has passed, the end value exactly. Starting it again, stopping it or destroying it ends the
// run under way, so one animation per figure never runs twice at once. It holds nothing
// of what it animates: capture views weakly.
#include "kit/core/Time.h"
#include "kit/ui/TimingCurve.h"

#include <functional>
#include <memory>

namespace kit {

class Timer;

class NumberAnimation final {
public:
  static constexpr int kFramesPerSecond = 60;

  NumberAnimation() = default;
  ~NumberAnimation();
  NumberAnimation(const NumberAnimation&) = delete;
  NumberAnimation& operator=(const NumberAnimation&) = delete;

  // The first frame (the start value) is handed over at once.
  void start(double from, double to, Duration duration, TimingCurve curve, std::function<void(double)> onFrame);
  void stop();
  bool isRunning() const;

  // The value at the share t of the duration.
  static double valueAt(double from, double to, const TimingCurve& curve, double t) {
    return from + (to - from) * curve.valueAt(t);
  }

private:
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
