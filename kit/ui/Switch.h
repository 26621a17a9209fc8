#pragma once
// An on/off switch. A tap flips it and sends onChange; setOn from code sends nothing.
#include "kit/ui/Control.h"

namespace kit {

class Switch final : public Control {
public:
  explicit Switch(Rect frame = {});
  static std::shared_ptr<Switch> make(Rect frame = {}) { return std::make_shared<Switch>(frame); }
  std::string_view kind() const override { return "Switch"; }

  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(Color color) { onTint_ = color; }
  Color thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(Color color) { thumbTint_ = color; }

  std::function<void(Switch&)> onChange;

protected:
  void touchUpInside() override;

private:
  bool on_ = false;
  Color onTint_ = Color::rgb(76, 217, 100);
  Color thumbTint_ = Color::white();
};

}  // namespace kit
