#pragma once
// A path of straight and cubic pieces with a line width, kept as points so that it
// can be stroked through any canvas and emptied again.
#include "kit/gfx/Geometry.h"

#include <vector>

namespace kit {
class Canvas;
}

namespace tarnwel {

class TWLBezierPath final {
public:
  struct Element {
    enum class Kind { Move, Line, Curve };
    Kind kind = Kind::Move;
    kit::Point to;
    kit::Point control1, control2;  // curves only
  };

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width; }
  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }

  void moveTo(kit::Point p) { elements_.push_back({Element::Kind::Move, p, {}, {}}); }
  void addLineTo(kit::Point p) { elements_.push_back({Element::Kind::Line, p, {}, {}}); }
  void addCurveTo(kit::Point end, kit::Point control1, kit::Point control2) {
    elements_.push_back({Element::Kind::Curve, end, control1, control2});
  }
  void removeAllPoints() { elements_.clear(); }

  // Strokes the path in the canvas's stroke colour with this path's line width.
  void stroke(kit::Canvas& canvas) const;

private:
  std::vector<Element> elements_;
  double lineWidth_ = 1;
};

}  // namespace tarnwel
