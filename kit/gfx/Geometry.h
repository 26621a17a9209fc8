/*
 * Small value types for layout and drawing, compared field by field and changed by returning new
 * values. Rectangle queries go through the min and max edges, so a rectangle gives the same
 * answers whichever corner its origin is. Transforms are chained with then, undone with inverted
 * and used on points with apply.
 */
#pragma once
// Points, sizes, rectangles, insets and affine transforms, in points (doubles).
#include <algorithm>
#include <cmath>

namespace kit {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Width and height may be negative: x 10 with width -4 spans 6 to 10. Code that needs the true
// edges must use minX to maxY, since x and width return the stored values.
struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  bool operator==(const Rect&) const = default;

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return std::min(origin.x, origin.x + size.width); }
  double minY() const { return std::min(origin.y, origin.y + size.height); }
  double maxX() const { return std::max(origin.x, origin.x + size.width); }
  double maxY() const { return std::max(origin.y, origin.y + size.height); }
  double midX() const { return (minX() + maxX()) / 2; }
  double midY() const { return (minY() + maxY()) / 2; }
  // Only a zero side counts as empty; a negative size still covers an area.
  bool isEmpty() const { return size.width == 0 || size.height == 0; }
  // Half-open on the far edges, as touch tests are.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  // Strict comparisons, so rectangles that merely share an edge do not intersect. A zero-size one
  // strictly inside another does, though their intersection is empty.
  bool intersects(const Rect& o) const {
    return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
  }
  Rect intersection(const Rect& o) const {
    double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // No overlap gives the zero rectangle at the origin, not one placed where the two touch.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
  Rect unionWith(const Rect& o) const {
    // An empty side is ignored along with its position, so a union can be accumulated starting
    // from Rect{}.
    if (isEmpty()) return o;
    if (o.isEmpty()) return *this;
    double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
  }
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }
  Rect inset(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
  }
};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const Transform&) const = default;

  static Transform identity() { return {}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Transform rotation(double radians) {
    double s = std::sin(radians), c = std::cos(radians);
    // A positive angle turns the x axis towards the y axis, which looks clockwise where y points
    // down.
    return {c, s, -s, c, 0, 0};
  }
  bool isIdentity() const { return *this == Transform{}; }
  // This transform followed by o.
  Transform then(const Transform& o) const {
    return {a * o.a + b * o.c,         a * o.b + b * o.d,         c * o.a + d * o.c,
            c * o.b + d * o.d,         tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  double determinant() const { return a * d - b * c; }
  // The inverse; the identity when the transform cannot be inverted.
  Transform inverted() const {
    double det = determinant();
    if (std::abs(det) < 1e-12) return {};
    // The translation is carried back through the inverted matrix: scale 2 with tx 10 inverts to
    // scale 0.5 with tx -5, taking 16 back to 3.
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
};

}  // namespace kit
