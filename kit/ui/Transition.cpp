#include "kit/ui/Transition.h"

#include "kit/core/Timer.h"

namespace kit {

Transition::~Transition() {
  if (timer_) timer_->invalidate();
}

void Transition::start(bool animated, Duration duration, std::function<void()> finish) {
  finishNow();
  if (!animated || duration <= Duration::zero()) {
    if (finish) finish();
    return;
  }
  finish_ = std::move(finish);
  // The timer is invalidated when this object goes, so the raw pointer never dangles.
  timer_ = Timer::singleShot(duration, [this] { finishNow(); });
}

void Transition::finishNow() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  auto finish = std::move(finish_);
  finish_ = nullptr;
  // Nothing of this object is touched after the step: it may release its owner.
  if (finish) finish();
}

}  // namespace kit
