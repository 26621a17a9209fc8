#include "kit/ui/Switch.h"

namespace kit {

// A switch keeps its own size wherever it is placed.
Switch::Switch(Rect frame) : Control(Rect{frame.origin, {51, 31}}) {}

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::touchUpInside() {
  on_ = !on_;
  if (onChange) onChange(*this);
}

}  // namespace kit
