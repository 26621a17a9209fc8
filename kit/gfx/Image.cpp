/*
 * Keeps a bitmap as a shared pointer to a pixel vector, and makes new bitmaps by filling, cropping
 * and resampling. Width, height and vector are set together or not at all, so an image is either 0
 * x 0 without a vector or has exactly width x height entries, and the methods that index the
 * vector rely on this. solid, cropped and resized collect their pixels in a local vector and hand
 * it to fromPixels, which checks size and count once more. setPixel writes into a stored vector,
 * so it first detaches from other holders.
 */
#include "kit/gfx/Image.h"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Clamps before scaling so the cast cannot wrap, then rounds to the nearest byte: 0.5 * 255 =
// 127.5 gives 128.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

bool validSize(int width, int height) {
  // Multiplied in 64 bits, because the product of two large ints would overflow before it could be
  // compared with kMaxPixels.
  return width > 0 && height > 0 && int64_t{width} * height <= Image::kMaxPixels;
}

// One output sample of a separable resampling: source indices with their weights.
struct Tap {
  int first = 0;
  std::vector<double> weights;
};

// Weights along one axis. Shrinking averages the source area each output sample covers;
// growing interpolates linearly between the two nearest source centres.
std::vector<Tap> taps(int from, int to) {
  std::vector<Tap> out(static_cast<size_t>(to));
  double ratio = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    Tap& t = out[static_cast<size_t>(i)];
    if (ratio > 1) {
      // From 3 to 2 the ratio is 1.5: output 0 covers 0 to 1.5 and gets the weights 1 / 1.5 and
      // 0.5 / 1.5, which add up to 1.
      double start = i * ratio, end = (i + 1) * ratio;
      t.first = static_cast<int>(std::floor(start));
      // Rounding can push end slightly past from, so last is held to the final source index.
      int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
      for (int s = t.first; s <= last; ++s) {
        double cover = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
        t.weights.push_back(cover / ratio);
      }
    } else {
      // Pixel centres lie at half positions, hence the two shifts by 0.5. From 2 to 4, output 1
      // lands on 0.25 and takes 0.75 of source 0 and 0.25 of source 1; output 0 lands on -0.25 and
      // is clamped to the edge.
      double centre = std::clamp((i + 0.5) * ratio - 0.5, 0.0, static_cast<double>(from - 1));
      t.first = static_cast<int>(std::floor(centre));
      double frac = centre - t.first;
      t.weights.push_back(1 - frac);
      // The last source index has no right neighbour; frac is 0 there, so the single weight of 1
      // is complete.
      if (t.first + 1 < from) t.weights.push_back(frac);
    }
  }
  return out;
}

}  // namespace

Pixel Pixel::from(const Color& c) { return {toByte(c.red), toByte(c.green), toByte(c.blue), toByte(c.alpha)}; }

Color Pixel::color() const { return {red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0}; }

Image::Image(int width, int height, int scale) : scale_(clampScale(scale)) {
  if (!validSize(width, height)) return;
  width_ = width;
  height_ = height;
  pixels_ = std::make_shared<std::vector<Pixel>>(static_cast<size_t>(width) * static_cast<size_t>(height));
}

Image Image::fromPixels(int width, int height, std::vector<Pixel> pixels, int scale) {
  Image image;
  image.scale_ = clampScale(scale);
  // A rejected image still carries the clamped scale. The count must match exactly, since pixel()
  // computes offsets from the width alone.
  if (!validSize(width, height) || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return image;
  }
  image.width_ = width;
  image.height_ = height;
  image.pixels_ = std::make_shared<std::vector<Pixel>>(std::move(pixels));
  return image;
}

Image Image::solid(Size size, const Color& color, int scale) {
  scale = clampScale(scale);
  // Clamped while still a double, so that a huge size stays within int and is then refused by
  // validSize.
  auto w = static_cast<int>(std::lround(std::clamp(size.width * scale, 0.0, 1e9)));
  auto h = static_cast<int>(std::lround(std::clamp(size.height * scale, 0.0, 1e9)));
  if (!validSize(w, h)) return Image{0, 0, scale};
  return fromPixels(w, h, std::vector<Pixel>(static_cast<size_t>(w) * static_cast<size_t>(h), Pixel::from(color)),
                    scale);
}

