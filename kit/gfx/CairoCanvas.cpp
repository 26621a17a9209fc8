#include "kit/gfx/CairoCanvas.h"

#include "kit/gfx/TextMetrics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// cairo puts a context into a permanent error state on a singular matrix, a bad dash, a
// restore without save or text that is not UTF-8; the canvas filters all of these out so
// one bad call cannot blank the rest of a drawing.

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the font configuration cairo asked it for until the process ends; the
// leak checker is told that this is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace kit {
namespace {

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const Rect& r) { return finite(r.origin) && std::isfinite(r.width()) && std::isfinite(r.height()); }

double alignedX(double left, double width, double lineWidth, TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left:
    case TextAlignment::Justified: return left;
    case TextAlignment::Center: return left + (width - lineWidth) / 2;
    case TextAlignment::Right: return left + width - lineWidth;
  }
  return left;
}

bool drawsGlyph(char32_t c) { return c > 0x20 && !(c >= 0x7F && c <= 0x9F); }

// The text face has no emoji: a picture character is drawn as a small round face in its
// cell instead of an empty box, and its joiners and variation selectors draw nothing.
bool isPictureCharacter(char32_t c) { return c >= 0x1F000 && c <= 0x1FAFF; }
// Symbols and dingbats (☀, ❤, ✨) are emoji too where the face has no glyph for them.
bool isSymbolCharacter(char32_t c) { return c >= 0x2190 && c <= 0x2BFF; }
// Nor a bullet (secure text shows one for every character): drawn as a dot in the text's colour.
bool isBullet(char32_t c) { return c == 0x2022 || c == 0x25CF; }
bool isEmojiModifier(char32_t c) { return c == 0x200D || c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF); }

// One pass of a box blur of odd width `size` along a line of `count` pixels `step` apart
// (premultiplied ARGB, each channel alone), the line's end pixels standing in for what
// lies past its ends. `line` is scratch room for one line.
void boxBlurLine(uint32_t* first, int count, ptrdiff_t step, int size, std::vector<uint32_t>& line) {
  if (count < 2 || size < 2) return;
  line.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = first[i * step];
  const int half = size / 2;
  auto at = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, count - 1))]; };
  uint32_t sum[4] = {0, 0, 0, 0};
  for (int i = -half; i <= half; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += (at(i) >> (8 * c)) & 0xff;
  for (int i = 0; i < count; ++i) {
    uint32_t v = 0;
    for (int c = 0; c < 4; ++c) v |= ((sum[c] + static_cast<uint32_t>(size) / 2) / static_cast<uint32_t>(size)) << (8 * c);
    first[i * step] = v;
    const uint32_t in = at(i + half + 1), out = at(i - half);
    for (int c = 0; c < 4; ++c) sum[c] += ((in >> (8 * c)) & 0xff) - ((out >> (8 * c)) & 0xff);
  }
}

}  // namespace

CairoCanvas::CairoCanvas(int pixelWidth, int pixelHeight, int scale) : scale_(std::clamp(scale, 1, 3)) {
  if (pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= 32767 && pixelHeight <= 32767 &&
      int64_t{pixelWidth} * pixelHeight <= Image::kMaxPixels) {
    width_ = pixelWidth;
    height_ = pixelHeight;
  }
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
  cairo_surface_set_device_scale(surface_, scale_, scale_);
  cr_ = cairo_create(surface_);
  cairo_set_line_width(cr_, 1);
}

CairoCanvas::~CairoCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

Image CairoCanvas::image() const {
  Image out(width_, height_, scale_);
  if (out.isEmpty()) return out;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  if (!data) return out;
  std::vector<Pixel> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      // Native-endian premultiplied ARGB.
      const uint32_t v = row[x];
      const unsigned a = v >> 24;
      if (a == 0) continue;
      auto straight = [a](unsigned c) { return static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
      pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = {
          straight((v >> 16) & 0xff), straight((v >> 8) & 0xff), straight(v & 0xff), static_cast<uint8_t>(a)};
    }
  }
  return Image::fromPixels(width_, height_, std::move(pixels), scale_);
}

void CairoCanvas::save() {
  cairo_save(cr_);
  saved_.push_back(paint_);
}

void CairoCanvas::restore() {
  if (saved_.empty()) return;
  cairo_restore(cr_);
  paint_ = saved_.back();
  saved_.pop_back();
}

