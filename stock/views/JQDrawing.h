#pragma once
// Views that draw their own content (charts, edge borders) implement drawRect and are
// drawn through display(): into the recording canvas by tests, into a cairo canvas for
// pictures. setNeedsDisplay marks the content as out of date; display clears the mark.
#include "kit/gfx/Geometry.h"

namespace kit {
class Canvas;
}

namespace stock {

class JQDrawing {
public:
  virtual ~JQDrawing() = default;

  // Draws the content of the rectangle (the view's bounds), after whatever the view
  // itself shows (its background).
  virtual void drawRect(kit::Canvas& canvas, const kit::Rect& rect) = 0;

  void setNeedsDisplay() {
    needsDisplay_ = true;
    ++displayRequests_;
  }
  bool needsDisplay() const { return needsDisplay_; }
  // How often the content was marked out of date.
  int displayRequests() const { return displayRequests_; }

protected:
  void displayed() { needsDisplay_ = false; }

private:
  bool needsDisplay_ = true;
  int displayRequests_ = 0;
};

}  // namespace stock
