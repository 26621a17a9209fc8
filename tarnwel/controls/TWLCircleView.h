#pragma once
// A filled circle: the ellipse inscribed in the view's frame size, in `fillColor`
// (white when none is set).
#include "kit/ui/View.h"

#include <memory>
#include <optional>

namespace kit {
class Canvas;
}

namespace tarnwel {

class TWLCircleView final : public kit::View {
public:
  using kit::View::View;
  static std::shared_ptr<TWLCircleView> make(kit::Rect frame = {}) { return std::make_shared<TWLCircleView>(frame); }

  const std::optional<kit::Color>& fillColor() const { return fillColor_; }
  void setFillColor(std::optional<kit::Color> color) { fillColor_ = color; }

  // Draws the circle in the view's own coordinates.
  void draw(kit::Canvas& canvas) const;
  void drawContent(kit::Canvas& canvas) override { draw(canvas); }

private:
  std::optional<kit::Color> fillColor_;
};

}  // namespace tarnwel
