#pragma once
// The drawing interface views draw through. Coordinates are in points; the current
// transform maps them to the target. State (transform, colours, line style, clip) is saved
// and restored as a stack. A path is built with moveTo/lineTo/... and used up by fillPath,
// strokePath or clipToPath; fillRect and strokeRect leave a path being built alone.
#include "kit/gfx/Color.h"
#include "kit/gfx/Font.h"
#include "kit/gfx/Geometry.h"
#include "kit/gfx/Image.h"
#include "kit/gfx/TextAlignment.h"

#include <string_view>
#include <vector>

namespace kit {

enum class LineCap { butt, round, square };
enum class LineJoin { miter, round, bevel };

const char* toString(LineCap cap);
const char* toString(LineJoin join);
const char* toString(TextAlignment alignment);

class Canvas {
public:
  virtual ~Canvas() = default;

  virtual void save() = 0;
  // Ignored without a matching save.
  virtual void restore() = 0;

  // Applies t before the current transform (so later drawing is in t's coordinates).
  // A transform that cannot be inverted is ignored.
  virtual void concat(const Transform& t) = 0;
  void translate(double dx, double dy) { concat(Transform::translation(dx, dy)); }
  void scale(double sx, double sy) { concat(Transform::scale(sx, sy)); }
  void rotate(double radians) { concat(Transform::rotation(radians)); }

  virtual void setFillColor(const Color& color) = 0;
  virtual void setStrokeColor(const Color& color) = 0;
  // Negative widths count as 0.
  virtual void setLineWidth(double width) = 0;
  virtual void setLineCap(LineCap cap) = 0;
  virtual void setLineJoin(LineJoin join) = 0;
  // Alternating on and off lengths from phase; empty for a solid line. A pattern with a
  // negative length or no positive length draws solid.
  virtual void setLineDash(std::vector<double> pattern, double phase = 0) = 0;

  virtual void moveTo(Point p) = 0;
  virtual void lineTo(Point p) = 0;
  // Cubic Bezier from the current point.
  virtual void curveTo(Point control1, Point control2, Point end) = 0;
  // Quadratic Bezier from the current point.
  virtual void quadTo(Point control, Point end) = 0;
  // Angles in radians from the positive x axis; clockwise as seen on screen (y down).
  // Joined to the current point by a line, if there is one.
  virtual void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true) = 0;
  virtual void addRect(const Rect& rect) = 0;
  // Corner radius clamped to half the shorter side.
  virtual void addRoundedRect(const Rect& rect, double radius) = 0;
  virtual void closePath() = 0;

  virtual void fillPath() = 0;
  virtual void strokePath() = 0;
  virtual void fillRect(const Rect& rect) = 0;
  virtual void strokeRect(const Rect& rect) = 0;
  virtual void clipToPath() = 0;
  virtual void clipToRect(const Rect& rect) = 0;

  // Text broken only at its newlines: the first line's box has its top at origin.y, and
  // each line has its left edge, centre or right edge at origin.x, by alignment.
  virtual void drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                        TextAlignment alignment = TextAlignment::Left) = 0;
  // Text wrapped to the width of rect by TextMetrics, lines from the top, each aligned
  // within the rect; only the lines that fit the rect's height are drawn (at least one).
  virtual void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                        TextAlignment alignment = TextAlignment::Left) = 0;
  // The whole image stretched over rect.
  virtual void drawImage(const Image& image, const Rect& rect) = 0;
  // Blurs what has been drawn so far inside rect (its bounding box on the target, within
  // the clip) by a gaussian whose standard deviation is radius points, as a frosted pane
  // blurs what lies behind it. Pixels outside the box are neither read nor changed; a
  // radius that is not positive changes nothing.
  virtual void blur(const Rect& rect, double radius) = 0;

protected:
  // A transform with finite entries that can be inverted.
  static bool isUsable(const Transform& t);
  // The pattern as it will be drawn: empty when it cannot be drawn as dashes.
  static std::vector<double> usableDash(std::vector<double> pattern);
  static double usableRadius(const Rect& rect, double radius);
};

}  // namespace kit
