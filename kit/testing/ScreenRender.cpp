// The picture half of the screen dump: views drawn through a kit::Canvas.
#include "kit/testing/ScreenDump.h"
#include "kit/testing/ScreenStates.h"
#include "kit/testing/ScreenWords.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/gfx/Artwork.h"
#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/TextView.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace kit {

namespace {

constexpr Color kPlaceholderText = Color::rgb(199, 199, 205);
constexpr Color kHairline = Color::rgb(200, 199, 204);
constexpr Color kMissingFill = Color::rgb(238, 239, 242);
constexpr Color kMissingBorder = Color::rgb(214, 217, 223);
constexpr Color kMissingInk = Color::rgb(158, 163, 172);
// The caption of a picture not drawn yet: never its file name, which means nothing to a person.
constexpr const char* kMissingCaption = "暂无图片";
constexpr Color kCellSelected = Color::rgb(217, 217, 217);
constexpr Color kBlue = Color::rgb(0, 122, 255);
// The width of a table's section index along its right edge.
constexpr double kIndexWidth = 15;
// How much a disabled control without a look of its own fades.
constexpr double kDisabledAlpha = 0.45;
// A picker row's type, at most; a long title is made no smaller than this share of it.
constexpr double kPickerTextSize = 18;
constexpr double kPickerLeastScale = 0.6;
constexpr double kPickerTurnedAwayAlpha = 0.45;
// The gap between two wheels of a picker.
constexpr double kPickerWheelGap = 8;

Color faded(Color c, double alpha) { return c.withAlpha(c.alpha * alpha); }

// The picture's shape in one colour: each pixel keeps its alpha (times the colour's).
Image templated(const Image& picture, const Color& color) {
  Image out(picture.width(), picture.height(), picture.scale());
  const Pixel ink = Pixel::from(color);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      Pixel p = ink;
      p.alpha = static_cast<uint8_t>((picture.pixel(x, y).alpha * ink.alpha + 127) / 255);
      out.setPixel(x, y, p);
    }
  return out;
}

// The text cut at the tail with an ellipsis so that it fits the width, as a label's line.
std::string fitted(const std::string& text, const Font& font, double width) {
  const double w = TextMetrics::width(text, font);
  std::string out;
  for (const TextPiece& p : truncatedLine({{{text, font, std::nullopt, 0, w}}, w}, width).pieces) out += p.text;
  return out;
}

// The image with every pixel's opacity multiplied by alpha.
Image fadedImage(const Image& image, double alpha) {
  Image out = image;
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      Pixel p = out.pixel(x, y);
      p.alpha = static_cast<uint8_t>(std::lround(p.alpha * alpha));
      out.setPixel(x, y, p);
    }
  return out;
}

// The image in one colour, each pixel keeping its own opacity times the colour's.
Image tintedImage(const Image& image, const Color& colour) {
  Image out = image;
  const Pixel ink = Pixel::from(colour);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      Pixel p = ink;
      p.alpha = static_cast<uint8_t>((out.pixel(x, y).alpha * ink.alpha + 127) / 255);
      out.setPixel(x, y, p);
    }
  return out;
}

// A canvas that draws through another with every colour and image made as translucent as
// the view being drawn (its alpha times its ancestors'): what a view draws itself.
class FadedCanvas final : public Canvas {
public:
  FadedCanvas(Canvas& inner, double alpha) : c_(inner), alpha_(alpha) {}
  void save() override { c_.save(); }
  void restore() override { c_.restore(); }
  void concat(const Transform& t) override { c_.concat(t); }
  void setFillColor(const Color& color) override { c_.setFillColor(faded(color, alpha_)); }
  void setStrokeColor(const Color& color) override { c_.setStrokeColor(faded(color, alpha_)); }
  void setLineWidth(double width) override { c_.setLineWidth(width); }
  void setLineCap(LineCap cap) override { c_.setLineCap(cap); }
  void setLineJoin(LineJoin join) override { c_.setLineJoin(join); }
  void setLineDash(std::vector<double> pattern, double phase) override { c_.setLineDash(std::move(pattern), phase); }
  void moveTo(Point p) override { c_.moveTo(p); }
  void lineTo(Point p) override { c_.lineTo(p); }
  void curveTo(Point control1, Point control2, Point end) override { c_.curveTo(control1, control2, end); }
  void quadTo(Point control, Point end) override { c_.quadTo(control, end); }
  void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) override {
    c_.arc(center, radius, startAngle, endAngle, clockwise);
  }
  void addRect(const Rect& rect) override { c_.addRect(rect); }
  void addRoundedRect(const Rect& rect, double radius) override { c_.addRoundedRect(rect, radius); }
  void closePath() override { c_.closePath(); }
  void fillPath() override { c_.fillPath(); }
  void strokePath() override { c_.strokePath(); }
  void fillRect(const Rect& rect) override { c_.fillRect(rect); }
  void strokeRect(const Rect& rect) override { c_.strokeRect(rect); }
  void clipToPath() override { c_.clipToPath(); }
  void clipToRect(const Rect& rect) override { c_.clipToRect(rect); }
  void drawText(std::string_view text, Point origin, const Font& font, const Color& color,
                TextAlignment alignment) override {
    c_.drawText(text, origin, font, faded(color, alpha_), alignment);
  }
  void drawText(std::string_view text, const Rect& rect, const Font& font, const Color& color,
                TextAlignment alignment) override {
    c_.drawText(text, rect, font, faded(color, alpha_), alignment);
  }
  void drawImage(const Image& image, const Rect& rect) override { c_.drawImage(fadedImage(image, alpha_), rect); }
  void blur(const Rect& rect, double radius) override { c_.blur(rect, radius); }