void CairoCanvas::concat(const Transform& t) {
  if (!isUsable(t)) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

void CairoCanvas::setLineWidth(double width) {
  cairo_set_line_width(cr_, std::isfinite(width) && width > 0 ? width : 0);
}

void CairoCanvas::setLineCap(LineCap cap) {
  switch (cap) {
    case LineCap::butt: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT); break;
    case LineCap::round: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND); break;
    case LineCap::square: cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE); break;
  }
}

void CairoCanvas::setLineJoin(LineJoin join) {
  switch (join) {
    case LineJoin::miter: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER); break;
    case LineJoin::round: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND); break;
    case LineJoin::bevel: cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL); break;
  }
}

void CairoCanvas::setLineDash(std::vector<double> pattern, double phase) {
  auto dash = usableDash(std::move(pattern));
  cairo_set_dash(cr_, dash.data(), static_cast<int>(dash.size()), dash.empty() || !std::isfinite(phase) ? 0 : phase);
}

void CairoCanvas::moveTo(Point p) {
  if (finite(p)) cairo_move_to(cr_, p.x, p.y);
}

void CairoCanvas::lineTo(Point p) {
  if (finite(p)) cairo_line_to(cr_, p.x, p.y);
}

void CairoCanvas::curveTo(Point c1, Point c2, Point end) {
  if (finite(c1) && finite(c2) && finite(end)) cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void CairoCanvas::quadTo(Point control, Point end) {
  if (!finite(control) || !finite(end)) return;
  Point start = control;
  if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &start.x, &start.y);
  else cairo_move_to(cr_, control.x, control.y);
  // The cubic with the same curve: control points two thirds of the way to the quadratic's.
  cairo_curve_to(cr_, start.x + 2.0 / 3 * (control.x - start.x), start.y + 2.0 / 3 * (control.y - start.y),
                 end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y), end.x, end.y);
}

void CairoCanvas::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  if (!finite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
  radius = std::max(radius, 0.0);
  if (clockwise) cairo_arc(cr_, center.x, center.y, radius, startAngle, endAngle);
  else cairo_arc_negative(cr_, center.x, center.y, radius, startAngle, endAngle);
}

void CairoCanvas::addRect(const Rect& rect) {
  if (finite(rect)) cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
}

void CairoCanvas::addRoundedRect(const Rect& rect, double radius) {
  if (!finite(rect)) return;
  const double r = usableRadius(rect, radius);
  if (r <= 0) return addRect(rect);
  const double x0 = rect.minX(), y0 = rect.minY(), x1 = rect.maxX(), y1 = rect.maxY();
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x1 - r, y0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr_, x1 - r, y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr_, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr_, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr_);
}

void CairoCanvas::closePath() { cairo_close_path(cr_); }

void CairoCanvas::setSource(const Color& c) {
  auto unit = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  cairo_set_source_rgba(cr_, unit(c.red), unit(c.green), unit(c.blue), unit(c.alpha));
}

void CairoCanvas::fillPath() {
  setSource(paint_.fill);
  cairo_fill(cr_);
}

void CairoCanvas::strokePath() {
  setSource(paint_.stroke);
  cairo_stroke(cr_);
}

template <class F>
void CairoCanvas::withOwnPath(F draw) {
  cairo_path_t* building = cairo_has_current_point(cr_) ? cairo_copy_path(cr_) : nullptr;
  cairo_new_path(cr_);
  draw();
  cairo_new_path(cr_);
  if (building) {
    cairo_append_path(cr_, building);
    cairo_path_destroy(building);
  }
}

void CairoCanvas::fillRect(const Rect& rect) {
  if (!finite(rect)) return;
  withOwnPath([&] {
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    fillPath();
  });
}

void CairoCanvas::strokeRect(const Rect& rect) {
  if (!finite(rect)) return;
  withOwnPath([&] {
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    strokePath();
  });
}

void CairoCanvas::clipToPath() { cairo_clip(cr_); }

void CairoCanvas::clipToRect(const Rect& rect) {
  if (!finite(rect)) return;
  withOwnPath([&] {
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr_);
  });
}

