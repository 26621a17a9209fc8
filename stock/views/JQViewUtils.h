#pragma once
// View helpers of the stock module.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/ui/ImageRef.h"
#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {
class Canvas;
}

namespace stock {

class JQDrawing;

class JQViewUtils final {
public:
  JQViewUtils() = delete;

  // Adds the view to the superview, filling it edge to edge from now on (the view's
  // own frame is ignored).
  static void installView(const std::shared_ptr<kit::View>& view, kit::View& superview);
  // An image of the size in points, at the screen's scale, filled with the colour.
  static kit::Image imageWithColor(const kit::Color& color, kit::Size size);
  // An image as views keep it: by name, with the picture.
  static kit::ImageRef imageRef(std::string name, const kit::Image& picture);
  // On the main queue, fades the view in over 0.3 s (shown: unhidden at alpha 0 first;
  // a view already shown is left alone) or out, hiding it when the fade ends.
  static void fadeView(const std::shared_ptr<kit::View>& view, bool shown);
  // Removes every subview of the view.
  static void clearSubviewsInSuperView(kit::View& view);

  // The main screen's scale (1 without a user interface).
  static double screenScale();
  // Draws the view's background and content: the way pictures of the module's drawn
  // views are made.
  static void display(kit::View& view, JQDrawing& drawing, kit::Canvas& canvas);
  // A PNG of the view at the scale (white under a clear background); false when it
  // could not be written.
  static bool writePicture(kit::View& view, JQDrawing& drawing, const std::string& path, int scale = 2);
};

// "%.2f" of the value.
std::string jqTwoDecimals(double value);


}  // namespace stock
