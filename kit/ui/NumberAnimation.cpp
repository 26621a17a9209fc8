#include "kit/ui/NumberAnimation.h"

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
  onFrame(from);
  auto frame = std::make_shared<int>(0);
  auto self = std::make_shared<std::weak_ptr<Timer>>();
  timer_ = Timer::repeating(duration / frames, [frame, frames, from, to, curve, onFrame, self] {
    const int now = ++*frame;
    // The last frame lands on the end value itself, not on a rounding of it.
    onFrame(now >= frames ? to : valueAt(from, to, curve, static_cast<double>(now) / frames));
    if (now >= frames)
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
