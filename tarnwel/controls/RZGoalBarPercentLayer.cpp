#include "tarnwel/controls/RZGoalBarPercentLayer.h"

#include "kit/gfx/CairoCanvas.h"

#include <cmath>

#include <numbers>

namespace tarnwel {

namespace {
// Pixels per point of the band's picture.
constexpr int kGoalBarPictureScale = 2;
}  // namespace

RZGoalBarPercentLayer::RZGoalBarPercentLayer(kit::Rect frame) : kit::ImageView(frame) {
  setUserInteractionEnabled(false);
  setClipsToBounds(false);
}

void RZGoalBarPercentLayer::setPercent(double percent) {
  if (percent == percent_) return;
  percent_ = percent;
  redrawPicture();
}

void RZGoalBarPercentLayer::setColor(std::optional<kit::Color> color) {
  if (color == color_) return;
  color_ = color;
  redrawPicture();
}

void RZGoalBarPercentLayer::layoutSubviews() {
  kit::ImageView::layoutSubviews();
  redrawPicture();
}

void RZGoalBarPercentLayer::redrawPicture() {
  const kit::Size size = bounds().size;
  if (!(percent_ > 0) || !(size.width >= 1) || !(size.height >= 1)) {
    setImage({});
    return;
  }
  kit::CairoCanvas canvas(static_cast<int>(std::lround(size.width * kGoalBarPictureScale)),
                          static_cast<int>(std::lround(size.height * kGoalBarPictureScale)), kGoalBarPictureScale);
  drawInContext(canvas);
  setImage(kit::ImageRef(canvas.image()));
}

void RZGoalBarPercentLayer::drawInContext(kit::Canvas& canvas) const {
  const kit::Rect b = bounds();
  const kit::Point c{b.width() / 2, b.height() / 2};
  const double top = -std::numbers::pi / 2;
  const double end = top + percent_ * 2 * std::numbers::pi;
  canvas.save();
  canvas.setFillColor(color_.value_or(kit::Color::rgb(255, 127, 0)));
  canvas.setLineWidth(1);
  canvas.setLineCap(kit::LineCap::round);
  canvas.arc(c, kInnerRadius, top, end, true);
  canvas.arc(c, kOuterRadius, end, top, false);
  canvas.lineTo({c.x, c.y - kInnerRadius});
  canvas.closePath();
  canvas.fillPath();
  canvas.restore();
}

}  // namespace tarnwel
