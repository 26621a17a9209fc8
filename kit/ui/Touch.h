#pragma once
// One finger on the glass, as the window delivers it to views and gesture
// recognisers. Locations are in window coordinates; View::convertFrom turns them
// into a view's own.
#include "kit/core/Time.h"
#include "kit/gfx/Geometry.h"

namespace kit {

struct Touch {
  enum class Phase { Began, Moved, Ended, Cancelled };
  Phase phase = Phase::Began;
  Point location;  // now
  Point start;     // where the finger came down
  TimePoint startTime;
  TimePoint time;
  Point translation() const { return {location.x - start.x, location.y - start.y}; }
};

}  // namespace kit
