/*
 * A drawing surface made of two images: the finished sketch, and above it the stroke being drawn.
 * Touches add to the stroke image, by lines for the paint tools and by repeated stamps of a soft
 * spot for the airbrush, and the end of the touch flattens the stroke into the sketch and empties
 * it. The stroke is kept at full strength and its opacity is applied to it as a whole, by the
 * layer while drawing and by scaling alpha at the end, so a stroke that crosses itself does not
 * build up beyond that opacity. Stroke points count y upwards.
 */
#include "reader/pad/DAScratchPadView.h"

#include "kit/gfx/CairoCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reader {

namespace {

constexpr kit::Duration kAirBrushTick{16'667};  // a sixtieth of a second
// Far outside the view, so that it matches no real touch.
constexpr kit::Point kNoPoint{-5000, -5000};

// What an image view shows for a layer: nothing while the layer is empty.
kit::ImageRef layerImage(const kit::Image& image) {
  return image.isEmpty() ? kit::ImageRef() : kit::ImageRef(image);
}

// The image with every pixel's alpha scaled.
kit::Image faded(const kit::Image& image, float opacity) {
  // Only alpha changes: at opacity 0.5 an alpha of 255 becomes 127.5, rounded to 128.
  if (opacity >= 1.0f) return image;
  std::vector<kit::Pixel> pixels(image.pixels().begin(), image.pixels().end());
  const double o = std::clamp(static_cast<double>(opacity), 0.0, 1.0);
  for (auto& p : pixels) p.alpha = static_cast<std::uint8_t>(std::lround(p.alpha * o));
  return kit::Image::fromPixels(image.width(), image.height(), std::move(pixels), image.scale());
}

}  // namespace

DAScratchPadView::DAScratchPadView(kit::Rect frame) : kit::Control(frame) {
  sketchLayer_ = kit::ImageView::make(bounds());
  drawLayer_ = kit::ImageView::make(bounds());
  sketchLayer_->setUserInteractionEnabled(false);
  drawLayer_->setUserInteractionEnabled(false);
  addSubview(sketchLayer_);
  addSubview(drawLayer_);
  // Comes last because it shows the new sketch in sketchLayer_, which must exist by then.
  clearToColor(backgroundColor());
}

DAScratchPadView::~DAScratchPadView() {
  // The view may go while an airbrush stroke is still running.
  if (airBrushTimer_) airBrushTimer_->invalidate();
}

// Whole, non-negative sizes for the canvases; 320.4 becomes 320. A side of 0 makes the drawing
// methods do nothing.
kit::Size DAScratchPadView::pixelSize() const {
  return {std::max(0.0, std::round(bounds().width())), std::max(0.0, std::round(bounds().height()))};
}

void DAScratchPadView::setSketch(kit::Image sketch) {
  mainImage_ = std::move(sketch);
  showSketch();
}

void DAScratchPadView::clearToColor(const kit::Color& color) {
  mainImage_ = kit::Image::solid(pixelSize(), color);
  showSketch();
}

// Also changes the look of a stroke in progress, which is later committed with the same value.
void DAScratchPadView::setDrawOpacity(float opacity) {
  drawOpacity_ = opacity;
  drawLayer_->setAlpha(opacity);
}

// Read when an airbrush stroke begins; a change during a stroke shows in the next one.
void DAScratchPadView::setAirBrushFlow(float flow) { airBrushFlow_ = std::clamp(flow, 0.0f, 1.0f); }

// Only the frames follow the view here. The sketch keeps its pixels until the next commit redraws
// it at the new size.
void DAScratchPadView::layoutSubviews() {
  sketchLayer_->setFrame(bounds());
  drawLayer_->setFrame(bounds());
}

void DAScratchPadView::showStroke() { drawLayer_->setImage(layerImage(drawImage_)); }
void DAScratchPadView::showSketch() { sketchLayer_->setImage(layerImage(mainImage_)); }

// --- Touches -------------------------------------------------------------------------

kit::Point DAScratchPadView::drawingPoint(const kit::Touch& touch) const {
  kit::Point p = convertFrom(touch.location, nullptr);
  return {p.x, bounds().height() - p.y};
}

void DAScratchPadView::touchBegan(const kit::Touch& touch) {
  if (!isUserInteractionEnabled()) {
    kit::Control::touchBegan(touch);
    return;
  }
  lastPoint_ = drawingPoint(touch);
  if (toolType_ == airBrush)
    airBrushTouchesBegan();
  else
    paintTouchesBegan();
}

void DAScratchPadView::touchMoved(const kit::Touch& touch) {
  if (!isUserInteractionEnabled()) {
    kit::Control::touchMoved(touch);
    return;
  }
  currentPoint_ = drawingPoint(touch);
  if (toolType_ == airBrush)
    airBrushTouchesMoved();
  else
    paintTouchesMoved();
  // Moved on only after the tool has drawn from lastPoint_ to currentPoint_. The airbrush timer
  // reads it too.
  lastPoint_ = currentPoint_;
}

// The touch's own position is not used: the stroke ends at the last point moved to.
void DAScratchPadView::touchEnded(const kit::Touch& touch) {
  if (!isUserInteractionEnabled()) {
    kit::Control::touchEnded(touch);
    return;
  }
  if (toolType_ == airBrush)
    airBrushTouchesEnded();
  else
    paintTouchesEnded();
}

void DAScratchPadView::touchCancelled(const kit::Touch& touch) {
  if (!isUserInteractionEnabled()) {
    kit::Control::touchCancelled(touch);
    return;
  }
  // A cancelled stroke is kept and committed like a finished one.
  touchEnded(touch);
}

void DAScratchPadView::paintTouchesBegan() {
  drawLayer_->setAlpha(drawOpacity_);
  // A line of no length with round caps leaves a dot drawWidth_ across, so a plain tap marks the
  // sketch.
  drawLineFrom(lastPoint_, lastPoint_, drawWidth_);
}

void DAScratchPadView::paintTouchesMoved() { drawLineFrom(lastPoint_, currentPoint_, drawWidth_); }

void DAScratchPadView::paintTouchesEnded() { commitDrawingWithOpacity(drawOpacity_); }

void DAScratchPadView::airBrushTouchesBegan() {
  // The stamp: a spot drawWidth across, the draw colour at alpha strength in the
  // middle (whatever the colour's own alpha) fading to nothing at the rim.
  const int side = std::max(1, static_cast<int>(std::lround(drawWidth_)));
  const double radius = side / 2.0;
  // Weak on purpose of the overlap: full flow gives sin(pi / 10), about 0.31, or an alpha of 79 in
  // the middle, and the many stamps of a stroke add up.
  const double strength = std::sin(airBrushFlow_ / 5.0 * std::numbers::pi / 2.0);
  std::vector<kit::Pixel> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
  kit::Pixel ink = kit::Pixel::from(drawColor_.withAlpha(1));
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Measured from the pixel's centre, as a share of the radius: 0 in the middle, 1 at the rim.
      const double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius) / radius;
      kit::Pixel p = ink;
      p.alpha = d >= 1 ? 0 : static_cast<std::uint8_t>(std::lround(255 * strength * (1 - d)));
      pixels[static_cast<size_t>(y * side + x)] = p;
    }
  }
  airBrushImage_ = kit::Image::fromPixels(side, side, std::move(pixels));
  // Makes the first tick only note where the finger is; a finger that stays there is sprayed from
  // the second tick on.
  airbrushPoint_ = kNoPoint;
  drawLayer_->setAlpha(drawOpacity_);
  // A stroke that begins before the last one ended must not leave two timers spraying.
  if (airBrushTimer_) airBrushTimer_->invalidate();
  // shared_from_this needs the view to be held by a shared_ptr already.
  airBrushTimer_ = kit::Timer::repeating<DAScratchPadView>(
      kAirBrushTick, std::static_pointer_cast<DAScratchPadView>(shared_from_this()),
      [](DAScratchPadView& self) { self.airBrushTimerExpired(); });
}

