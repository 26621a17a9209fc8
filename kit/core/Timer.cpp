#include "kit/core/Timer.h"

#include "kit/core/Runtime.h"

namespace kit {

namespace {
// A zero or negative period would fire forever at one instant.
constexpr Duration kMinimumPeriod{100};
}

Timer::Timer(RunLoop& loop, Duration interval, bool repeats, Step step)
    : loop_(loop), interval_(interval), repeats_(repeats), step_(std::move(step)) {
  if (repeats_ && interval_ < kMinimumPeriod) interval_ = kMinimumPeriod;
  if (interval_ < Duration::zero()) interval_ = Duration::zero();
  fireDate_ = loop_.now() + interval_;
}

Timer::~Timer() {
  if (scheduled_) loop_.cancel(scheduled_);
}

std::shared_ptr<Timer> Timer::make(Duration interval, bool repeats, Step step) {
  std::shared_ptr<Timer> timer(new Timer(Runtime::current().runLoop(), interval, repeats, std::move(step)));
  timer->arm();
  return timer;
}

std::shared_ptr<Timer> Timer::singleShot(Duration delay, Action action) {
  return make(delay, false, [action = std::move(action)] {
    action();
    return true;
  });
}

std::shared_ptr<Timer> Timer::repeating(Duration interval, Action action) {
  return make(interval, true, [action = std::move(action)] {
    action();
    return true;
  });
}

void Timer::arm() {
  if (scheduled_) loop_.cancel(scheduled_);
  scheduled_ = 0;
  if (!valid_) return;
  // The schedule holds the timer strongly, as a run loop does.
  scheduled_ = loop_.schedule(fireDate_, [self = shared_from_this()] { self->onFire(); });
}

void Timer::onFire() {
  scheduled_ = 0;
  if (!valid_) return;
  if (repeats_) {
    // Keep the period: the next date counts from this one, skipping missed periods.
    fireDate_ += interval_;
    TimePoint now = loop_.now();
    if (fireDate_ <= now) fireDate_ += interval_ * ((now - fireDate_) / interval_ + 1);
    arm();
  } else {
    valid_ = false;
  }
  runStep();
}

void Timer::runStep() {
  // The action may invalidate this timer, which replaces step_: call a copy.
  auto keep = shared_from_this();
  Step step = step_;
  if (!step()) invalidate();
}

void Timer::invalidate() {
  valid_ = false;
  if (scheduled_) loop_.cancel(scheduled_);
  scheduled_ = 0;
  // Drop the action now: it may hold the last reference to something.
  step_ = [] { return false; };
}

void Timer::setFireDate(TimePoint at) {
  if (!valid_) return;
  fireDate_ = at;
  arm();
}

void Timer::fire() {
  if (!valid_) return;
  if (!repeats_) {
    valid_ = false;
    if (scheduled_) loop_.cancel(scheduled_);
    scheduled_ = 0;
  }
  runStep();
}

}  // namespace kit
