#pragma once
// The hand-signature pad. One finger signs; the touch points are smoothed into
// cubic curves (each curve ends halfway between its second control point and the
// next point) and each finished stroke is baked into one picture, incrementalImage:
// the size of the pad at the screen's scale, black strokes 2 points wide,
// transparent elsewhere. The signature screens read it (or pngData()) and upload it.
//
// incrementalImage is nothing until the first touch on the pad has ended; a touch that
// drew nothing (a tap, a stroke too short to make a curve, a touch while drawing is
// stopped) leaves a transparent picture. The pad shows incrementalImage in a picture
// of its own, so pictures of the screen show the ink.
//
// TWLLinearInterpView is the plain drawing pad: touch points joined by straight lines.
#include "kit/gfx/Image.h"
#include "kit/ui/View.h"
#include "tarnwel/controls/TWLBezierPath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Canvas;
class ImageView;
}

namespace tarnwel {

class TWLSignatureView final : public kit::View {
public:
  explicit TWLSignatureView(kit::Rect frame = {});
  static std::shared_ptr<TWLSignatureView> make(kit::Rect frame = {}) {
    return std::make_shared<TWLSignatureView>(frame);
  }

  // While set, touches that begin or move draw nothing (their end still bakes).
  bool stopDrawing() const { return stopDrawing_; }
  void setStopDrawing(bool stop) { stopDrawing_ = stop; }

  // Everything finished strokes drew; nothing until the first touch has ended.
  // Setting nothing forgets the drawing.
  const std::optional<kit::Image>& incrementalImage() const { return incrementalImage_; }
  void setIncrementalImage(std::optional<kit::Image> image);
  // Whether a touch has ended on the pad since it was cleared: a signature to upload.
  bool hasSignature() const { return incrementalImage_.has_value(); }
  // incrementalImage as PNG; empty before the first touch has ended.
  std::vector<uint8_t> pngData() const;

  // The curves of the stroke in progress (line width 2).
  const TWLBezierPath& path() const { return path_; }
  void setPath(TWLBezierPath path) { path_ = std::move(path); }

  // Bakes the stroke in progress into incrementalImage.
  void drawBitmap();
  // The pad as shown: incrementalImage, then the stroke in progress in black.
  void draw(kit::Canvas& canvas) const;
  // The stroke in progress: the ink picture shows the finished ones.
  void drawContent(kit::Canvas& canvas) override { strokeInProgress(canvas); }

  void touchBegan(const kit::Touch& touch) override;
  void touchMoved(const kit::Touch& touch) override;
  void touchEnded(const kit::Touch& touch) override;
  void touchCancelled(const kit::Touch& touch) override { touchEnded(touch); }
  bool tracesStrokes() const override { return true; }

private:
  std::array<kit::Point, 5> pts_{};
  unsigned ctr_ = 0;
  bool stopDrawing_ = false;
  // Shows incrementalImage (or nothing) in inkView_.
  void showInk();
  void strokeInProgress(kit::Canvas& canvas) const;

  std::optional<kit::Image> incrementalImage_;
  std::shared_ptr<kit::ImageView> inkView_;
  TWLBezierPath path_;
};

class TWLLinearInterpView final : public kit::View {
public:
  explicit TWLLinearInterpView(kit::Rect frame = {});
  static std::shared_ptr<TWLLinearInterpView> make(kit::Rect frame = {}) {
    return std::make_shared<TWLLinearInterpView>(frame);
  }

  const TWLBezierPath& path() const { return path_; }
  // Strokes every line drawn so far in black.
  void draw(kit::Canvas& canvas) const;
  void drawContent(kit::Canvas& canvas) override { draw(canvas); }

  void touchBegan(const kit::Touch& touch) override;
  void touchMoved(const kit::Touch& touch) override;
  void touchEnded(const kit::Touch& touch) override { touchMoved(touch); }
  void touchCancelled(const kit::Touch& touch) override { touchEnded(touch); }
  bool tracesStrokes() const override { return true; }

private:
  TWLBezierPath path_;
};

}  // namespace tarnwel