void DAScratchPadView::airBrushTouchesMoved() { drawImage(airBrushImage_, lastPoint_, currentPoint_); }

void DAScratchPadView::airBrushTouchesEnded() {
  if (airBrushTimer_) airBrushTimer_->invalidate();
  airBrushTimer_.reset();
  airBrushImage_ = kit::Image();
  commitDrawingWithOpacity(drawOpacity_);
}

void DAScratchPadView::airBrushTimerExpired() {
  // The finger has rested since the last tick: spray on the same spot.
  if (lastPoint_ == airbrushPoint_) drawImage(airBrushImage_, lastPoint_);
  // After a move the next tick finds a different point and only notes it, so a moving finger
  // sprays through touchMoved alone.
  airbrushPoint_ = lastPoint_;
}

// --- Drawing -------------------------------------------------------------------------

namespace {

// A canvas of the view's size holding the stroke drawn so far, with y counted up.
struct StrokeCanvas {
  StrokeCanvas(kit::Size size, const kit::Image& stroke)
      : canvas(static_cast<int>(size.width), static_cast<int>(size.height)), height(size.height) {
    // The old stroke is drawn before the flip, because it is already upright; under the flip it
    // would be turned over at every step. Afterwards y lands at height - y.
    canvas.drawImage(stroke, kit::Rect(0, 0, size.width, size.height));
    canvas.translate(0, height);
    canvas.scale(1, -1);
  }
  kit::CairoCanvas canvas;
  double height;
};

}  // namespace

