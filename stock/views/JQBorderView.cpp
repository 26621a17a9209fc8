/*
 * Paints up to four edge strips inside a view, turning pixel widths into points and leaving
 * intervals as points. Strips are painted top, left, bottom, right, so a later one covers an
 * earlier one where they cross.
 */
#include "stock/views/JQBorderView.h"

#include "kit/gfx/Canvas.h"
#include "stock/views/JQViewUtils.h"

namespace stock {

void JQStrongerBorderView::drawRect(kit::Canvas& canvas, const kit::Rect& rect) {
  displayed();
  const double scale = JQViewUtils::screenScale();
  const double half = (1 / scale) / 2;
  const double width = rect.width(), height = rect.height();
  auto paint = [&](const Edge& edge, auto place) {
    if (!edge.color || edge.width == 0) return;
    canvas.setFillColor(*edge.color);
    canvas.fillRect(place(edge.width / scale, static_cast<double>(edge.interval)));
  };
  paint(top_, [&](double w, double i) { return kit::Rect{0, i + half, width, w}; });
  paint(left_, [&](double w, double i) { return kit::Rect{i + half, 0, w, height}; });
  // At scale 2, a 1 pixel strip with interval 3 in a height of 100 starts at 100 - 0.5 - 3 - 0.25
  // = 96.25.
  paint(bottom_, [&](double w, double i) { return kit::Rect{0, height - w - i - half, width, w}; });
  paint(right_, [&](double w, double i) { return kit::Rect{width - w - i - half, 0, w, height}; });
}

}  // namespace stock