// Whether the current face draws the character (glyph 0 is the face's empty box).
bool CairoCanvas::faceHas(char32_t c) const {
  std::string text;
  TextMetrics::appendUtf8(text, c);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_status_t status = cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr_), 0, 0, text.data(),
                                                           static_cast<int>(text.size()), &glyphs, &count, nullptr,
                                                           nullptr, nullptr);
  bool has = status == CAIRO_STATUS_SUCCESS && count > 0 && glyphs[0].index != 0;
  if (glyphs) cairo_glyph_free(glyphs);
  return has;
}

void CairoCanvas::selectFace(bool latin, const Font& font) {
  cairo_select_font_face(cr_, latin ? kLatinFontFamily : kFontFamily,
                         font.isItalic() ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         font.isBold() ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, font.size);
  // The Latin face's advances as the face gives them, not rounded to whole pixels, so that
  // each of its glyphs is exactly as wide as the cell the metrics give it.
  cairo_font_options_t* options = cairo_font_options_create();
  if (latin) cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
}

void CairoCanvas::drawLine(std::string_view line, double x, double top, const Font& font) {
  const double baseline = top + TextMetrics::baseline(font);
  std::string glyph;
  // The face in use: the CJK face, as drawText selected it, until a character the Latin face draws.
  bool latin = false;
  for (char32_t c : TextMetrics::decodeUtf8(line)) {
    const double cell = TextMetrics::advance(c, font);
    if (const bool wantLatin = TextMetrics::usesLatinFace(c, font); wantLatin != latin) {
      selectFace(wantLatin, font);
      latin = wantLatin;
    }
    if (isEmojiModifier(c)) {
      // nothing of its own
    } else if (isBullet(c)) {
      cairo_new_path(cr_);
      // The dot's radius is 0.11 of the size whatever the cell (a Latin face's bullet is
      // narrow), but no more than the cell holds.
      cairo_arc(cr_, x + cell / 2, baseline - font.size * 0.35, std::min(cell / 2, font.size * 0.11), 0,
                2 * std::numbers::pi);
      cairo_fill(cr_);
    } else if (isPictureCharacter(c) || (isSymbolCharacter(c) && !faceHas(c))) {
      const double r = std::min(cell, font.size) * 0.42;
      const double cx = x + cell / 2, cy = baseline - font.size * 0.35;
      cairo_save(cr_);
      cairo_new_path(cr_);
      cairo_arc(cr_, cx, cy, r, 0, 2 * std::numbers::pi);
      cairo_set_source_rgb(cr_, 0.98, 0.78, 0.25);
      cairo_fill(cr_);
      cairo_set_source_rgb(cr_, 0.35, 0.25, 0.1);
      cairo_arc(cr_, cx - r * 0.35, cy - r * 0.2, r * 0.12, 0, 2 * std::numbers::pi);
      cairo_fill(cr_);
      cairo_arc(cr_, cx + r * 0.35, cy - r * 0.2, r * 0.12, 0, 2 * std::numbers::pi);
      cairo_fill(cr_);
      cairo_set_line_width(cr_, std::max(0.5, r * 0.12));
      cairo_arc(cr_, cx, cy + r * 0.05, r * 0.5, 0.2 * std::numbers::pi, 0.8 * std::numbers::pi);
      cairo_stroke(cr_);
      cairo_restore(cr_);
    } else if (drawsGlyph(c)) {
      glyph.clear();
      TextMetrics::appendUtf8(glyph, c);
      // Each glyph fits its cell: centred when narrower, squeezed when wider.
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, glyph.c_str(), &extents);
      const double own = extents.x_advance;
      cairo_save(cr_);
      cairo_translate(cr_, x, baseline);
      if (own > cell && cell > 0) cairo_scale(cr_, cell / own, 1);
      cairo_move_to(cr_, own > 0 && own < cell ? (cell - own) / 2 : 0, 0);
      cairo_show_text(cr_, glyph.c_str());
      cairo_restore(cr_);
    }
    x += cell;
  }
  if (latin) selectFace(false, font);
}

void CairoCanvas::drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                           TextAlignment alignment) {
  if (!finite(origin) || !std::isfinite(font.size) || font.size <= 0) return;
  const auto lines = TextMetrics::lines(text, font, 0);
  withOwnPath([&] {
    selectFace(false, font);
    setSource(color);
    for (size_t i = 0; i < lines.size(); ++i) {
      const double w = TextMetrics::width(lines[i], font);
      drawLine(lines[i], alignedX(origin.x, 0, w, alignment), origin.y + static_cast<double>(i) * font.lineHeight(),
               font);
    }
  });
}

