#pragma once
// A finger-drawing control with two tools, a round pen and an airbrush, in a colour,
// width and opacity of choice. A stroke is drawn into its own image, shown over the
// sketch while the finger is down, and merged into the sketch when it lifts. The
// sketch is an image of the view's size (one pixel per point); getSketch hands it out.
//
// The airbrush stamps a soft round spot along the finger's path, one per point moved,
// and keeps stamping 60 times a second where the finger rests.
#include "kit/core/Timer.h"
#include "kit/gfx/Image.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"

#include <memory>

namespace reader {

class DAScratchPadView final : public kit::Control {
public:
  enum ToolType { pen = 0, airBrush = 1 };

  // The defaults, the two layers, and a sketch of the background colour.
  explicit DAScratchPadView(kit::Rect frame = {});
  static std::shared_ptr<DAScratchPadView> make(kit::Rect frame = {}) {
    return std::make_shared<DAScratchPadView>(frame);
  }
  ~DAScratchPadView() override;
  std::string_view kind() const override { return "ScratchPad"; }

  // The committed drawing.
  const kit::Image& getSketch() const { return mainImage_; }
  void setSketch(kit::Image sketch);
  // The sketch becomes one colour over the view's size.
  void clearToColor(const kit::Color& color);

  float drawOpacity() const { return drawOpacity_; }
  // Also the opacity the stroke being drawn is shown with.
  void setDrawOpacity(float opacity);
  float airBrushFlow() const { return airBrushFlow_; }
  // Kept within 0 to 1.
  void setAirBrushFlow(float flow);
  int toolType() const { return toolType_; }
  void setToolType(int type) { toolType_ = type; }
  const kit::Color& drawColor() const { return drawColor_; }
  void setDrawColor(kit::Color color) { drawColor_ = color; }
  float drawWidth() const { return drawWidth_; }
  void setDrawWidth(float width) { drawWidth_ = width; }
  // The stroke being drawn (empty between strokes).
  const kit::Image& drawImage() const { return drawImage_; }
  void setDrawImage(kit::Image image) { drawImage_ = std::move(image); }
  const kit::Image& mainImage() const { return mainImage_; }
  void setMainImage(kit::Image image) { mainImage_ = std::move(image); }

  void layoutSubviews() override;
  void touchBegan(const kit::Touch& touch) override;
  void touchMoved(const kit::Touch& touch) override;
  void touchEnded(const kit::Touch& touch) override;
  void touchCancelled(const kit::Touch& touch) override;

  // Drawing steps, in drawing coordinates (points, y counted up from the bottom).
  void drawLineFrom(kit::Point from, kit::Point to, float width);
  // The image centred on the point.
  void drawImage(const kit::Image& image, kit::Point at);
  // The image centred on every whole point along the line, from its start.
  void drawImage(const kit::Image& image, kit::Point from, kit::Point to);
  void commitDrawingWithOpacity(float opacity);

  // The airbrush tick.
  void airBrushTimerExpired();

private:
  kit::Point drawingPoint(const kit::Touch& touch) const;
  kit::Size pixelSize() const;
  void showStroke();
  void showSketch();
  void paintTouchesBegan();
  void paintTouchesMoved();
  void paintTouchesEnded();
  void airBrushTouchesBegan();
  void airBrushTouchesMoved();
  void airBrushTouchesEnded();

  float drawOpacity_ = 1.0f;
  float airBrushFlow_ = 0.5f;
  std::shared_ptr<kit::ImageView> sketchLayer_;  // shows the sketch
  std::shared_ptr<kit::ImageView> drawLayer_;    // shows the stroke being drawn
  kit::Point lastPoint_;
  kit::Point currentPoint_;
  kit::Point airbrushPoint_{-5000, -5000};
  std::shared_ptr<kit::Timer> airBrushTimer_;
  kit::Image airBrushImage_;
  int toolType_ = pen;
  kit::Color drawColor_ = kit::Color::black();
  float drawWidth_ = 5.0f;
  kit::Image drawImage_;
  kit::Image mainImage_;
};

}  // namespace reader