private:
  Canvas& c_;
  double alpha_;
};

class Renderer {
public:
  // Dry: the pictures are looked up but artwork is not drawn into pixels (what is drawn goes
  // to a canvas no one looks at; only the names that could not be drawn matter).
  Renderer(Canvas& canvas, int scale, bool dry = false)
      : c_(canvas), scale_(std::clamp(scale, 1, 3)), dry_(dry), artwork_(screenArtwork()) {}

  // The picture names met that had neither a bundle image nor artwork, in name order.
  const std::set<std::string>& undrawn() const { return undrawn_; }

  void view(const View& v, double alpha, bool root) {
    if (v.isHidden() || v.alpha() <= 0.01) return;
    alpha *= v.alpha();
    // A disabled control the screen gave no disabled look of its own looks disabled.
    // (A segmented control greys its own segments.)
    if (auto c = dynamic_cast<const Control*>(&v); c && !c->isEnabled() && !dynamic_cast<const SegmentedControl*>(&v)) {
      auto b = dynamic_cast<const Button*>(&v);
      if (!b || !b->hasLook(ControlState::Disabled)) alpha *= kDisabledAlpha;
    }
    const Rect b = v.bounds();
    c_.save();
    if (root) {
      c_.translate(-b.x(), -b.y());
    } else {
      Point center = v.center();
      c_.translate(center.x, center.y);
      c_.concat(v.transform());
      c_.translate(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2));
    }
    // A frosted view blurs what is already drawn under it, then lays its tint over it.
    if (v.backdropBlurRadius() > 0) c_.blur(b, v.backdropBlurRadius());
    if (!v.backgroundColor().isClear()) {
      c_.setFillColor(faded(v.backgroundColor(), alpha));
      fillShape(b, v.cornerRadius());
    }
    if (!v.backgroundPattern().empty()) {
      if (auto img = asset(v.backgroundPattern())) tile(*img, b);
      else if (auto art = artwork(v.backgroundPattern(), b.size)) {
        c_.drawImage(*art, b);
        letter(v.backgroundPattern(), b, alpha);
      }
    }
    // A view that clips clips its own content too: a picture in a round-cornered view
    // shows round corners.
    if (v.clipsToBounds()) {
      if (v.cornerRadius() > 0) {
        c_.addRoundedRect(b, v.cornerRadius());
        c_.clipToPath();
      } else {
        c_.clipToRect(b);
      }
    }
    content(v, alpha);
    ownContent(v, b, alpha);
    for (auto& s : v.subviews()) view(*s, alpha, false);
    if (auto cl = dynamic_cast<const TableCell*>(&v)) {
      accessory(*cl, alpha);
      separator(*cl, alpha);
    }
    if (auto t = dynamic_cast<const TableView*>(&v)) sectionIndex(const_cast<TableView&>(*t), alpha);
    if (v.borderWidth() > 0 && !v.borderColor().isClear()) {
      double w = v.borderWidth();
      c_.setStrokeColor(faded(v.borderColor(), alpha));
      c_.setLineWidth(w);
      Rect r = b.insetBy(w / 2, w / 2);
      if (v.cornerRadius() > 0) {
        c_.addRoundedRect(r, std::max(0.0, v.cornerRadius() - w / 2));
        c_.strokePath();
      } else {
        c_.strokeRect(r);
      }
    }
    c_.restore();
  }