void CairoCanvas::drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                           TextAlignment alignment) {
  if (!finite(rect) || !std::isfinite(font.size) || font.size <= 0) return;
  const double fitting = std::floor(std::abs(rect.height()) / font.lineHeight() + 1e-9);
  const int limit = static_cast<int>(std::clamp(fitting, 1.0, 1e6));
  const auto lines = TextMetrics::lines(text, font, std::abs(rect.width()), limit);
  withOwnPath([&] {
    selectFace(false, font);
    setSource(color);
    for (size_t i = 0; i < lines.size(); ++i) {
      const double w = TextMetrics::width(lines[i], font);
      drawLine(lines[i], alignedX(rect.minX(), std::abs(rect.width()), w, alignment),
               rect.minY() + static_cast<double>(i) * font.lineHeight(), font);
    }
  });
}

// The box in pixels on the target that holds the corners of a rectangle in user space,
// through the present transform.
Rect CairoCanvas::devicePixelBox(const Rect& r) const {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (const auto& [px, py] :
       {std::pair{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}}) {
    double dx = px, dy = py;
    cairo_user_to_device(cr_, &dx, &dy);
    left = std::min(left, dx * scale_), right = std::max(right, dx * scale_);
    top = std::min(top, dy * scale_), bottom = std::max(bottom, dy * scale_);
  }
  return {left, top, right - left, bottom - top};
}

// Three box blurs each way stand in for the gaussian: boxes of width 3·sqrt(2π)/4·σ
// (made odd, so each stays centred) give the gaussian of deviation σ closely.
void CairoCanvas::blur(const Rect& rect, double radius) {
  if (!surface_ || width_ == 0 || !finite(rect) || !std::isfinite(radius) || radius <= 0) return;
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
  // The box on the target: rect's, within the clip's.
  const Rect box = devicePixelBox(rect);
  const Rect clip = devicePixelBox(Rect{cx0, cy0, cx1 - cx0, cy1 - cy0});
  const int bx0 = static_cast<int>(std::clamp(std::round(std::max(box.minX(), clip.minX())), 0.0, double(width_)));
  const int by0 = static_cast<int>(std::clamp(std::round(std::max(box.minY(), clip.minY())), 0.0, double(height_)));
  const int bx1 = static_cast<int>(std::clamp(std::round(std::min(box.maxX(), clip.maxX())), 0.0, double(width_)));
  const int by1 = static_cast<int>(std::clamp(std::round(std::min(box.maxY(), clip.maxY())), 0.0, double(height_)));
  if (bx1 - bx0 < 2 && by1 - by0 < 2) return;
  int size = static_cast<int>(std::floor(radius * scale_ * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
  if (size % 2 == 0) ++size;
  if (size < 3) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  if (!data) return;
  const ptrdiff_t stride = cairo_image_surface_get_stride(surface_) / 4;
  auto* pixels = reinterpret_cast<uint32_t*>(data);
  std::vector<uint32_t> line;
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = by0; y < by1; ++y) boxBlurLine(pixels + y * stride + bx0, bx1 - bx0, 1, size, line);
    for (int x = bx0; x < bx1; ++x) boxBlurLine(pixels + by0 * stride + x, by1 - by0, stride, size, line);
  }
  cairo_surface_mark_dirty(surface_);
}

void CairoCanvas::drawImage(const Image& image, const Rect& rect) {
  if (image.isEmpty() || !finite(rect) || rect.width() == 0 || rect.height() == 0) return;
  cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height());
  unsigned char* data = cairo_image_surface_get_data(source);
  if (!data) {
    cairo_surface_destroy(source);
    return;
  }
  cairo_surface_flush(source);
  const int stride = cairo_image_surface_get_stride(source);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < image.width(); ++x) {
      const Pixel p = image.pixel(x, y);
      auto pre = [&p](unsigned c) { return (c * p.alpha + 127) / 255; };
      row[x] = (uint32_t{p.alpha} << 24) | (pre(p.red) << 16) | (pre(p.green) << 8) | pre(p.blue);
    }
  }
  cairo_surface_mark_dirty(source);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, image.width() / rect.width(), image.height() / rect.height());
  cairo_matrix_translate(&m, -rect.x(), -rect.y());
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  withOwnPath([&] {
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_set_source(cr_, pattern);
    cairo_fill(cr_);
  });
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(source);
}

}  // namespace kit
