#pragma once
// Timers on the main run loop: one-shot or repeating, invalidated at will, with a
// fire date that can be moved. The run loop keeps a scheduled timer alive; a timer
// made with a target holds it weakly and does nothing (and stops) once it is gone.
#include "kit/core/Time.h"

#include <functional>
#include <memory>

namespace kit {

class RunLoop;

class Timer final : public std::enable_shared_from_this<Timer> {
public:
  using Action = std::function<void()>;

  static std::shared_ptr<Timer> singleShot(Duration delay, Action action);
  static std::shared_ptr<Timer> repeating(Duration interval, Action action);

  template <class T>
  static std::shared_ptr<Timer> singleShot(Duration delay, std::weak_ptr<T> target, std::function<void(T&)> action) {
    return make(delay, false, bindWeak(std::move(target), std::move(action)));
  }
  template <class T>
  static std::shared_ptr<Timer> repeating(Duration interval, std::weak_ptr<T> target, std::function<void(T&)> action) {
    return make(interval, true, bindWeak(std::move(target), std::move(action)));
  }

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  void invalidate();
  bool isValid() const { return valid_; }
  bool repeats() const { return repeats_; }
  Duration interval() const { return interval_; }
  TimePoint fireDate() const { return fireDate_; }
  // Moves the next firing; a repeating timer keeps its period from there.
  void setFireDate(TimePoint at);
  // Fires now, outside the schedule; a single-shot timer is then invalid.
  void fire();

private:
  // The action returns false when its target has gone.
  using Step = std::function<bool()>;
  Timer(RunLoop& loop, Duration interval, bool repeats, Step step);
  static std::shared_ptr<Timer> make(Duration interval, bool repeats, Step step);
  template <class T>
  static Step bindWeak(std::weak_ptr<T> target, std::function<void(T&)> action) {
    return [target = std::move(target), action = std::move(action)] {
      auto strong = target.lock();
      if (!strong) return false;
      action(*strong);
      return true;
    };
  }
  void arm();
  void onFire();
  void runStep();

  RunLoop& loop_;
  Duration interval_;
  bool repeats_;
  Step step_;
  bool valid_ = true;
  TimePoint fireDate_;
  uint64_t scheduled_ = 0;
};

// Runs the action once after the delay on the main run loop; the handle cancels it.
inline std::shared_ptr<Timer> after(Duration delay, Timer::Action action) {
  return Timer::singleShot(delay, std::move(action));
}

}  // namespace kit
