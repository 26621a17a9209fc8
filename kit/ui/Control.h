#pragma once
// The base of controls: enabled, selected and highlighted flags, content alignment,
// and the tracking of a touch (down, then up inside or outside). A disabled control
// still stops the touch that lands on it but does nothing with it.
#include "kit/ui/View.h"

namespace kit {

enum class ControlState { Normal, Highlighted, Selected, Disabled };
enum class HorizontalAlignment { Center, Left, Right, Fill };
enum class VerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
  using View::View;
  std::string_view kind() const override { return "Control"; }

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  // Disabled, else highlighted, else selected, else normal.
  ControlState state() const;
  bool isTracking() const { return tracking_; }

  HorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
  void setContentHorizontalAlignment(HorizontalAlignment a) { hAlign_ = a; }
  VerticalAlignment contentVerticalAlignment() const { return vAlign_; }
  void setContentVerticalAlignment(VerticalAlignment a) { vAlign_ = a; }

  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void touchCancelled(const Touch& touch) override;

protected:
  // What a tracked touch did; only an enabled control tracks.
  virtual void touchDown() {}
  virtual void touchUpInside() {}
  virtual void touchUpOutside() {}
  virtual void stateChanged() {}
  // Where the tracked touch is (or lifted), in the control's coordinates.
  Point touchLocation() const { return touchLocation_; }

private:
  bool inside(const Touch& touch) const;

  Point touchLocation_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  HorizontalAlignment hAlign_ = HorizontalAlignment::Center;
  VerticalAlignment vAlign_ = VerticalAlignment::Center;
};

}  // namespace kit
