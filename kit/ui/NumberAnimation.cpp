#include "kit/ui/NumberAnimation.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"

#include <algorithm>
#include <cmath>

namespace kit {

NumberAnimation::~NumberAnimation() { stop(); }

void NumberAnimation::start(double from, double to, Duration duration, TimingCurve curve,
                            std::function<void(double)> onFrame) {
  stop();
  if (!onFrame) return;
  const int frames = std::max(1, static_cast<int>(std::ceil(toSeconds(duration) * kFramesPerSecond)));
  const Duration period = duration / frames;
  // Each frame shows the value of the time elapsed since the start, not of the frames
  // counted: a busy run loop skips periods of the timer, and a figure must not be left
  // behind its time (nor end late). The span is whole periods, so on time the last one
  // lands at its end.
  const double span = toSeconds(period * frames);
  const TimePoint startedAt = Runtime::current().now();
  onFrame(from);
  auto self = std::make_shared<std::weak_ptr<Timer>>();
  timer_ = Timer::repeating(period, [startedAt, span, from, to, curve, onFrame, self] {
    const double t = toSeconds(Runtime::current().now() - startedAt) / span;
    // The last frame lands on the end value itself, not on a rounding of it.
    onFrame(t >= 1 ? to : valueAt(from, to, curve, t));
    if (t >= 1)
      if (auto timer = self->lock()) timer->invalidate();
  });
  *self = timer_;
}

void NumberAnimation::stop() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

bool NumberAnimation::isRunning() const { return timer_ && timer_->isValid(); }

}  // namespace kit
