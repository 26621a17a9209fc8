#pragma once
// A canvas that draws pixels with cairo into an image of a given pixel size, in points of
// `scale` pixels each. Text is drawn with the CJK face "WenQuanYi Zen Hei" (bold by weight),
// one character at a time at the positions TextMetrics gives it, so text takes exactly the
// room layout measured for it whatever the font file's own metrics. In a font with Arial's
// metrics the Latin characters are drawn with "Liberation Sans" (made to Arial's metrics,
// so each glyph fills the advance TextMetrics gives it) and the rest with the CJK face.
#include "kit/gfx/Canvas.h"

#include <vector>

struct _cairo;
struct _cairo_surface;

namespace kit {

class CairoCanvas final : public Canvas {
public:
  static constexpr const char* kFontFamily = "WenQuanYi Zen Hei";
  static constexpr const char* kLatinFontFamily = "Liberation Sans";

  // A transparent image of pixelWidth x pixelHeight; no pixels when the size is not
  // positive or larger than Image::kMaxPixels.
  CairoCanvas(int pixelWidth, int pixelHeight, int scale = 1);
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // What has been drawn so far, with straight alpha.
  Image image() const;

  void save() override;
  void restore() override;
  void concat(const Transform& t) override;
  void setFillColor(const Color& color) override { paint_.fill = color; }
  void setStrokeColor(const Color& color) override { paint_.stroke = color; }
  void setLineWidth(double width) override;
  void setLineCap(LineCap cap) override;
  void setLineJoin(LineJoin join) override;
  void setLineDash(std::vector<double> pattern, double phase = 0) override;

  void moveTo(Point p) override;
  void lineTo(Point p) override;
  void curveTo(Point control1, Point control2, Point end) override;
  void quadTo(Point control, Point end) override;
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise = true) override;
  void addRect(const Rect& rect) override;
  void addRoundedRect(const Rect& rect, double radius) override;
  void closePath() override;

  void fillPath() override;
  void strokePath() override;
  void fillRect(const Rect& rect) override;
  void strokeRect(const Rect& rect) override;
  void clipToPath() override;
  void clipToRect(const Rect& rect) override;

  void drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left) override;
  void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                TextAlignment alignment = TextAlignment::Left) override;
  void drawImage(const Image& image, const Rect& rect) override;
  void blur(const Rect& rect, double radius) override;

private:
  struct Paint {
    Color fill = Color::black();
    Color stroke = Color::black();
  };
  void setSource(const Color& color);
  // Runs draw on a path of its own, then puts back the path being built.
  template <class F>
  void withOwnPath(F draw);
  // The Latin face or the CJK face, in the font's weight, slant and size.
  void selectFace(bool latin, const Font& font);
  void drawLine(std::string_view line, double x, double top, const Font& font);
  bool faceHas(char32_t c) const;
  // The box in pixels on the target around a rectangle in user space, as drawn now.
  Rect devicePixelBox(const Rect& r) const;

  int width_ = 0;
  int height_ = 0;
  int scale_ = 1;
  _cairo_surface* surface_ = nullptr;
  _cairo* cr_ = nullptr;
  Paint paint_;
  std::vector<Paint> saved_;
};

}  // namespace kit
