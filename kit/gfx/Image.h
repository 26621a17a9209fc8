#pragma once
// A bitmap of 8-bit RGBA pixels with straight (not premultiplied) alpha, rows top to
// bottom, and a scale of 1, 2 or 3 pixels per point. Copies share their pixels and are
// cheap; the first change to a shared image gives it its own pixels.
#include "kit/gfx/Color.h"
#include "kit/gfx/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kit {

struct Pixel {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const Pixel&) const = default;

  static Pixel from(const Color& color);
  Color color() const;
};

class Image final {
public:
  // The largest image we make or decode, in pixels (8192 x 8192): keeps a hostile file
  // from asking for gigabytes.
  static constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

  // An empty image, 0 x 0.
  Image() = default;
  // A transparent image of the given pixel size; empty when the size is not positive
  // or too large.
  Image(int width, int height, int scale = 1);
  // An image of the given pixels (width x height of them, row by row); empty when the
  // count does not match.
  static Image fromPixels(int width, int height, std::vector<Pixel> pixels, int scale = 1);
  // One colour over a size in points.
  static Image solid(Size size, const Color& color, int scale = 1);

  int width() const { return width_; }
  int height() const { return height_; }
  int scale() const { return scale_; }
  // The size in points: pixels / scale.
  Size size() const { return {static_cast<double>(width_) / scale_, static_cast<double>(height_) / scale_}; }
  bool isEmpty() const { return width_ == 0 || height_ == 0; }

  // Transparent outside the image.
  Pixel pixel(int x, int y) const;
  // Ignored outside the image.
  void setPixel(int x, int y, Pixel p);
  std::span<const Pixel> pixels() const;

  // The same pixels with another scale (clamped to 1..3).
  Image withScale(int scale) const;
  // Resampled to a new pixel size: an area average when shrinking, linear interpolation
  // when growing, worked on premultiplied values so transparent pixels do not darken edges.
  Image resized(int width, int height) const;
  // The pixels inside a rectangle in pixels, clipped to the image.
  Image cropped(int x, int y, int width, int height) const;

  // Same size, scale and pixels.
  bool operator==(const Image& other) const;

private:
  static int clampScale(int scale) { return scale < 1 ? 1 : scale > 3 ? 3 : scale; }

  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
  std::shared_ptr<std::vector<Pixel>> pixels_;
};

}  // namespace kit
