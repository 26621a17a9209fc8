#pragma once
// A view with a uniform outer border and corner radius (JQBorderLable is the label
// kind), and a view that paints each of its edges separately. Border widths are in device pixels (a width of
// 1 is one pixel on any screen); intervals and radii are in points.
#include "kit/ui/View.h"
#include "stock/views/JQDrawing.h"
#include "stock/views/JQViewUtils.h"

#include <optional>

namespace stock {

// The uniform border both bordered kinds share, kept on the view's own border.
template <class Base>
class JQBordered : public Base {
public:
  using Base::Base;

  const std::optional<kit::Color>& borderColor() const { return borderColor_; }
  void setBorderColor(kit::Color color) {
    borderColor_ = color;
    Base::setBorderColor(color);
  }
  float borderWidth() const { return borderWidth_; }
  // In pixels.
  void setBorderWidth(float pixels) {
    borderWidth_ = pixels;
    Base::setBorderWidth(pixels / JQViewUtils::screenScale());
  }
  float cornerRadius() const { return cornerRadius_; }
  // Rounds the corners and clips to them.
  void setCornerRadius(float radius) {
    cornerRadius_ = radius;
    Base::setCornerRadius(radius);
    Base::setClipsToBounds(true);
  }

private:
  std::optional<kit::Color> borderColor_;
  float borderWidth_ = 0;
  float cornerRadius_ = 0;
};

class JQBorderView : public JQBordered<kit::View> {
public:
  using JQBordered<kit::View>::JQBordered;
  std::string_view kind() const override { return "JQBorderView"; }
};

// Each edge, when it has a colour and a width, is a strip of that width (pixels) moved
// inwards from its edge by its interval plus half a pixel; strips span the full width
// or height.
class JQStrongerBorderView final : public JQBorderView, public JQDrawing {
public:
  struct Edge {
    std::optional<kit::Color> color;
    float width = 0;     // pixels
    float interval = 0;  // points
  };

  explicit JQStrongerBorderView(kit::Rect frame = {}) : JQBorderView(frame) {}
  static std::shared_ptr<JQStrongerBorderView> make(kit::Rect frame = {}) {
    return std::make_shared<JQStrongerBorderView>(frame);
  }
  std::string_view kind() const override { return "JQStrongerBorderView"; }

  const Edge& topBorder() const { return top_; }
  const Edge& leftBorder() const { return left_; }
  const Edge& bottomBorder() const { return bottom_; }
  const Edge& rightBorder() const { return right_; }
  void setTopBorderColor(kit::Color c) { top_.color = c, setNeedsDisplay(); }
  void setTopBorderWidth(float w) { top_.width = w, setNeedsDisplay(); }
  void setTopInterval(float i) { top_.interval = i, setNeedsDisplay(); }
  void setLeftBorderColor(kit::Color c) { left_.color = c, setNeedsDisplay(); }
  void setLeftBorderWidth(float w) { left_.width = w, setNeedsDisplay(); }
  void setLeftInterval(float i) { left_.interval = i, setNeedsDisplay(); }
  void setBottomBorderColor(kit::Color c) { bottom_.color = c, setNeedsDisplay(); }
  void setBottomBorderWidth(float w) { bottom_.width = w, setNeedsDisplay(); }
  void setBottomInterval(float i) { bottom_.interval = i, setNeedsDisplay(); }
  void setRightBorderColor(kit::Color c) { right_.color = c, setNeedsDisplay(); }
  void setRightBorderWidth(float w) { right_.width = w, setNeedsDisplay(); }
  void setRightInterval(float i) { right_.interval = i, setNeedsDisplay(); }

  void drawRect(kit::Canvas& canvas, const kit::Rect& rect) override;
  // Screen pictures draw the content through drawRect.
  void drawContent(kit::Canvas& canvas) override { drawRect(canvas, bounds()); }

private:
  Edge top_, left_, bottom_, right_;
};

}  // namespace stock
