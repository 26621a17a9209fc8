/*
 * Turns the calls for one touch into highlight changes and the touchDown and touchUp hooks.
 * tracking_ ties the calls together: touchBegan sets it on an enabled control, and without it the
 * later calls return at once. The flag setters call stateChanged after storing a new value and do
 * nothing when the value is unchanged.
 */
#include "kit/ui/Control.h"

namespace kit {

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    // Disabling in mid-touch drops the touch: its later move or lift finds tracking_ false.
    tracking_ = false;
    highlighted_ = false;
  }
  stateChanged();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateChanged();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateChanged();
}

ControlState Control::state() const {
  if (!enabled_) return ControlState::Disabled;
  if (highlighted_) return ControlState::Highlighted;
  if (selected_) return ControlState::Selected;
  return ControlState::Normal;
}

bool Control::inside(const Touch& t) const { return pointInside(convertFrom(t.location, nullptr)); }

void Control::touchBegan(const Touch& t) {
  if (!enabled_) return;
  touchLocation_ = convertFrom(t.location, nullptr);
  tracking_ = true;
  setHighlighted(true);
  touchDown();
}

void Control::touchMoved(const Touch& t) {
  if (!tracking_) return;
  touchLocation_ = convertFrom(t.location, nullptr);
  setHighlighted(inside(t));
}

void Control::touchEnded(const Touch& t) {
  if (!tracking_) return;
  touchLocation_ = convertFrom(t.location, nullptr);
  tracking_ = false;
  setHighlighted(false);
  auto keep = shared_from_this();
  // Asked again because stateChanged, run by setHighlighted(false), may have disabled the control.
  if (!enabled_ || isHidden()) return;
  if (inside(t))
    touchUpInside();
  else
    touchUpOutside();
}

void Control::touchCancelled(const Touch&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
}

}  // namespace kit