private:
  void fillShape(const Rect& r, double radius) {
    if (radius > 0) {
      c_.addRoundedRect(r, radius);
      c_.fillPath();
    } else {
      c_.fillRect(r);
    }
  }

  void line(Point a, Point b, Color color, double width) {
    c_.setStrokeColor(color);
    c_.setLineWidth(width);
    c_.moveTo(a);
    c_.lineTo(b);
    c_.strokePath();
  }

  // ---- Images: a picture given, else the bundle's asset (the scale's variant first).

  std::optional<Image> asset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    std::optional<Image> found;
    if (Runtime::exists()) {
      const Bundle& bundle = Runtime::current().bundle();
      bool hasExtension = name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg");
      std::vector<std::pair<std::string, std::string>> tries;
      if (hasExtension) tries.push_back({name, ""});
      for (const char* suffix : {"@2x", "", "@3x"}) {
        tries.push_back({name + suffix, "png"});
        tries.push_back({name + suffix, "jpg"});
      }
      for (auto& [n, ext] : tries)
        if (auto path = bundle.path(n, ext))
          if ((found = imageFromFile(path->string()))) break;
    }
    assets_[name] = found;
    return found;
  }

  std::optional<Image> picture(const ImageRef& ref) {
    if (ref.image && !ref.image->isEmpty()) return ref.image;
    if (!ref.name.empty()) return asset(ref.name);
    return std::nullopt;
  }

  void tile(const Image& img, const Rect& r) {
    Size s = img.size();
    if (s.width <= 0 || s.height <= 0) return;
    c_.save();
    c_.clipToRect(r);
    for (double y = r.minY(); y < r.maxY(); y += s.height)
      for (double x = r.minX(); x < r.maxX(); x += s.width) c_.drawImage(img, {x, y, s.width, s.height});
    c_.restore();
  }

  // The size the artwork of the name has of its own (its entry's canvas), else the box's.
  Size naturalSize(const std::string& name, Size box) const {
    if (const Artwork::Entry* e = artwork_->entry(name); e && e->canvas.width > 0 && e->canvas.height > 0)
      return e->canvas;
    return box;
  }

  // A picture stretched over the box about its cap insets (in the picture's points): the
  // corners at their own size, the edge bands stretched along their edge, the middle both
  // ways. Insets past the picture's size are cut to it; caps that together exceed the box
  // shrink in proportion to fit it.
  void ninePart(const Image& img, EdgeInsets caps, const Rect& box) {
    const Size s = img.size();
    caps.left = std::clamp(caps.left, 0.0, s.width);
    caps.right = std::clamp(caps.right, 0.0, s.width - caps.left);
    caps.top = std::clamp(caps.top, 0.0, s.height);
    caps.bottom = std::clamp(caps.bottom, 0.0, s.height - caps.top);
    const double kx = caps.left + caps.right > box.width() ? box.width() / (caps.left + caps.right) : 1;
    const double ky = caps.top + caps.bottom > box.height() ? box.height() / (caps.top + caps.bottom) : 1;
    const double sx[4] = {0, caps.left, s.width - caps.right, s.width};
    const double sy[4] = {0, caps.top, s.height - caps.bottom, s.height};
    const double dx[4] = {box.minX(), box.minX() + caps.left * kx, box.maxX() - caps.right * kx, box.maxX()};
    const double dy[4] = {box.minY(), box.minY() + caps.top * ky, box.maxY() - caps.bottom * ky, box.maxY()};
    const double k = img.scale();
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        const int px = static_cast<int>(std::lround(sx[column] * k)), py = static_cast<int>(std::lround(sy[row] * k));
        const int pw = static_cast<int>(std::lround(sx[column + 1] * k)) - px;
        const int ph = static_cast<int>(std::lround(sy[row + 1] * k)) - py;
        const Rect to{dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]};
        if (pw <= 0 || ph <= 0 || !(to.width() > 0) || !(to.height() > 0)) continue;
        c_.drawImage(img.cropped(px, py, pw, ph), to);
      }
  }

  // The application's artwork for the name, drawn for a box of that size.
  std::optional<Image> artwork(const std::string& name, Size box) {
    if (!artwork_->has(name) || !(box.width >= 1) || !(box.height >= 1)) return std::nullopt;
    if (dry_) {
      if (!artwork_->svg(name, box)) return std::nullopt;
      return Image(1, 1);
    }
    std::string key = name + "@" + std::to_string(std::lround(box.width * scale_)) + "x" +
                      std::to_string(std::lround(box.height * scale_));
    if (auto it = drawn_.find(key); it != drawn_.end()) return it->second;
    return drawn_[key] = artwork_->render(name, box, scale_);
  }

  // A picture that has no artwork yet: a quiet tile with a picture glyph and, where there is
  // room, a short caption. A long strip (a row's or a bar's background) is the quiet fill
  // alone, so what lies on it stays readable.
  void missing(const std::string& name, const Rect& box) {
    if (!name.empty()) undrawn_.insert(name);
    double side = std::min(box.width(), box.height());
    if (side < 4) return;
    c_.save();
    c_.clipToRect(box);
    double radius = std::min(6.0, side / 5);
    c_.setFillColor(kMissingFill);
    fillShape(box, radius);
    c_.setStrokeColor(kMissingBorder);
    c_.setLineWidth(1);
    c_.addRoundedRect(box.insetBy(0.5, 0.5), std::max(0.0, radius - 0.5));
    c_.strokePath();
    if (std::max(box.width(), box.height()) > 2.5 * side) return c_.restore();
    Font f = Font::system(std::clamp(side / 5, 9.0, 12.0));
    bool captioned = box.height() >= 40 && box.width() >= TextMetrics::width(kMissingCaption, f) + 8;
    double g = std::clamp(side * 0.4, 3.0, 28.0);
    double top = captioned ? box.midY() - (g + 4 + f.lineHeight()) / 2 : box.midY() - g * 0.75 / 2;
    Rect frame{box.midX() - g / 2, top, g, g * 0.75};
    // A framed landscape: the frame, a hill and the sun.
    c_.setStrokeColor(kMissingInk);
    c_.setLineWidth(std::max(1.0, g / 14));
    c_.addRoundedRect(frame, g / 10);
    c_.strokePath();
    c_.setFillColor(kMissingInk);
    c_.moveTo({frame.minX() + g * 0.12, frame.maxY() - g * 0.1});
    c_.lineTo({frame.minX() + g * 0.42, frame.minY() + g * 0.32});
    c_.lineTo({frame.minX() + g * 0.62, frame.maxY() - g * 0.25});
    c_.lineTo({frame.minX() + g * 0.72, frame.minY() + g * 0.42});
    c_.lineTo({frame.maxX() - g * 0.1, frame.maxY() - g * 0.1});
    c_.closePath();
    c_.fillPath();
    c_.addRoundedRect({frame.maxX() - g * 0.32, frame.minY() + g * 0.1, g * 0.16, g * 0.16}, g * 0.08);
    c_.fillPath();
    if (captioned)
      c_.drawText(kMissingCaption, Point{box.midX(), frame.maxY() + 4}, f, kMissingInk, TextAlignment::Center);
    c_.restore();
  }

  // The words a drawing carries, printed with the screen's own text over where it was drawn.
  void letter(const std::string& name, const Rect& box, double alpha) {
    for (auto& l : artwork_->lettering(name, box.size))
      c_.drawText(l.text, Point{box.minX() + l.origin.x, box.minY() + l.origin.y}, l.font, faded(l.color, alpha),
                  l.alignment);
  }

  void image(const ImageRef& ref, const Rect& box, ContentMode mode, double alpha) {
    if (ref.empty() || box.isEmpty()) return;
    auto img = picture(ref);
    bool drawn = false;
    // A picture with cap insets stretched over the box is sliced from the picture at its own
    // size: artwork is drawn at its natural size for it.
    const bool sliced = ref.capInsets && mode == ContentMode::ScaleToFill;
    if (!img && !ref.image) drawn = (img = artwork(ref.name, sliced ? naturalSize(ref.name, box.size) : box.size)).has_value();
    if (!img) return missing(ref.name, box);
    if (ref.tint) img = tintedImage(*img, *ref.tint);
    Size s = img->size();
    if (s.width <= 0 || s.height <= 0) return;
    if (sliced) return ninePart(alpha < 1 ? fadedImage(*img, alpha) : *img, *ref.capInsets, box);
    const Rect r = picturePlace(s, box, mode);
    if (alpha < 1) {
      // Translucency on the pixels themselves: the canvas has no layer opacity.
      c_.drawImage(fadedImage(*img, alpha), r);
    } else {
      c_.drawImage(*img, r);
    }
    // Artwork is drawn at the box's size, so it covers the box whatever the mode.
    if (drawn && !ref.tint) letter(ref.name, box, alpha);
  }

  // ---- Text

  // Plain lines centred vertically in the box (or from its top), aligned across it.
  void textLines(const std::vector<std::string>& lines, const Font& font, Color color, TextAlignment align,
                 const Rect& box, bool fromTop, double spacing = 0) {
    double lh = font.lineHeight();
    double h = static_cast<double>(lines.size()) * lh + std::max(0.0, lines.size() - 1.0) * spacing;
    double y = fromTop ? box.minY() : box.midY() - h / 2;
    for (auto& l : lines) {
      c_.drawText(l, Point{alignedLineX(align, box.minX(), box.width(), TextMetrics::width(l, font)), y}, font,
                  color);
      y += lh + spacing;
    }
  }

  // A label draws what it shows of its text (Label::shown: its lines, the last cut with
  // "…" where text is left over), centred in its height, in the colours set, and nothing
  // outside its bounds.
  void label(const Label& l, double alpha) {
    if (l.text().empty()) return;
    const Rect b = l.bounds();
    const ShownText shown = l.shown();
    const Color color = faded(l.textColor(), alpha);
    const Color shadow = faded(l.shadowColor(), alpha);
    const Size offset = l.shadowOffset();
    Font base = l.font();
    base.size *= shown.scale;
    c_.save();
    c_.clipToRect(b);
    double y = b.midY() - shown.height() / 2;
    for (const TextLine& line : shown.lines) {
      const double x = alignedLineX(l.textAlignment(), b.minX(), b.width(), line.width);
      Font tallest = base;
      for (auto& p : line.pieces)
        if (p.font.lineHeight() > tallest.lineHeight()) tallest = p.font;
      const double baseline = y + (shown.lineHeight - tallest.lineHeight()) / 2 + TextMetrics::baseline(tallest);
      // The shadow first, the whole line in its colour at the offset, then the text over it.
      if (!shadow.isClear())
        for (auto& p : line.pieces)
          c_.drawText(p.text, Point{x + p.x + offset.width, baseline - TextMetrics::baseline(p.font) + offset.height},
                      p.font, shadow);
      for (auto& p : line.pieces)
        c_.drawText(p.text, Point{x + p.x, baseline - TextMetrics::baseline(p.font)}, p.font,
                    p.color ? faded(*p.color, alpha) : color);
      y += shown.lineHeight + shown.lineSpacing;
    }
    c_.restore();
  }

  void textField(const TextField& f, double alpha) {
    Rect b = f.bounds();
    switch (f.borderStyle()) {
      case BorderStyle::RoundedRect:
        if (f.backgroundColor().isClear()) {
          c_.setFillColor(faded(Color::white(), alpha));
          fillShape(b, 5);
        }
        c_.setStrokeColor(faded(kHairline, alpha));
        c_.setLineWidth(1);
        c_.addRoundedRect(b.insetBy(0.5, 0.5), 5);
        c_.strokePath();
        break;
      case BorderStyle::Line:
      case BorderStyle::Bezel:
        c_.setStrokeColor(faded(f.borderStyle() == BorderStyle::Line ? Color::black() : kHairline, alpha));
        c_.setLineWidth(1);
        c_.strokeRect(b.insetBy(0.5, 0.5));
        break;
      case BorderStyle::None: break;
    }
    const Rect box = f.textRect();
    bool empty = f.text().empty();
    Color color = faded(empty ? kPlaceholderText : f.textColor(), alpha);
    const bool editing = f.isFirstResponder();
    constexpr double kCursorRoom = 3;  // the cursor after the last character
    const std::string& text = f.displayText();
    if (editing && !empty && TextMetrics::width(text, f.font()) + kCursorRoom > box.width()) {
      // Typed past the field's width: the text scrolls so that its end and the cursor
      // show at the right edge, and its start goes out at the left, as a phone's field.
      const std::vector<std::string_view> chars = characters(text);
      std::size_t from = 0;
      std::string tail(text);
      while (from < chars.size() && TextMetrics::width(tail, f.font()) + kCursorRoom > box.width())
        tail.erase(0, chars[from++].size());
      const Rect room{box.minX(), box.minY(), std::max(0.0, box.width() - kCursorRoom), box.height()};
      if (!tail.empty()) textLines({tail}, f.font(), color, TextAlignment::Right, room, false);
      const double x = room.maxX() + 1;
      const double h = f.font().lineHeight();
      line({x, box.midY() - h / 2}, {x, box.midY() + h / 2}, faded(kBlue, alpha), 2);
    } else {
      // Not being edited, a field shows its start, cut where it does not fit: character
      // by character, a number as any text (a label's cut before a number would leave a
      // field of digits showing nothing but "…").
      std::string shown = text;
      if (!empty && TextMetrics::width(text, f.font()) > box.width()) {
        const std::vector<std::string_view> chars = characters(text);
        std::string head;
        for (std::string_view ch : chars) {
          if (TextMetrics::width(head + std::string(ch) + "…", f.font()) > box.width()) break;
          head += ch;
        }
        shown = head + "…";
      } else if (empty) {
        shown = fitted(text, f.font(), box.width());
      }
      if (!shown.empty()) textLines({shown}, f.font(), color, f.textAlignment(), box, false);
      if (editing) {
        double w = empty ? 0 : TextMetrics::width(shown, f.font());
        double x = alignedLineX(f.textAlignment(), box.minX(), box.width(), w) + w + 1;
        if (empty && f.textAlignment() != TextAlignment::Left)
          x = alignedLineX(f.textAlignment(), box.minX(), box.width(), 0);
        double h = f.font().lineHeight();
        line({x, box.midY() - h / 2}, {x, box.midY() + h / 2}, faded(kBlue, alpha), 2);
      }
    }
    if (f.isClearButtonShown()) {
      const Rect button = f.clearButtonRect();
      Point c{button.midX(), button.midY()};
      c_.setFillColor(faded(Color::rgb(178, 178, 178), alpha));
      c_.addRoundedRect({c.x - 7, c.y - 7, 14, 14}, 7);
      c_.fillPath();
      line({c.x - 3, c.y - 3}, {c.x + 3, c.y + 3}, faded(Color::white(), alpha), 1.5);
      line({c.x - 3, c.y + 3}, {c.x + 3, c.y - 3}, faded(Color::white(), alpha), 1.5);
    }
  }

  void textView(const TextView& t, double alpha) {
    Rect box = t.bounds().insetBy(5, 8);
    if (box.width() <= 0) return;
    bool empty = t.text().empty();
    const std::string& text = empty ? t.placeholder() : t.text();
    if (text.empty()) return;
    Color color = faded(empty ? t.placeholderColor() : t.textColor(), alpha);
    textLines(TextMetrics::lines(text, t.font(), box.width()), t.font(), color, t.textAlignment(), box, true);
  }

  void toggle(const Switch& s, double alpha) {
    Rect b = s.bounds();
    Rect track{b.minX(), b.minY(), 51, 31};
    double r = track.height() / 2;
    if (s.isOn()) {
      c_.setFillColor(faded(s.onTintColor(), alpha));
      fillShape(track, r);
    } else {
      c_.setFillColor(faded(Color::white(), alpha));
      fillShape(track, r);
      c_.setStrokeColor(faded(Color::rgb(229, 229, 229), alpha));
      c_.setLineWidth(1.5);
      c_.addRoundedRect(track.insetBy(0.75, 0.75), r - 0.75);
      c_.strokePath();
    }
    double d = track.height() - 3;
    double x = s.isOn() ? track.maxX() - d - 1.5 : track.minX() + 1.5;
    Rect thumb{x, track.minY() + 1.5, d, d};
    c_.setFillColor(faded(s.thumbTintColor(), alpha));
    fillShape(thumb, d / 2);
    c_.setStrokeColor(faded(Color::rgb(210, 210, 210), alpha));
    c_.setLineWidth(0.5);
    c_.addRoundedRect(thumb, d / 2);
    c_.strokePath();
  }

  void segments(const SegmentedControl& s, double alpha) {
    Rect b = s.bounds().insetBy(0.5, 0.5);
    int n = s.segmentCount();
    if (n == 0 || b.width() <= 0) return;
    Color tint = faded(s.isEnabled() ? s.tintColor() : kHairline, alpha);
    Font f = Font::system(13);
    for (int i = 0; i < n; ++i) {
      const Rect whole = s.segmentFrame(i);
      Rect seg{whole.minX() + (i == 0 ? 0.5 : 0), b.minY(), whole.width() - (i == 0 || i == n - 1 ? 0.5 : 0),
               b.height()};
      bool selected = i == s.selectedIndex();
      if (selected) {
        c_.save();
        c_.addRoundedRect(b, 4);
        c_.clipToPath();
        c_.setFillColor(tint);
        c_.fillRect(seg);
        c_.restore();
      }
      if (i > 0) line({seg.minX(), seg.minY()}, {seg.minX(), seg.maxY()}, tint, 1);
      Color text = selected ? faded(Color::white(), alpha) : s.isSegmentEnabled(i) ? tint : faded(kHairline, alpha);
      if (const Image* picture = s.imageAt(i)) {
        // A template: the picture's shape in the segment's text colour, centred.
        const Size size = picture->size();
        c_.drawImage(templated(*picture, text),
                     {seg.midX() - size.width / 2, seg.midY() - size.height / 2, size.width, size.height});
      } else {
        textLines({fitted(s.titleAt(i), f, seg.width() - 4)}, f, text, TextAlignment::Center, seg, false);
      }
    }
    c_.setStrokeColor(tint);
    c_.setLineWidth(1);
    c_.addRoundedRect(b, 4);
    c_.strokePath();
  }

  void dots(const PageControl& p, double alpha) {
    if (!p.showsDots()) return;
    Rect b = p.bounds();
    int n = p.numberOfPages();
    const double d = p.dotDiameter(), step = d + p.dotSpacing();
    double first = b.midX() - (n - 1) * step / 2.0;
    for (int i = 0; i < n; ++i) {
      c_.setFillColor(faded(i == p.displayedPage() ? p.currentPageIndicatorTintColor() : p.pageIndicatorTintColor(), alpha));
      fillShape({first + i * step - d / 2, b.midY() - d / 2, d, d}, d / 2);
    }
  }

  void progress(const ProgressView& p, double alpha) {
    Rect b = p.bounds();
    const double radius = std::min(p.cornerRadius(), b.height() / 2);
    c_.setFillColor(faded(p.trackTintColor(), alpha));
    fillShape(b, radius);
    const Rect filled{b.minX(), b.minY(), b.width() * p.progress(), b.height()};
    if (filled.width() <= 0) return;
    c_.save();
    c_.addRoundedRect(filled, std::min(radius, filled.width() / 2));
    c_.clipToPath();
    // A gradient in strips of half a point, each of its colour at its middle.
    const double step = p.progressGradient().empty() ? filled.width() : 0.5;
    for (double x = filled.minX(); x < filled.maxX(); x += step) {
      c_.setFillColor(faded(p.progressColorAt((x + step / 2 - b.minX()) / b.width()), alpha));
      c_.fillRect({x, b.minY(), std::min(step, filled.maxX() - x), b.height()});
    }
    c_.restore();
  }

  void spinner(const ActivityIndicator& a, double alpha) {
    Rect b = a.bounds();
    double r = std::min(b.width(), b.height()) / 2;
    Point c{b.midX(), b.midY()};
    for (int i = 0; i < 12; ++i) {
      double angle = i * std::numbers::pi / 6;
      Point dir{std::cos(angle), std::sin(angle)};
      line({c.x + dir.x * r * 0.45, c.y + dir.y * r * 0.45}, {c.x + dir.x * r * 0.9, c.y + dir.y * r * 0.9},
           faded(a.color(), alpha * (0.25 + 0.75 * i / 11.0)), std::max(1.5, r / 6));
    }
  }

  void cell(const TableCell& cell, double alpha) {
    Rect b = cell.bounds();
    bool showsSelection = (cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != SelectionStyle::None &&
                          !cell.selectedBackgroundView();
    if (showsSelection) {
      c_.setFillColor(faded(kCellSelected, alpha));
      c_.fillRect(b);
    }
  }

  // A cell's accessory lies over its content, as its accessory view does: an opaque label
  // that reaches under it does not hide it.
  void accessory(const TableCell& cell, double alpha) {
    const Rect b = cell.bounds();
    if (!cell.accessoryView()) {
      Point c{b.maxX() - 15 - 5, b.midY()};
      switch (cell.accessoryKind()) {
        case AccessoryKind::DisclosureIndicator:
          c_.setStrokeColor(faded(kHairline, alpha));
          c_.setLineWidth(2);
          c_.moveTo({c.x - 3, c.y - 6});
          c_.lineTo({c.x + 3, c.y});
          c_.lineTo({c.x - 3, c.y + 6});
          c_.strokePath();
          break;
        case AccessoryKind::Checkmark:
          c_.setStrokeColor(faded(kBlue, alpha));
          c_.setLineWidth(2);
          c_.moveTo({c.x - 7, c.y});
          c_.lineTo({c.x - 2, c.y + 5});
          c_.lineTo({c.x + 6, c.y - 6});
          c_.strokePath();
          break;
        case AccessoryKind::DetailButton:
        case AccessoryKind::DetailDisclosureButton:
          c_.setStrokeColor(faded(kBlue, alpha));
          c_.setLineWidth(1);
          c_.addRoundedRect({c.x - 9, c.y - 9, 18, 18}, 9);
          c_.strokePath();
          c_.drawText("i", Point{c.x, c.y - 7}, Font::boldSystem(12), faded(kBlue, alpha), TextAlignment::Center);
          break;
        case AccessoryKind::None: break;
      }
    }
  }

  // A cell's separator lies over its content, so an opaque label filling the row does not
  // hide it.
  void separator(const TableCell& cell, double alpha) {
    const Rect b = cell.bounds();
    if (auto table = cell.tableView(); table && table->separatorStyle() == SeparatorStyle::SingleLine)
      line({b.minX() + 15, b.maxY() - 0.25}, {b.maxX(), b.maxY() - 0.25}, faded(table->separatorColor(), alpha), 0.5);
  }

  void picker(PickerView& p, double alpha) {
    Rect b = p.bounds();
    int n = p.numberOfComponents();
    // The wheels stand side by side with a narrow gap between them, centred as a group
    // (narrow wheels in the middle, not from the left edge); wheels wider together than
    // the picker are narrowed alike to leave the gaps.
    double total = 0;
    for (int c = 0; c < n; ++c) total += p.widthForComponent(c);
    const double gaps = kPickerWheelGap * std::max(0, n - 1);
    const double narrowed = total + gaps > b.width() && total > 0 ? std::max(0.0, b.width() - gaps) / total : 1;
    double x = b.midX() - (total * narrowed + gaps) / 2;
    // The wheels turn behind the picker's face: a row beyond its edge is cut there, never
    // drawn over what lies below the picker.
    c_.save();
    c_.clipToRect(b);
    for (int c = 0; c < n; ++c) {
      double w = p.widthForComponent(c) * narrowed, h = p.rowHeight(c);
      // The row's type fits its height, and a long title is made smaller, down to
      // kPickerLeastScale, before it is cut.
      const Font row = Font::system(std::min(kPickerTextSize, h * 0.6));
      int selected = p.selectedRow(c);
      for (int d = -3; d <= 3 && selected >= 0; ++d) {
        int index = selected + d;
        if (index < 0 || index >= p.numberOfRows(c)) continue;
        Rect r{x, b.midY() - h / 2 + d * h, w, h};
        if (r.maxY() <= b.minY() || r.minY() >= b.maxY()) continue;
        // A row view of the screen's own is drawn as it is (its font, colour and
        // alignment), the rows off the chosen one dimmed as the wheel turns them away.
        if (std::shared_ptr<View> own = p.rowViewOfItsOwn(index, c)) {
          own->setFrame(r);
          c_.save();
          // Kept to its wheel: a long title never runs into the next wheel's.
          c_.clipToRect(r.intersection(b));
          view(*own, d == 0 ? alpha : alpha * kPickerTurnedAwayAlpha, false);
          c_.restore();
          continue;
        }
        Color color = faded(d == 0 ? Color::black() : Color::rgb(160, 160, 160), alpha);
        const std::string title = p.titleForRow(index, c);
        Font f = row;
        if (double tw = TextMetrics::width(title, f); tw > w - 8 && tw > 0)
          f.size *= std::max(kPickerLeastScale, (w - 8) / tw);
        textLines({fitted(title, f, w - 8)}, f, color, TextAlignment::Center, r, false);
      }
      x += w + kPickerWheelGap;
    }
    c_.restore();
    double h = n > 0 ? p.rowHeight(0) : 32;
    line({b.minX(), b.midY() - h / 2}, {b.maxX(), b.midY() - h / 2}, faded(kHairline, alpha), 0.5);
    line({b.minX(), b.midY() + h / 2}, {b.maxX(), b.midY() + h / 2}, faded(kHairline, alpha), 0.5);
  }

  // A table's section index: its titles in a column down the right edge of what the table
  // shows, over the rows, spread evenly and centred.
  void sectionIndex(TableView& t, double alpha) {
    const std::vector<std::string>& titles = t.sectionIndexTitles();
    if (titles.empty()) return;
    const Rect b = t.bounds();
    const Font f = Font::boldSystem(11);
    const double step = std::min(f.lineHeight() + 2, (b.height() - 8) / static_cast<double>(titles.size()));
    if (step <= 0) return;
    const double x = b.maxX() - kIndexWidth / 2;
    double y = b.midY() - step * static_cast<double>(titles.size()) / 2;
    for (const std::string& title : titles) {
      Font g = f;
      if (step < f.lineHeight()) g.size *= step / f.lineHeight();
      c_.drawText(title, Point{x, y + (step - g.lineHeight()) / 2}, g, faded(kBlue, alpha), TextAlignment::Center);
      y += step;
    }
  }

  void page(const WebView& w, double alpha) {
    std::string url = w.request().url;
    if (url.empty()) return;
    Rect box = w.bounds().insetBy(8, 8);
    if (box.width() <= 0) return;
    Font f = Font::system(11);
    const Color grey = faded(Color::rgb(142, 142, 147), alpha);
    auto lines = TextMetrics::lines((w.isLoading() ? "loading " : "page ") + url, f, box.width(), 3);
    textLines(lines, f, grey, TextAlignment::Left, box, true);
  }

  // What the view draws itself, kept to its bounds; the canvas's state is the view's own
  // only for the call.
  void ownContent(const View& v, const Rect& b, double alpha) {
    if (!(b.width() > 0) || !(b.height() > 0)) return;
    c_.save();
    c_.clipToRect(b);
    if (alpha < 1) {
      FadedCanvas faded(c_, alpha);
      const_cast<View&>(v).drawContent(faded);
    } else {
      const_cast<View&>(v).drawContent(c_);
    }
    c_.restore();
  }

  void content(const View& v, double alpha) {
    if (auto l = dynamic_cast<const Label*>(&v)) return label(*l, alpha);
    if (auto b = dynamic_cast<const Button*>(&v)) {
      // Title and image are the button's own subviews, drawn as views.
      return image(b->currentBackgroundImage(), b->bounds(), ContentMode::ScaleToFill, alpha);
    }
    if (auto i = dynamic_cast<const ImageView*>(&v)) return image(i->currentImage(), i->bounds(), i->contentMode(), alpha);
    if (auto f = dynamic_cast<const TextField*>(&v)) return textField(*f, alpha);
    if (auto t = dynamic_cast<const TextView*>(&v)) return textView(*t, alpha);
    if (auto s = dynamic_cast<const Switch*>(&v)) return toggle(*s, alpha);
    if (auto s = dynamic_cast<const SegmentedControl*>(&v)) return segments(*s, alpha);
    if (auto p = dynamic_cast<const PageControl*>(&v)) return dots(*p, alpha);
    if (auto p = dynamic_cast<const ProgressView*>(&v)) return progress(*p, alpha);
    if (auto a = dynamic_cast<const ActivityIndicator*>(&v)) return spinner(*a, alpha);
    if (auto c = dynamic_cast<const TableCell*>(&v)) return cell(*c, alpha);
    if (auto p = dynamic_cast<const PickerView*>(&v)) return picker(const_cast<PickerView&>(*p), alpha);
    if (auto w = dynamic_cast<const WebView*>(&v)) return page(*w, alpha);
    if (auto n = dynamic_cast<const NavigationBar*>(&v)) {
      Rect b = n->bounds();
      line({b.minX(), b.maxY() - 0.25}, {b.maxX(), b.maxY() - 0.25}, faded(Color::rgb(178, 178, 178), alpha), 0.5);
    }
  }

  Canvas& c_;
  int scale_ = 2;
  bool dry_ = false;
  std::set<std::string> undrawn_;
  // The application's artwork, read once for every screen drawn (see screenArtwork).
  std::shared_ptr<const Artwork> artwork_;
  std::map<std::string, std::optional<Image>> assets_;
  std::map<std::string, std::optional<Image>> drawn_;
};

}  // namespace

// Artwork is drawn for two pixels per point unless the window's scale is known.
void drawView(const View& view, Canvas& canvas) { Renderer(canvas, 2).view(view, 1, true); }

Image renderWindow(const Window& window, int scale, std::vector<std::string>* undrawn) {
  scale = std::clamp(scale, 1, 3);
  Size s = window.bounds().size;
  CairoCanvas canvas(static_cast<int>(std::lround(s.width * scale)), static_cast<int>(std::lround(s.height * scale)),
                     scale);
  Renderer renderer(canvas, scale);
  renderer.view(window, 1, true);
  if (undrawn) undrawn->assign(renderer.undrawn().begin(), renderer.undrawn().end());
  return canvas.image();
}

std::vector<std::string> undrawnPictures(const Window& window) {
  RecordingCanvas canvas;
  Renderer renderer(canvas, 2, true);
  renderer.view(window, 1, true);
  return {renderer.undrawn().begin(), renderer.undrawn().end()};
}

}  // namespace kit
