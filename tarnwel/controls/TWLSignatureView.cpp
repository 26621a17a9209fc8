#include "tarnwel/controls/TWLSignatureView.h"

#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/UiContext.h"

#include <cmath>

namespace tarnwel {

namespace {

constexpr double kStrokeWidth = 2;

int screenScale() { return kit::UiContext::exists() ? static_cast<int>(kit::UiContext::current().profile().scale) : 2; }

kit::Point midpoint(kit::Point a, kit::Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

}  // namespace

// ---- Signature pad

TWLSignatureView::TWLSignatureView(kit::Rect frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::clear());
  // The pad draws no words of its own: the screen reader calls it by what it is for.
  setAccessibilityLabel("签名区");
  path_.setLineWidth(kStrokeWidth);
  inkView_ = kit::ImageView::make(bounds());
  inkView_->setContentMode(kit::ContentMode::ScaleToFill);
  inkView_->setAutoresizingMask(kit::FlexibleSize);
  inkView_->setHidden(true);
  addSubview(inkView_);
}

void TWLSignatureView::setIncrementalImage(std::optional<kit::Image> image) {
  incrementalImage_ = std::move(image);
  showInk();
}

void TWLSignatureView::showInk() {
  inkView_->setFrame(bounds());
  inkView_->setHidden(!incrementalImage_);
  inkView_->setImage(incrementalImage_ ? kit::ImageRef(*incrementalImage_) : kit::ImageRef());
}

void TWLSignatureView::touchBegan(const kit::Touch& touch) {
  if (stopDrawing_) return;
  ctr_ = 0;
  pts_[0] = convertFrom(touch.location, nullptr);
}

void TWLSignatureView::touchMoved(const kit::Touch& touch) {
  if (stopDrawing_) return;
  ++ctr_;
  pts_[ctr_] = convertFrom(touch.location, nullptr);
  if (ctr_ == 4) {
    // End the curve halfway between its second control point and the next point, so
    // that the next curve leaves in the same direction.
    pts_[3] = midpoint(pts_[2], pts_[4]);
    path_.moveTo(pts_[0]);
    path_.addCurveTo(pts_[3], pts_[1], pts_[2]);
    pts_[0] = pts_[3];
    pts_[1] = pts_[4];
    ctr_ = 1;
  }
}

void TWLSignatureView::touchEnded(const kit::Touch&) {
  drawBitmap();
  path_.removeAllPoints();
  ctr_ = 0;
}

// Every touch that ends bakes, also one that drew nothing (a tap, a stroke too short
// for a curve, a touch while drawing is stopped): the picture then exists, transparent
// where nothing was drawn, and the screens take it as the signature given.
void TWLSignatureView::drawBitmap() {
  const int scale = screenScale();
  const kit::Size size = bounds().size;
  kit::CairoCanvas canvas(static_cast<int>(std::lround(size.width * scale)),
                          static_cast<int>(std::lround(size.height * scale)), scale);
  if (incrementalImage_) {
    const kit::Size old = incrementalImage_->size();
    canvas.drawImage(*incrementalImage_, {0, 0, old.width, old.height});
  }
  canvas.setStrokeColor(kit::Color::black());
  path_.stroke(canvas);
  incrementalImage_ = canvas.image();
  showInk();
}

std::vector<uint8_t> TWLSignatureView::pngData() const {
  return incrementalImage_ ? kit::encodePng(*incrementalImage_) : std::vector<uint8_t>{};
}

void TWLSignatureView::draw(kit::Canvas& canvas) const {
  if (incrementalImage_) {
    const kit::Size size = incrementalImage_->size();
    canvas.drawImage(*incrementalImage_, {0, 0, size.width, size.height});
  }
  strokeInProgress(canvas);
}

void TWLSignatureView::strokeInProgress(kit::Canvas& canvas) const {
  canvas.setStrokeColor(kit::Color::black());
  path_.stroke(canvas);
}

// ---- Straight-line pad

TWLLinearInterpView::TWLLinearInterpView(kit::Rect frame) : kit::View(frame) {
  setBackgroundColor(kit::Color::white());
  path_.setLineWidth(kStrokeWidth);
}

void TWLLinearInterpView::touchBegan(const kit::Touch& touch) { path_.moveTo(convertFrom(touch.location, nullptr)); }

void TWLLinearInterpView::touchMoved(const kit::Touch& touch) { path_.addLineTo(convertFrom(touch.location, nullptr)); }

void TWLLinearInterpView::draw(kit::Canvas& canvas) const {
  canvas.setStrokeColor(kit::Color::black());
  path_.stroke(canvas);
}

}  // namespace tarnwel