void DAScratchPadView::drawLineFrom(kit::Point from, kit::Point to, float width) {
  const kit::Size size = pixelSize();
  if (size.width <= 0 || size.height <= 0) return;
  StrokeCanvas c(size, drawImage_);
  // Drawn without drawOpacity_, which the layer's alpha and the commit apply.
  c.canvas.setStrokeColor(drawColor_);
  c.canvas.setLineWidth(width);
  c.canvas.setLineCap(kit::LineCap::round);
  c.canvas.moveTo(from);
  c.canvas.lineTo(to);
  c.canvas.strokePath();
  drawImage_ = c.canvas.image();
  showStroke();
}

void DAScratchPadView::drawImage(const kit::Image& image, kit::Point at) {
  const kit::Size size = pixelSize();
  if (image.isEmpty() || size.width <= 0 || size.height <= 0) return;
  StrokeCanvas c(size, drawImage_);
  const kit::Size s = image.size();
  c.canvas.drawImage(image, kit::Rect(at.x - s.width / 2, at.y - s.height / 2, s.width, s.height));
  drawImage_ = c.canvas.image();
  showStroke();
}

void DAScratchPadView::drawImage(const kit::Image& image, kit::Point from, kit::Point to) {
  const kit::Size size = pixelSize();
  const double d = std::hypot(to.x - from.x, to.y - from.y);
  // One stamp per unit of length, with from included and to left for the next move, which starts
  // there. From (0, 0) to (3, 4), d is 5 and u is (0.6, 0.8), so five stamps run up to (2.4, 3.2).
  // A move shorter than 1 draws nothing, which also keeps d from being 0 in the division.
  const int stamps = static_cast<int>(std::floor(d));
  if (image.isEmpty() || stamps < 1 || size.width <= 0 || size.height <= 0) return;
  StrokeCanvas c(size, drawImage_);
  const kit::Size s = image.size();
  const kit::Point u{(to.x - from.x) / d, (to.y - from.y) / d};
  for (int k = 0; k < stamps; ++k) {
    const kit::Point at{from.x + k * u.x, from.y + k * u.y};
    c.canvas.drawImage(image, kit::Rect(at.x - s.width / 2, at.y - s.height / 2, s.width, s.height));
  }
  drawImage_ = c.canvas.image();
  showStroke();
}

// Both images are upright, so no flip is needed here. With an empty view the sketch stays as it is
// and the stroke is dropped.
void DAScratchPadView::commitDrawingWithOpacity(float opacity) {
  const kit::Size size = pixelSize();
  if (size.width > 0 && size.height > 0) {
    kit::CairoCanvas canvas(static_cast<int>(size.width), static_cast<int>(size.height));
    const kit::Rect all(0, 0, size.width, size.height);
    canvas.drawImage(mainImage_, all);
    // Fades the stroke as the layer's alpha did, so its strength does not jump when it passes into
    // the sketch.
    canvas.drawImage(faded(drawImage_, opacity), all);
    mainImage_ = canvas.image();
  }
  showSketch();
  drawImage_ = kit::Image();
  showStroke();
}

}  // namespace reader