Pixel Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return (*pixels_)[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Image::setPixel(int x, int y, Pixel p) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Other images may hold the same vector, so it is copied before the write; without this their
  // pixels would change too.
  if (pixels_.use_count() > 1) pixels_ = std::make_shared<std::vector<Pixel>>(*pixels_);
  (*pixels_)[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = p;
}

std::span<const Pixel> Image::pixels() const {
  if (!pixels_) return {};
  return {pixels_->data(), pixels_->size()};
}

Image Image::withScale(int scale) const {
  Image copy = *this;
  copy.scale_ = clampScale(scale);
  return copy;
}

Image Image::resized(int width, int height) const {
  if (!validSize(width, height) || isEmpty()) return Image{0, 0, scale_};
  if (width == width_ && height == height_) return *this;
  auto xs = taps(width_, width);
  auto ys = taps(height_, height);
  // Horizontal pass into premultiplied rows, then the vertical pass.
  std::vector<double> row(static_cast<size_t>(width) * static_cast<size_t>(height_) * 4);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width; ++x) {
      const Tap& t = xs[static_cast<size_t>(x)];
      double acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        Pixel p = pixel(t.first + static_cast<int>(k), y);
        // Each colour is weighted by its alpha as well as its cover, so a fully transparent pixel
        // adds nothing to the colour sums.
        double a = p.alpha * t.weights[k];
        acc[0] += p.red * a;
        acc[1] += p.green * a;
        acc[2] += p.blue * a;
        acc[3] += a;
      }
      std::copy(acc, acc + 4, row.begin() + (static_cast<ptrdiff_t>(y) * width + x) * 4);
    }
  }
  std::vector<Pixel> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const Tap& t = ys[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const double* src = &row[(static_cast<size_t>(t.first) + k) * static_cast<size_t>(width) * 4 +
                                 static_cast<size_t>(x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += src[c] * t.weights[k];
      }
      Pixel& p = out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      // No alpha means no colour to recover: the pixel stays transparent and the division below
      // never sees zero.
      if (acc[3] <= 0) continue;
      auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
      // Dividing by the summed alpha undoes the premultiplication. Opaque red 200 and a
      // transparent pixel, half each, give 25500 / 127.5 = 200 with alpha 128.
      p = {channel(acc[0] / acc[3]), channel(acc[1] / acc[3]), channel(acc[2] / acc[3]), channel(acc[3])};
    }
  }
  return fromPixels(width, height, std::move(out), scale_);
}

Image Image::cropped(int x, int y, int width, int height) const {
  // 64-bit edges keep x + width from overflowing. A negative x cuts the left part off: x = -2 with
  // width 5 leaves columns 0 to 2.
  int64_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t{x} + width, width_), y1 = std::min<int64_t>(int64_t{y} + height, height_);
  // Also catches an empty source image, whose pixels_ is null and must not be dereferenced below.
  if (x1 <= x0 || y1 <= y0) return Image{0, 0, scale_};
  std::vector<Pixel> out;
  out.reserve(static_cast<size_t>((x1 - x0) * (y1 - y0)));
  for (int64_t row = y0; row < y1; ++row) {
    auto begin = pixels_->begin() + static_cast<ptrdiff_t>(row * width_ + x0);
    out.insert(out.end(), begin, begin + static_cast<ptrdiff_t>(x1 - x0));
  }
  return fromPixels(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), std::move(out), scale_);
}

bool Image::operator==(const Image& other) const {
  if (width_ != other.width_ || height_ != other.height_ || scale_ != other.scale_) return false;
  // Sharing one vector proves equality without comparing pixels. Two empty images must return
  // here, as they have no vector to dereference.
  if (pixels_ == other.pixels_ || isEmpty()) return true;
  return *pixels_ == *other.pixels_;
}

}  // namespace kit
