#pragma once
// The goal bar's ring segment: a band 12 points wide between the radii 46.5 and 58.5
// about the middle of the view, growing clockwise from twelve o'clock to `percent`
// (0 to 1) of the full turn, in `color` (orange when none is set).
#include "kit/ui/View.h"

#include <memory>
#include <optional>

namespace kit {
class Canvas;
}

namespace tarnwel {

class RZGoalBarPercentLayer final : public kit::View {
public:
  static constexpr double kInnerRadius = 46.5;
  static constexpr double kOuterRadius = 58.5;

  explicit RZGoalBarPercentLayer(kit::Rect frame = {});
  static std::shared_ptr<RZGoalBarPercentLayer> make(kit::Rect frame = {}) {
    return std::make_shared<RZGoalBarPercentLayer>(frame);
  }

  double percent() const { return percent_; }
  void setPercent(double percent) { percent_ = percent; }
  const std::optional<kit::Color>& color() const { return color_; }
  void setColor(std::optional<kit::Color> color) { color_ = color; }

  // The band, in the view's own coordinates.
  void drawInContext(kit::Canvas& canvas) const;
  void drawContent(kit::Canvas& canvas) override { drawInContext(canvas); }

private:
  double percent_ = 0;
  std::optional<kit::Color> color_;
};

}  // namespace tarnwel
