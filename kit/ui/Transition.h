#pragma once
// A transition that ends on the run loop's clock when animated and at once when not.
// Starting another, or finishNow(), ends a running one first, so steps never overlap.
// Internal to the kit's screens and controls.
#include "kit/core/Time.h"

#include <functional>
#include <memory>

namespace kit {

class Timer;

class Transition final {
public:
  Transition() = default;
  ~Transition();
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  void start(bool animated, Duration duration, std::function<void()> finish);
  void finishNow();
  bool isRunning() const { return static_cast<bool>(finish_); }

private:
  std::shared_ptr<Timer> timer_;
  std::function<void()> finish_;
};

}  // namespace kit
