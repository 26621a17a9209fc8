/*
 * Keeps a button's look in two layers: the outer border, corners and state backgrounds go to the
 * kit's own view and button, while the separate edges are painted in drawRect. The setters here
 * keep the given value for the getters and pass a converted form on.
 */
#include "stock/views/JQColorButton.h"

#include "kit/gfx/Canvas.h"
#include "stock/views/JQViewUtils.h"

namespace stock {

void JQColorButton::setFrameBorderColor(kit::Color color) {
  frameBorderColor_ = color;
  kit::View::setBorderColor(color);
  setNeedsDisplay();
}

void JQColorButton::setFrameBorderWidth(float pixels) {
  frameBorderWidth_ = pixels;
  kit::View::setBorderWidth(pixels / JQViewUtils::screenScale());
  setNeedsDisplay();
}

void JQColorButton::setCornerRadius(float radius) {
  cornerRadius_ = radius;
  setClipsToBounds(true);
  kit::View::setCornerRadius(radius);
  setNeedsDisplay();
}

void JQColorButton::setStateBackground(kit::Color color, kit::ControlState state) {
  // The state's value is used directly as an index, so it must stay below the four slots of the
  // array.
  backgrounds_[static_cast<size_t>(state)] = color;
  setBackgroundImage(JQViewUtils::imageRef({}, JQViewUtils::imageWithColor(color, {2, 2})), state);
}

void JQColorButton::drawRect(kit::Canvas& canvas, const kit::Rect& rect) {
  displayed();
  const Edges& edges = state() == kit::ControlState::Selected ? selected_ : normal_;
  const double scale = JQViewUtils::screenScale();
  const double width = rect.width(), height = rect.height();
  auto paint = [&](const Edge& edge, auto place) {
    if (!edge.color || edge.width == 0) return;
    canvas.setFillColor(*edge.color);
    canvas.fillRect(place(edge.width / scale));
  };
  paint(edges.top, [&](double w) { return kit::Rect{0, 0, width, w}; });
  paint(edges.left, [&](double w) { return kit::Rect{0, 0, w, height}; });
  paint(edges.bottom, [&](double w) { return kit::Rect{0, height - w, width, w}; });
  // Strips lie flush with the edge: 2 pixels at scale 2 in a width of 80 cover 79 to 80.
  paint(edges.right, [&](double w) { return kit::Rect{width - w, 0, w, height}; });
}

}  // namespace stock
