#include "kit/testing/ScreenWords.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/gfx/Artwork.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenStates.h"
#include "kit/testing/ViewQuery.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>

namespace kit {

namespace {

// The paragraphs of a text, split where it breaks its line ("\r\n", "\r" or "\n").
std::vector<std::string> paragraphsOf(std::string_view text) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back() += text[i];
    }
  }
  return out;
}

// The paragraphs a label draws, each where its lines stand in the label's bounds: a
// caption over its amount, or the captions of a receipt's rows one a line, are read each
// beside what stands on its own line.
std::vector<ScreenWord> labelParagraphs(const Label& l) {
  std::vector<ScreenWord> out;
  const Rect b = l.bounds();
  const Font& font = l.font();
  const double lh = font.lineHeight();
  const bool oneLineLabel = l.numberOfLines() == 1;
  std::vector<std::pair<std::string, std::vector<std::string>>> laid;
  size_t lineCount = 0;
  // What the label shows, as it draws it: cut with "…" where it does not fit.
  for (std::string& p : paragraphsOf(l.shown().text)) {
    auto lines = TextMetrics::lines(p, font, oneLineLabel ? 0 : b.width());
    if (lines.empty()) lines.emplace_back();
    lineCount += lines.size();
    laid.emplace_back(std::move(p), std::move(lines));
  }
  // Text taller than a one-line label is drawn smaller to fit, still centred.
  double scale = 1;
  if (oneLineLabel && lineCount * lh > b.height() && b.height() > 0)
    scale = std::max(0.75, b.height() / (static_cast<double>(lineCount) * lh));
  const double step = lh * scale;
  double y = b.midY() - static_cast<double>(lineCount) * step / 2;
  for (auto& [paragraph, lines] : laid) {
    double widest = 0;
    for (auto& line : lines) widest = std::max(widest, TextMetrics::width(line, font) * scale);
    widest = std::min(widest, b.width());
    const double height = static_cast<double>(lines.size()) * step;
    if (!paragraph.empty())
      out.push_back({paragraph, Rect{alignedLineX(l.textAlignment(), b.minX(), b.width(), widest), y, widest, height},
                     0, font, l.textColor(), l.textAlignment()});
    y += height;
  }
  return out;
}

// The box of a place drawn through a transform.
Rect transformed(const Rect& r, const Transform& t) {
  if (t.isIdentity()) return r;
  const Point corners[] = {t.apply(r.origin), t.apply({r.maxX(), r.minY()}), t.apply({r.minX(), r.maxY()}),
                           t.apply({r.maxX(), r.maxY()})};
  double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Point& p : corners) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

// The words a view draws itself (a chart's scale, its times and volumes), each line where
// the view's drawing puts it, in the view's own coordinates: what the picture shows of
// them is read as a label's words are.
std::vector<ScreenWord> drawnWords(const View& v) {
  RecordingCanvas canvas;
  const_cast<View&>(v).drawContent(canvas);
  std::vector<ScreenWord> out;
  for (const DrawCommand& command : canvas.commands()) {
    const auto* t = command.as<draw::DrawText>();
    if (!t || t->color.alpha < 0.01 || !(t->font.size > 0)) continue;
    const double lh = t->font.lineHeight();
    std::vector<std::string> lines;
    double left = t->origin.x, width = 0, top = t->origin.y;
    if (t->rect) {
      // As the canvas draws text into a box: wrapped to its width, the lines that fit.
      const double fitting = std::floor(std::abs(t->rect->height()) / lh + 1e-9);
      lines = TextMetrics::lines(t->text, t->font, std::abs(t->rect->width()),
                                 static_cast<int>(std::clamp(fitting, 1.0, 1e6)));
      left = t->rect->minX(), width = std::abs(t->rect->width()), top = t->rect->minY();
    } else {
      lines = TextMetrics::lines(t->text, t->font, 0);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const double w = TextMetrics::width(lines[i], t->font);
      const Rect line{alignedLineX(t->alignment, left, width, w), top + static_cast<double>(i) * lh, w, lh};
      out.push_back({lines[i], transformed(line, command.state.transform), 0, t->font, t->color, t->alignment});
    }
  }
  return out;
}

// Whether the view is a control (or a tappable picture) that a touch at its middle does
// not reach because something drawn in front of it takes the touch (a dim around a
// prompt); a disabled control, which lets the touch through to what holds it, is not.
bool coveredFromTouch(const Window& window, const View& v) {
  const bool tappable = dynamic_cast<const Control*>(&v) ||
                        std::any_of(v.gestureRecognizers().begin(), v.gestureRecognizers().end(),
                                    [](const auto& g) { return g->isEnabled(); });
  if (!tappable) return false;
  const Rect r = visibleRect(v);
  if (r.isEmpty()) return false;
  auto hit = const_cast<Window&>(window).hitTest({r.midX(), r.midY()});
  return hit && !hit->isDescendantOf(v) && !v.isDescendantOf(*hit);
}

// Whether nothing shows through the view where it stands: an opaque background, at full
// strength through every view it is in.
bool opaqueThroughout(const View& v) {
  if (v.backgroundColor().alpha < 0.99) return false;
  for (const View* a = &v; a; a = a->superview().get())
    if (a->alpha() < 0.99) return false;
  return true;
}

// The colour of the picture the view shows when the artwork draws it as a box filled with
// an opaque colour over all of it (a panel's face, a bar's pattern), at full strength
// through every view it is in.
std::optional<Color> pictureFill(const View& v, const Artwork& artwork) {
  ImageRef ref;
  if (auto i = dynamic_cast<const ImageView*>(&v)) ref = i->currentImage();
  else if (auto b = dynamic_cast<const Button*>(&v)) ref = b->currentBackgroundImage();
  // A background laid as a pattern the artwork draws as a fill (a tab bar's face).
  if ((ref.image || ref.name.empty()) && !v.backgroundPattern().empty()) ref = ImageRef(v.backgroundPattern());
  if (ref.image || ref.name.empty()) return std::nullopt;
  const Artwork::Entry* e = artwork.entry(ref.name);
  if (!e || e->shape != "fill" || !e->fill || e->fill->alpha < 0.99) return std::nullopt;
  for (const View* a = &v; a; a = a->superview().get())
    if (a->alpha() < 0.99) return std::nullopt;
  return e->fill;
}

bool filledPicture(const View& v, const Artwork& artwork) { return pictureFill(v, artwork).has_value(); }

// The picture of pixels an image view shows (a photo, a guide's picture with its see-through
// shade) or a button lays under its title (a face in one colour), at full strength through every view it is in, with where it is drawn in the view.
std::optional<std::pair<Image, Rect>> pixelPicture(const View& v) {
  ImageRef ref;
  ContentMode mode = ContentMode::ScaleToFill;
  if (auto i = dynamic_cast<const ImageView*>(&v)) {
    ref = i->currentImage();
    mode = i->contentMode();
  } else if (auto b = dynamic_cast<const Button*>(&v)) {
    // A button's background picture (a face painted in one colour) is stretched over it.
    ref = b->currentBackgroundImage();
  } else {
    return std::nullopt;
  }
  // A picture stretched about its insets is drawn in slices: not where one mapping says.
  if (!ref.image || ref.image->isEmpty() || (ref.capInsets && mode == ContentMode::ScaleToFill))
    return std::nullopt;
  for (const View* a = &v; a; a = a->superview().get())
    if (a->alpha() < 0.99) return std::nullopt;
  return std::pair{*ref.image, picturePlace(ref.image->size(), v.bounds(), mode)};
}

// Whether the view covers what is behind it: opaque itself, or a panel without a
// background of its own whose opaque parts fill nearly all of it (an action sheet's
// title and buttons with thin gaps between them).
bool coversBehind(const View& v, const Artwork& artwork) {
  if (opaqueThroughout(v)) return true;
  if (filledPicture(v, artwork)) return true;
  if (v.backgroundColor().alpha > 0.01 || v.subviews().size() < 2) return false;
  const Rect whole = visibleRect(v);
  if (whole.isEmpty()) return false;
  double filled = 0;
  for (auto& s : v.subviews())
    if (opaqueThroughout(*s)) { const Rect part = visibleRect(*s).intersection(whole); filled += part.width() * part.height(); }
  return filled >= 0.8 * whole.width() * whole.height();
}

// The least blur (in points) under which no word can be read any more: a stroke of a
// character is about a point wide, and a gaussian twice that spreads it into its neighbours.
constexpr double kUnreadableBlur = 2;

}  // namespace

Rect picturePlace(Size picture, const Rect& box, ContentMode mode) {
  const Size& s = picture;
  if (!(s.width > 0) || !(s.height > 0)) return box;
  const double fit = std::min(box.width() / s.width, box.height() / s.height);
  const double fill = std::max(box.width() / s.width, box.height() / s.height);
  auto centred = [&](double k) {
    return Rect{box.midX() - s.width * k / 2, box.midY() - s.height * k / 2, s.width * k, s.height * k};
  };
  switch (mode) {
    case ContentMode::ScaleToFill: return box;
    case ContentMode::AspectFit: return centred(fit);
    case ContentMode::AspectFill: return centred(fill);
    case ContentMode::Center: return centred(1);
    case ContentMode::Top: return {box.midX() - s.width / 2, box.minY(), s.width, s.height};
    case ContentMode::Bottom: return {box.midX() - s.width / 2, box.maxY() - s.height, s.width, s.height};
    case ContentMode::Left: return {box.minX(), box.midY() - s.height / 2, s.width, s.height};
    case ContentMode::Right: return {box.maxX() - s.width, box.midY() - s.height / 2, s.width, s.height};
    case ContentMode::TopLeft: return {box.minX(), box.minY(), s.width, s.height};
    case ContentMode::TopRight: return {box.maxX() - s.width, box.minY(), s.width, s.height};
    case ContentMode::BottomLeft: return {box.minX(), box.maxY() - s.height, s.width, s.height};
    case ContentMode::BottomRight: return {box.maxX() - s.width, box.maxY() - s.height, s.width, s.height};
  }
  return box;
}

double alignedLineX(TextAlignment alignment, double left, double width, double lineWidth) {
  switch (alignment) {
    case TextAlignment::Center: return left + (width - lineWidth) / 2;
    case TextAlignment::Right: return left + width - lineWidth;
    default: return left;
  }
}

ScreenCovers::ScreenCovers(const Window& window, const Artwork& artwork) : screen_(window.bounds()) {
  std::function<void(const View&)> visit = [&](const View& v) {
    if (v.isHidden() || v.alpha() <= 0.01) return;
    const size_t at = order_.size();
    order_.emplace(&v, at);
    if (const Rect place = visibleRect(v); !place.isEmpty()) {
      // A frosted backdrop smears what lies under it past reading (a sheet over a blurred
      // screen): it covers as an opaque view does, whatever tint it lays on top.
      if (coversBehind(v, artwork) || v.backdropBlurRadius() >= kUnreadableBlur) covers_.push_back({at, &v, place});
      else if (const auto picture = pixelPicture(v))
        covers_.push_back({at, &v, place, picture->first, v.convertTo(picture->second, nullptr)});
    }
    for (auto& s : v.subviews()) visit(*s);
  };
  visit(window);
}

bool ScreenCovers::opaqueAt(const Cover& cover, Point point) {
  if (!cover.picture) return true;
  const Rect& at = cover.pictureAt;
  if (!at.contains(point) || at.isEmpty()) return false;
  const Image& picture = *cover.picture;
  const int x = std::clamp(static_cast<int>((point.x - at.minX()) / at.width() * picture.width()), 0, picture.width() - 1);
  const int y = std::clamp(static_cast<int>((point.y - at.minY()) / at.height() * picture.height()), 0, picture.height() - 1);
  // Opaque enough that nothing behind it reads through.
  return picture.pixel(x, y).alpha >= 250;
}

bool ScreenCovers::hides(const View& view, const Rect& place) const {
  return hidesAt(view, Point{place.midX(), place.midY()});
}

bool ScreenCovers::hidesAt(const View& view, Point point) const {
  auto it = order_.find(&view);
  if (it == order_.end()) return false;
  for (const Cover& c : covers_)
    if (c.order > it->second && !c.view->isDescendantOf(view) && c.place.contains(point) && opaqueAt(c, point))
      return true;
  return false;
}

bool ScreenCovers::hides(const View& view) const { return hides(view, visibleRect(view)); }

bool ScreenCovers::cutUnderBar(const View& view, const Rect& place) const {
  const Point middle{place.midX(), place.midY()};
  if (visibleRect(view).contains(middle)) return false;
  // Beyond the screen's edge nothing is seen, whatever holds it.
  if (!screen_.contains(middle)) return true;
  // The nearest holder that cuts it away there.
  const View* holder = nullptr;
  for (const View* a = view.superview().get(); a && !holder; a = a->superview().get())
    if (a->clipsToBounds() && !visibleRect(*a).contains(middle)) holder = a;
  if (!holder) return false;
  const Rect held = visibleRect(*holder);
  const Point heldMiddle{held.midX(), held.midY()};
  for (const Cover& c : covers_)
    if (c.place.contains(middle) && opaqueAt(c, middle) && !c.place.contains(heldMiddle) &&
        !holder->isDescendantOf(*c.view) && !c.view->isDescendantOf(*holder))
      return true;
  return false;
}

bool insideToast(const View& view) {
  for (const View* v = &view; v; v = v->superview().get())
    if (dynamic_cast<const Toast*>(v)) return true;
  return false;
}

std::optional<std::string> toastMessage(const Window& window) {
  for (const auto& v : visibleViews(window, [](const View& v) { return dynamic_cast<const Toast*>(&v) != nullptr; }))
    if (const std::string text = trimWhitespace(oneLine(static_cast<const Toast&>(*v).text())); !text.empty())
      return text;
  return std::nullopt;
}

namespace {

// Whether a text is a bare figure without a sign ("73.16", "1.22%"): what a colour alone
// may say the direction of.
bool unsignedFigure(std::string_view text) {
  return !text.empty() && std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%'; });
}

// Whether a text is a figure with the sign drawn before it ("-7.38", "+12.00").
bool signedFigure(std::string_view text) {
  return text.size() > 1 && (text.front() == '+' || text.front() == '-') && unsignedFigure(text.substr(1));
}

// One ink, within rounding.
bool sameInk(const Color& a, const Color& b) {
  auto near = [](double x, double y) { return std::abs(x - y) < 0.02; };
  return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.alpha, b.alpha);
}

enum class Direction { Rise, Fall };

// The direction the screen reader tells of a figure drawn as `text` where it says `said`:
// the figure with a sign before it ("+1.97%", "-0.25%") or an arrow after it ("75.52 ↑",
// "-7.38 ↓"), and never a sign against the one drawn.
std::optional<Direction> directionSaid(const std::string& text, const std::string& said) {
  if (!unsignedFigure(text) && !signedFigure(text)) return std::nullopt;
  std::optional<Direction> told;
  if (said == text + " ↑") told = Direction::Rise;
  else if (said == text + " ↓") told = Direction::Fall;
  else if (unsignedFigure(text) && said == "+" + text) told = Direction::Rise;
  else if (unsignedFigure(text) && said == "-" + text) told = Direction::Fall;
  if (!told || !signedFigure(text)) return told;
  return (text.front() == '+') == (*told == Direction::Rise) ? told : std::nullopt;
}

// A figure as drawn, a sign only where one is drawn, with the arrow of the direction its
// colour tells where no drawn sign tells it ("1.97% ↑", "75.52 ↑", "-7.38").
std::string readWithDirection(const std::string& text, Direction direction) {
  if (signedFigure(text)) return text;
  return text + (direction == Direction::Rise ? " ↑" : " ↓");
}

// What the screen's labels tell by one ink: the direction of every figure drawn in it.
struct ColourSaying {
  Color color;
  Direction direction;
};

// The directions the screen's labels tell by their ink ("74.06" in the falling colour said
// "74.06 ↓", "1.97%" in the rising one "+1.97%"): an ink that tells one direction only. A
// chart that draws its figures in those inks tells the same by them, and is read so.
std::vector<ColourSaying> colourSayings(const std::vector<std::shared_ptr<View>>& drawn) {
  std::vector<ColourSaying> found;
  std::vector<Color> mixed;
  for (auto& v : drawn) {
    auto l = dynamic_cast<const Label*>(v.get());
    if (!l) continue;
    const std::optional<Direction> told = directionSaid(trimWhitespace(l->text()), l->accessibilityLabel());
    if (!told) continue;
    auto known = std::find_if(found.begin(), found.end(), [&](const ColourSaying& f) { return sameInk(f.color, l->textColor()); });
    if (known == found.end()) found.push_back({l->textColor(), *told});
    else if (known->direction != *told) mixed.push_back(l->textColor());
  }
  std::erase_if(found, [&](const ColourSaying& f) {
    return std::any_of(mixed.begin(), mixed.end(), [&](const Color& m) { return sameInk(f.color, m); });
  });
  return found;
}

// A bare figure a view draws itself, with the arrow the screen's labels give its ink
// ("73.16 ↓ 1.22% ↓"); a figure drawn with its sign is read as drawn.
void sayAsColoured(ScreenWord& word, const std::vector<ColourSaying>& sayings) {
  const std::string text = trimWhitespace(word.text);
  if (!unsignedFigure(text)) return;
  for (const ColourSaying& s : sayings)
    if (sameInk(s.color, word.color)) {
      word.text = readWithDirection(text, s.direction);
      return;
    }
}

}  // namespace

namespace {

// The words a picture carries, each where the picture prints it in a box (a receipt's
// captions, each on its row beside the value a label shows there), else its words over
// the whole box.
std::vector<ScreenWord> pictureLettering(const std::string& name, const Rect& box, const Artwork& artwork) {
  std::vector<ScreenWord> out;
  for (const Artwork::Lettering& line : artwork.lettering(name, box.size)) {
    const double width = TextMetrics::width(line.text, line.font);
    out.push_back({line.text,
                   Rect{box.minX() + alignedLineX(line.alignment, line.origin.x, 0, width), box.minY() + line.origin.y,
                        width, line.font.lineHeight()},
                   0, line.font, line.color, line.alignment});
  }
  // Words side by side in one size (a progress's steps): the lit one among grey ones, or
  // the last of those lit up to the grey ones, is the one reached, read as a chosen label is.
  std::map<std::pair<long, long>, std::vector<ScreenWord*>> rows;
  for (ScreenWord& w : out) rows[{std::lround(w.place.minY()), std::lround(w.font.size * 10)}].push_back(&w);
  for (auto& [at, row] : rows) {
    std::sort(row.begin(), row.end(), [](const ScreenWord* a, const ScreenWord* b) { return a->place.minX() < b->place.minX(); });
    std::vector<Color> inks;
    for (const ScreenWord* w : row) inks.push_back(w->color);
    if (const std::optional<size_t> reached = litAmongGrey(inks)) row[*reached]->text += " (selected)";
  }
  if (out.empty()) out.push_back({artwork.words(name), box});
  return out;
}

// The words a button's pictures carry (its picture's, its background's), in the button's
// coordinates.
std::vector<ScreenWord> buttonPictureWords(const Button& button, const Artwork& artwork) {
  std::vector<ScreenWord> out;
  auto add = [&](std::vector<ScreenWord> words, const View* in) {
    for (ScreenWord& w : words) {
      if (trimWhitespace(w.text).empty()) continue;
      if (in) w.place = in->convertTo(w.place, &button);
      out.push_back(std::move(w));
    }
  };
  if (auto image = const_cast<Button&>(button).imageView(); image && isVisible(*image))
    add(pictureLettering(image->currentImage().name, image->bounds(), artwork), image.get());
  add(pictureLettering(button.currentBackgroundImage().name, button.bounds(), artwork), nullptr);
  return out;
}

// One character of a word where it is drawn, in window coordinates.
struct Glyph {
  std::string text;
  Rect box;
};

// The lines of a word's characters where each is drawn, when its text is laid out as its
// place says (one line, or a paragraph wrapped to its place, of the word's type, scaled
// alike both ways); nothing for words drawn otherwise (turned, said otherwise than drawn,
// a text view's text over its whole box).
std::optional<std::vector<std::vector<Glyph>>> glyphLines(const ScreenWord& w, const Rect& laidOut) {
  const double lh = w.font.lineHeight();
  if (w.turn != 0 || !(w.font.size > 0) || !(lh > 0) || laidOut.isEmpty()) return std::nullopt;
  auto near = [](double a, double b) { return std::abs(a - b) <= std::max(1.0, 0.02 * std::max(a, b)); };
  std::vector<std::string> lines;
  double scale = laidOut.height() / lh;
  if (const double width = TextMetrics::width(w.text, w.font); width > 0 && near(laidOut.width(), width * scale)) {
    lines = {w.text};
  } else {
    scale = 1;
    lines = TextMetrics::lines(w.text, w.font, laidOut.width() + 0.5);
    double widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, TextMetrics::width(line, w.font));
    if (lines.size() < 2 || !near(static_cast<double>(lines.size()) * lh, laidOut.height()) || !near(widest, laidOut.width()))
      return std::nullopt;
  }
  std::vector<std::vector<Glyph>> out;
  double y = laidOut.minY();
  for (const std::string& line : lines) {
    const double lineWidth = TextMetrics::width(line, w.font) * scale;
    double x = alignedLineX(w.alignment, laidOut.minX(), laidOut.width(), lineWidth);
    out.emplace_back();
    for (std::string_view c : characters(line)) {
      const double advance = TextMetrics::width(c, w.font) * scale;
      out.back().push_back({std::string(c), Rect{x, y, advance, lh * scale}});
      x += advance;
    }
    y += lh * scale;
  }
  return out;
}

// What of a word a person sees, placed in window coordinates. Of a word whose characters
// stand where its place says (a label's lines, a picture's words, a chart's scale), the
// characters whose middles show: inside what holds the view and on the screen, and under
// nothing opaque in front, so a label partly covered reads as much as shows of it. A word
// said otherwise than it is drawn (what the screen reader says of a figure) shows whole
// where the middle of its line shows. A text without a known layout (a text view's) shows
// where the middle of what shows of it is not covered, unless a list cuts the middle of
// its place away where a bar stands. Nothing when none of it shows.
std::optional<ScreenWord> seenPart(ScreenWord w, const View& v, const Rect& shown, const ScreenCovers& covers) {
  const Rect laidOut = v.convertTo(w.place, nullptr);
  auto seenAt = [&](Point p) { return shown.contains(p) && !covers.hidesAt(v, p); };
  auto middle = [](const Rect& r) { return Point{r.midX(), r.midY()}; };
  if (const auto lines = glyphLines(w, laidOut)) {
    std::string text;
    std::optional<Rect> place;
    bool whole = true, gap = false, lineBreak = false, wideBefore = false;
    for (const auto& line : *lines) {
      for (const Glyph& g : line) {
        if (!seenAt(middle(g.box))) {
          whole = false;
          gap = true;
          continue;
        }
        const bool wide = g.text.size() > 1 && TextMetrics::isWide(TextMetrics::decodeUtf8(g.text).front());
        // Characters apart (a cover between them, or a line's end between Latin words)
        // stand a space apart.
        if (place && (gap || (lineBreak && !(wideBefore && wide)))) text += ' ';
        text += g.text;
        place = place ? place->unionWith(g.box) : g.box;
        gap = lineBreak = false;
        wideBefore = wide;
      }
      lineBreak = true;
    }
    if (!place) return std::nullopt;
    if (whole) {
      w.place = laidOut.intersection(shown);
    } else {
      w.text = std::move(text);
      w.place = *place;
    }
    return w;
  }
  if (w.font.size > 0 && laidOut.height() < 1.5 * w.font.lineHeight()) {
    if (!seenAt(middle(laidOut))) return std::nullopt;
    w.place = laidOut.intersection(shown);
    return w;
  }
  w.place = laidOut.intersection(shown);
  if (w.place.isEmpty() || covers.hides(v, w.place) || covers.cutUnderBar(v, laidOut)) return std::nullopt;
  return w;
}

// The colour behind a point of the view drawn at `at` (drawn in drawing order), as the
// views drawn there up to it paint it: the nearest opaque fill under the point. Nothing
// when a picture, a pattern or a see-through tint lies there first (its colour is not
// one), nor where the screen paints nothing of its own over the window.
std::optional<Color> backdropAt(const std::vector<std::shared_ptr<View>>& drawn, size_t at, Point p,
                                const Artwork& artwork) {
  for (size_t i = at + 1; i-- > 0;) {
    const View& u = *drawn[i];
    if (!u.superview()) return std::nullopt;
    if (!visibleRect(u).contains(p)) continue;
    if (auto b = dynamic_cast<const Button*>(&u)) {
      if (auto image = const_cast<Button*>(b)->imageView();
          image && isVisible(*image) && !image->currentImage().empty() && visibleRect(*image).contains(p))
        return pictureFill(*image, artwork);
      if (!b->currentBackgroundImage().empty()) return pictureFill(u, artwork);
    }
    if (auto image = dynamic_cast<const ImageView*>(&u); image && !image->currentImage().empty())
      return pictureFill(u, artwork);
    if (!u.backgroundPattern().empty()) return pictureFill(u, artwork);
    if (u.backgroundColor().alpha <= 0.01) continue;
    return opaqueThroughout(u) ? std::optional<Color>(u.backgroundColor()) : std::nullopt;
  }
  return std::nullopt;
}

// How little an ink may differ from what lies behind it, in each of red, green and blue,
// for a person not to make the words out.
constexpr double kLostInk = 0.08;

// Whether a word's ink, as drawn through the view's fading, hardly differs from the colour
// behind it (dark grey words on a dark bar): a person does not make it out.
bool blendsIn(const ScreenWord& w, const std::vector<std::shared_ptr<View>>& drawn, size_t at, const Artwork& artwork) {
  const std::optional<Color> back = backdropAt(drawn, at, Point{w.place.midX(), w.place.midY()}, artwork);
  if (!back) return false;
  double strength = w.color.alpha;
  for (const View* a = drawn[at].get(); a; a = a->superview().get()) strength *= a->alpha();
  auto seen = [&](double ink, double behind) { return ink * strength + behind * (1 - strength); };
  return std::abs(seen(w.color.red, back->red) - back->red) <= kLostInk &&
         std::abs(seen(w.color.green, back->green) - back->green) <= kLostInk &&
         std::abs(seen(w.color.blue, back->blue) - back->blue) <= kLostInk;
}

// Every view of the window in drawing order.
std::map<const View*, size_t> drawingOrder(const Window& window) {
  std::map<const View*, size_t> order;
  std::function<void(const View&)> visit = [&](const View& v) {
    order.emplace(&v, order.size());
    for (auto& s : orderedSubviews(v)) visit(*s);
  };
  visit(window);
  return order;
}

// Whether a touch at the point, on the view's words, is taken by a cover drawn in front of
// the view: laid out over at least half the window each way (a dim around an alert or a
// panel, a clear cover over a screen moved aside for a help panel), neither holding the
// view nor inside it, and no list laid over it. The words are seen through that cover.
bool seenThroughCover(const Window& window, const View& v, Point p, const std::map<const View*, size_t>& order) {
  const auto hit = const_cast<Window&>(window).hitTest(p);
  if (!hit || hit.get() == &v || hit->isDescendantOf(v) || v.isDescendantOf(*hit) ||
      dynamic_cast<const ScrollView*>(hit.get()))
    return false;
  const auto at = order.find(&v), cover = order.find(hit.get());
  if (at == order.end() || cover == order.end() || cover->second < at->second) return false;
  const Rect laidOut = hit->convertTo(hit->bounds(), nullptr), whole = window.bounds();
  return laidOut.width() >= whole.width() * 0.5 && laidOut.height() >= whole.height() * 0.5;
}

// Whether the view lies on the page of a screen shrunk and moved aside for a help panel
// beside it: the screen's own view drawn smaller, unturned, and the view not in a part of it
// laid beyond the page's own place (the help panel the screen adds right of its page). Its
// words are read apart from the panel's, as they are while a clear cover lies over the
// page, since the picture is the same.
bool insideShrunkScreen(const View& v, const Rect& page) {
  const View* part = nullptr;
  for (const View* a = &v; a; part = a, a = a->superview().get()) {
    const Transform& t = a->transform();
    if (!a->owningScreen() || t.b != 0 || t.c != 0 || !(t.a < 0.99 && t.d < 0.99 && t.a > 0 && t.d > 0)) continue;
    const Rect onPage = part ? part->frame().intersection(Rect{0, 0, page.width(), page.height()}) : Rect{};
    return !part || (onPage.width() >= 1 && onPage.height() >= 1);
  }
  return false;
}

// Whether the view is a tile of a grid: no control, and beside it in what holds it stands
// another view of its size on its row, apart from it (a goods tile of a row of two).
bool gridTile(const View& v) {
  if (dynamic_cast<const Control*>(&v) || !v.superview() || v.isHidden()) return false;
  const Rect f = v.frame();
  if (f.isEmpty()) return false;
  auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
  for (auto& s : v.superview()->subviews()) {
    if (s.get() == &v || s->isHidden() || dynamic_cast<const Control*>(s.get())) continue;
    const Rect g = s->frame();
    if (near(g.width(), f.width()) && near(g.height(), f.height()) && near(g.minY(), f.minY()) &&
        (g.minX() >= f.maxX() - 0.5 || g.maxX() <= f.minX() + 0.5))
      return true;
  }
  return false;
}

// The blocks the words are read within. Where some words are seen through a cover, the
// others that stand in a panel apart from them (the largest view but a control holding
// their view that none of those words lie in: an alert's panel, a help panel beside a
// screen moved aside) are read as that panel's block. Other words held in a tile of a
// grid are read as the tile's block, where they stand on more than one line besides a
// bare count (a badge).
void markBlocks(const Window& window, std::vector<ScreenWord>& words, const std::vector<const View*>& views) {
  const auto order = drawingOrder(window);
  auto middle = [](const Rect& r) { return Point{r.midX(), r.midY()}; };
  std::vector<Point> behind;
  std::vector<bool> isBehind(words.size(), false);
  for (size_t i = 0; i < words.size(); ++i)
    if (seenThroughCover(window, *views[i], middle(words[i].place), order) || insideShrunkScreen(*views[i], window.bounds())) {
      isBehind[i] = true;
      behind.push_back(middle(words[i].place));
    }
  if (!behind.empty())
    for (size_t i = 0; i < words.size(); ++i) {
      if (isBehind[i]) continue;
      std::optional<Rect> panel;
      for (const View* a = views[i]->superview().get(); a && a != &window && a->superview(); a = a->superview().get()) {
        const Rect r = visibleRect(*a);
        if (std::any_of(behind.begin(), behind.end(), [&](Point p) { return r.contains(p); })) break;
        // A control (a button a guide's hole leaves within reach) is no panel, nor the view
        // that draws the words.
        if (!dynamic_cast<const Control*>(a)) panel = r;
      }
      if (panel) {
        words[i].blockPlace = *panel;
        words[i].inFront = true;
      }
    }
  // A panel on a dim of its own, the two under another cover (a nickname prompt's box under
  // the stock guide's shade, its button under the guide's close area): its words are read
  // as its block as they are without that cover.
  const Rect whole = window.bounds();
  for (size_t i = 0; i < words.size(); ++i) {
    if (!words[i].blockPlace.isEmpty()) continue;
    for (const View* d = views[i]->superview().get(); d && d != &window && d->superview(); d = d->superview().get()) {
      const Rect laidOut = d->convertTo(d->bounds(), nullptr), dimPlace = visibleRect(*d);
      const auto dimAt = order.find(d);
      if (laidOut.width() < whole.width() * 0.5 || laidOut.height() < whole.height() * 0.5 || dimAt == order.end())
        continue;
      // The words under that dim: drawn before it, outside it, where it lies.
      std::vector<Rect> under;
      for (size_t j = 0; j < words.size(); ++j) {
        const auto at = order.find(views[j]);
        if (at != order.end() && at->second < dimAt->second && !views[j]->isDescendantOf(*d) &&
            dimPlace.contains(middle(words[j].place)))
          under.push_back(words[j].place);
      }
      if (under.empty()) continue;
      // The largest view holding the word that none of them shows through (a word the
      // panel cuts in two, "自 … 多 >" on either side of it, is not inside it).
      std::optional<Rect> panel;
      for (const View* a = views[i]->superview().get(); a && a != d; a = a->superview().get()) {
        const Rect r = visibleRect(*a).insetBy(-0.5, -0.5);
        if (std::any_of(under.begin(), under.end(), [&](const Rect& p) {
              return p.minX() >= r.minX() && p.maxX() <= r.maxX() && p.minY() >= r.minY() && p.maxY() <= r.maxY();
            }))
          break;
        if (!dynamic_cast<const Control*>(a)) panel = r;
      }
      if (panel) {
        words[i].blockPlace = *panel;
        words[i].inFront = true;
      }
      break;
    }
  }
  // A see-through box in front of other words, drawn over them with a tinted face of its
  // own (the dark box of a card's number and password over the rows behind it): its words
  // are read as its block, not among the lines of the words that show through it.
  // A box within the screen: not a dim laid over it, nor a bar across it.
  auto seeThroughFace = [&](const View& a) {
    double strength = a.backgroundColor().alpha;
    for (const View* u = &a; u; u = u->superview().get()) strength *= u->alpha();
    const Rect laidOut = a.convertTo(a.bounds(), nullptr);
    return strength > 0.01 && strength < 0.99 && laidOut.width() < whole.width() * 0.9;
  };
  for (size_t i = 0; i < words.size(); ++i) {
    if (!words[i].blockPlace.isEmpty()) continue;
    for (const View* a = views[i]->superview().get(); a && a != &window && a->superview(); a = a->superview().get()) {
      if (dynamic_cast<const Control*>(a) || !seeThroughFace(*a) || !order.contains(a)) continue;
      const Rect box = visibleRect(*a);
      const size_t drawnAt = order.at(a);
      const bool overOthers = std::any_of(words.begin(), words.end(), [&](const ScreenWord& w) {
        const View* other = views[static_cast<size_t>(&w - words.data())];
        const auto at = order.find(other);
        const Rect under = w.place.intersection(box);
        return at != order.end() && at->second < drawnAt && !other->isDescendantOf(*a) && under.width() >= 1 &&
               under.height() >= 1;
      });
      if (overOthers) {
        words[i].blockPlace = box;
        words[i].inFront = true;
        break;
      }
    }
  }
  std::map<const View*, std::vector<size_t>> tiles;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!words[i].blockPlace.isEmpty()) continue;
    for (auto a = views[i]->superview(); a && a.get() != &window; a = a->superview())
      if (gridTile(*a)) {
        tiles[a.get()].push_back(i);
        break;
      }
  }
  for (auto& [tile, held] : tiles) {
    // A bare count (a badge on a picture) makes no line of its own.
    std::vector<Rect> places;
    for (size_t i : held)
      if (const std::string t = trimWhitespace(words[i].text);
          t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        places.push_back(words[i].place);
    if (readingOrderLines(places, [](const Rect& r) -> const Rect& { return r; }).size() < 2) continue;
    for (size_t i : held) words[i].blockPlace = visibleRect(*tile);
  }
}

}  // namespace

std::vector<ScreenWord> screenWords(const Window& window) {
  const std::shared_ptr<const Artwork> kept = screenArtwork();
  const Artwork& artwork = *kept;
  // The lit one of a row of like labels (a strength level) is read as chosen.
  const std::set<const View*> chosen = chosenViews(window, artwork);
  // Every visible view in drawing order: a view drawn later hides the characters whose
  // middles it covers (a list in front of another, a box or a sheet over the screen, a
  // guide's opaque mark); what peeks out beside it is read as it shows.
  const auto drawn = visibleViews(window, [](const View&) { return true; });
  const std::vector<ColourSaying> sayings = colourSayings(drawn);
  const ScreenCovers covers(window, artwork);
  std::vector<ScreenWord> words;
  std::vector<const View*> views;  // each word's
  for (size_t at = 0; at < drawn.size(); ++at) {
    const View& v = *drawn[at];
    // A toast's message passes over the screen: it is read apart (toastMessage), not
    // among the words of the row it happens to cross.
    if (insideToast(v)) continue;
    std::vector<ScreenWord> own;
    if (auto l = dynamic_cast<const Label*>(&v)) {
      own = labelParagraphs(*l);
      // What the screen reader says of a one-line label stands for what it shows; of a
      // figure, the direction its colour tells is read as an arrow after it, its sign only
      // as drawn ("1.97%" drawn red, said "+1.97%", reads "1.97% ↑"; "-7.38" reads so).
      if (!l->accessibilityLabel().empty() && own.size() == 1) {
        const std::string text = trimWhitespace(l->text());
        const std::optional<Direction> told = directionSaid(text, l->accessibilityLabel());
        own.front().text = told ? readWithDirection(text, *told) : l->accessibilityLabel();
      }
      if (chosen.contains(&v) && own.size() == 1) own.front().text += " (selected)";
    } else if (auto i = dynamic_cast<const ImageView*>(&v)) {
      own = pictureLettering(i->currentImage().name, v.bounds(), artwork);
    } else if (auto t = dynamic_cast<const TextView*>(&v)) {
      own.push_back({shownText(v), v.bounds(), 0, t->font(), t->textColor()});
    }
    // A control no touch reaches (under a see-through dim) is in no action list: what it
    // shows, as the picture shows it, is read with the screen's words (a tab's word, a
    // banner picture's title).
    if (coveredFromTouch(window, v)) {
      if (auto b = dynamic_cast<const Button*>(&v)) {
        if (auto title = const_cast<Button*>(b)->titleLabel(); title && isVisible(*title) && !b->currentTitle().empty())
          for (ScreenWord& w : labelParagraphs(*title)) {
            w.place = title->convertTo(w.place, &v);
            own.push_back(std::move(w));
          }
        // The words its pictures carry ("身份证正面" on a photo slot's card), where it draws them.
        for (ScreenWord& w : buttonPictureWords(*b, artwork)) own.push_back(std::move(w));
        // Chosen as its look shows, as the action list would mark it.
        if (!own.empty() && showsChosen(v, chosen, artwork)) own.front().text += " (selected)";
      } else if (auto f = dynamic_cast<const TextField*>(&v)) {
        // What it holds, else its placeholder, where it draws them: in its text's room, right
        // of a caption drawn in the field ("账号:" before "13800138000").
        const std::string text = oneLine(f->displayText().empty() ? f->placeholder() : f->displayText());
        const Rect box = f->textRect();
        const double width = std::min(TextMetrics::width(text, f->font()), box.width()), lh = f->font().lineHeight();
        own.push_back({text, Rect{alignedLineX(f->textAlignment(), box.minX(), box.width(), width), box.midY() - lh / 2, width, lh},
                       0, f->font(), f->textColor(), f->textAlignment()});
      } else if (auto picture = dynamic_cast<const ImageView*>(&v); picture && own.size() == 1 &&
                 own.front().text.empty() && !v.accessibilityLabel().empty() && picture->currentImage().image &&
                 !picture->currentImage().image->isEmpty()) {
        // A picture of pixels (a banner) draws its words in them: the screen reader's name
        // for it says them. An empty picture box draws no words, and its name ("商品图片"),
        // drawn nowhere, is not read.
        own.front().text = v.accessibilityLabel();
      }
    }
    for (ScreenWord& w : drawnWords(v)) {
      sayAsColoured(w, sayings);
      own.push_back(std::move(w));
    }
    if (own.empty()) continue;
    const Rect shown = visibleRect(v);
    const int turn = quarterTurnsOf(v);
    for (ScreenWord& w : own) {
      w.turn = turn;
      w.text = oneLine(w.text);
      if (trimWhitespace(w.text).empty()) continue;
      // What of it shows, and not in an ink lost on what lies behind it.
      if (auto seen = seenPart(std::move(w), v, shown, covers); seen && !blendsIn(*seen, drawn, at, artwork)) {
        words.push_back(std::move(*seen));
        views.push_back(&v);
      }
    }
  }
  markBlocks(window, words, views);
  return words;
}

int quarterTurnsOf(const View& view) {
  const Point o = view.convertTo(Point{0, 0}, nullptr), x = view.convertTo(Point{1, 0}, nullptr);
  const double angle = std::atan2(x.y - o.y, x.x - o.x);
  const long q = std::lround(angle / (std::numbers::pi / 2));
  return static_cast<int>(((q % 4) + 4) % 4);
}

Rect turnedUpright(const Rect& place, int turn) {
  switch (turn & 3) {
    case 1: return {place.minY(), -place.maxX(), place.height(), place.width()};
    case 2: return {-place.maxX(), -place.maxY(), place.width(), place.height()};
    case 3: return {-place.maxY(), place.minX(), place.height(), place.width()};
    default: return place;
  }
}

namespace {

// Whether two words on one line touch, read as one: drawn edge to edge ("-100" and ".00"
// of one amount, "3" and "个月"), or parts of one figure closer than a quarter of a line's
// height where one part ends or starts with its punctuation ("25" and its small "%");
// other words stand a space apart (a caption close before its value).
bool touching(const ScreenWord& before, const ScreenWord& after) {
  const double gap = after.place.minX() - before.place.maxX();
  const double close = std::max(1.0, std::min(after.place.height(), before.place.height()) / 4);
  auto figurePart = [](char c) { return std::string_view(".,%:/-+").find(c) != std::string_view::npos; };
  const std::string b = trimWhitespace(before.text), a = trimWhitespace(after.text);
  return gap >= -1 &&
         (gap <= 1 || (gap <= close && !b.empty() && !a.empty() && (figurePart(b.back()) || figurePart(a.front()))));
}

// One line of words as a person reads it: a space between words that stand apart.
std::string joinedLine(const std::vector<ScreenWord>& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i > 0 && !touching(line[i - 1], line[i])) text += ' ';
    text += trimWhitespace(line[i].text);
  }
  return text;
}

// Two words drawn alike: one type size and weight, one colour.
bool drawnAlike(const ScreenWord& a, const ScreenWord& b) {
  return std::abs(a.font.size - b.font.size) < 0.5 && a.font.isBold() == b.font.isBold() && sameInk(a.color, b.color);
}

bool lineAlike(const std::vector<ScreenWord>& line) {
  return std::all_of(line.begin(), line.end(), [&](const ScreenWord& w) { return drawnAlike(w, line.front()); });
}

// Whether the lower line's words stand in the upper line's columns, one under each, close
// under it (no more than a line between them): each over the other, and clear of the
// columns beside.
bool inColumns(const std::vector<ScreenWord>& upper, const std::vector<ScreenWord>& lower) {
  if (upper.size() < 2 || upper.size() != lower.size()) return false;
  double bottom = -1e300, top = 1e300, height = 1e300;
  for (const ScreenWord& w : upper) bottom = std::max(bottom, w.place.maxY()), height = std::min(height, w.place.height());
  for (const ScreenWord& w : lower) top = std::min(top, w.place.minY()), height = std::min(height, w.place.height());
  if (top - bottom > height) return false;
  for (size_t k = 0; k < upper.size(); ++k) {
    const Rect& u = upper[k].place;
    const Rect& l = lower[k].place;
    if (!(u.minX() < l.maxX() && l.minX() < u.maxX())) return false;
    if (k + 1 < upper.size() && (u.maxX() > lower[k + 1].place.minX() || l.maxX() > upper[k + 1].place.minX()))
      return false;
  }
  return true;
}

// Whether a word holds a figure (a digit): a value, or a caption with its value in it.
bool holdsFigure(const ScreenWord& w) {
  return std::any_of(w.text.begin(), w.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether no word of a line holds a figure: a line that may be captions.
bool figureless(const std::vector<ScreenWord>& line) { return std::none_of(line.begin(), line.end(), holdsFigure); }

// Whether two lines are captions over their values (or values over their captions), column
// by column. In columns, and one of the lines without a figure: the captions. Two lines
// that both hold figures are each read as a row (a list row's title and amount over its
// subtitle and date; "本金：…" beside "收益：…", each a caption with its value already, over
// "总计：…" beside "未还"). The captions pair with their values where every value holds a
// figure ("期限" over "3个月" beside "万元收益" over "207.26元", drawn alike), or where one of
// the lines is drawn alike throughout and no word is drawn like the one over or under it
// (a form's rows, each a caption and its value, stay rows).
bool captionsOverValues(const std::vector<ScreenWord>& upper, const std::vector<ScreenWord>& lower) {
  if (!inColumns(upper, lower)) return false;
  const bool upperCaptions = figureless(upper), lowerCaptions = figureless(lower);
  if (!upperCaptions && !lowerCaptions) return false;
  if ((upperCaptions && std::all_of(lower.begin(), lower.end(), holdsFigure)) ||
      (lowerCaptions && std::all_of(upper.begin(), upper.end(), holdsFigure)))
    return true;
  if (!(lineAlike(upper) || lineAlike(lower))) return false;
  for (size_t k = 0; k < upper.size(); ++k)
    if (drawnAlike(upper[k], lower[k])) return false;
  return true;
}

// Whether the lower line carries on the upper's rows of a table: in its columns and drawn
// as it is, word by word, a figure under a figure and words under words (a caption drawn
// like the value over it starts a block of its own).
bool sameRows(const std::vector<ScreenWord>& upper, const std::vector<ScreenWord>& lower) {
  if (!inColumns(upper, lower)) return false;
  for (size_t k = 0; k < upper.size(); ++k)
    if (!drawnAlike(upper[k], lower[k]) || holdsFigure(upper[k]) != holdsFigure(lower[k])) return false;
  return true;
}

// A line's words in the figures a person reads: words that touch are one.
std::vector<std::vector<ScreenWord>> figuresOf(const std::vector<ScreenWord>& line) {
  std::vector<std::vector<ScreenWord>> out;
  for (const ScreenWord& w : line) {
    if (!out.empty() && touching(out.back().back(), w)) out.back().push_back(w);
    else out.push_back({w});
  }
  return out;
}

Rect placeOf(const std::vector<ScreenWord>& figure) {
  Rect r = figure.front().place;
  for (const ScreenWord& w : figure) r = r.unionWith(w.place);
  return r;
}

// A figure in a larger type that stands beside more than one line of smaller words (a
// quote's price beside the rows of its figures) is read on a line of its own, before the
// first of the lines it stands beside, not in the middle of the one its middle falls on. A
// line that is that figure alone ("25" and its small "%") stays as it is.
void tallFiguresApart(std::vector<std::vector<ScreenWord>>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto figures = figuresOf(lines[i]);
    if (figures.size() < 2) continue;
    for (size_t f = 0; f < figures.size(); ++f) {
      // The figure's own type: its largest part.
      const ScreenWord* main = &figures[f].front();
      for (const ScreenWord& w : figures[f])
        if (w.font.size > main->font.size) main = &w;
      bool larger = true;
      for (size_t g = 0; g < figures.size() && larger; ++g)
        for (const ScreenWord& w : figures[g])
          if (g != f && !(w.font.size > 0 && main->font.size >= 1.5 * w.font.size && main->place.height() >= 1.5 * w.place.height()))
            larger = false;
      if (!larger) continue;
      auto standsBeside = [&](const std::vector<ScreenWord>& line) {
        return std::any_of(line.begin(), line.end(), [&](const ScreenWord& w) {
          return w.place.midY() > main->place.minY() && w.place.midY() < main->place.maxY();
        });
      };
      size_t first = i;
      while (first > 0 && standsBeside(lines[first - 1])) --first;
      if (first == i && !(i + 1 < lines.size() && standsBeside(lines[i + 1]))) continue;
      std::vector<ScreenWord> rest;
      for (size_t g = 0; g < figures.size(); ++g)
        if (g != f) rest.insert(rest.end(), figures[g].begin(), figures[g].end());
      lines[i] = std::move(rest);
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), figures[f]);
      ++i;
      break;
    }
  }
}

// The box of a line's words.
Rect lineBox(const std::vector<ScreenWord>& line) {
  Rect r = line.front().place;
  for (const ScreenWord& w : line) r = r.unionWith(w.place);
  return r;
}

// Two blocks of lines side by side, whose lines do not stand level with each other (a
// bank's name over its card number beside the holder's name set between the two; a
// quote's price over its change beside the rows of its figures; a product's title, caption
// and rate beside the block of its terms), are read block by block: the left one's lines,
// then the right one's. A line whose words stand level across both (a row of a table or
// a grid) is no part of such blocks. Each line is marked with its block (0: none).
std::vector<int> blocksApart(std::vector<std::vector<ScreenWord>>& lines) {
  std::vector<int> block(lines.size(), 0);
  int next = 1;
  // Blocks on the left of a line first: a large price and its change beside the rows
  // right of them are found from those rows.
  for (const bool otherLeft : {true, false}) {
    for (size_t k = 0; k < lines.size(); ++k) {
      if (block[k]) continue;
      const Rect kb = lineBox(lines[k]);
      // The gutter runs along the side of k's words the other block stands on: each word
      // of the run stands wholly on one side of it (-1 the other block's, 1 k's, 0 across).
      const double edge = otherLeft ? kb.minX() : kb.maxX();
      auto sideOf = [&](const ScreenWord& w) {
        if (otherLeft) return w.place.maxX() <= edge - 2 ? -1 : w.place.minX() >= edge - 0.5 ? 1 : 0;
        return w.place.minX() >= edge + 2 ? -1 : w.place.maxX() <= edge + 0.5 ? 1 : 0;
      };
      auto parts = [&](size_t j) {
        std::pair<std::vector<ScreenWord>, std::vector<ScreenWord>> out;  // the other side's, k's side's
        for (const ScreenWord& w : lines[j]) (sideOf(w) < 0 ? out.first : out.second).push_back(w);
        return out;
      };
      auto fits = [&](size_t j) {
        if (block[j] || std::any_of(lines[j].begin(), lines[j].end(), [&](const ScreenWord& w) { return sideOf(w) == 0; }))
          return false;
        const auto [other, own] = parts(j);
        return other.empty() || own.empty() || std::abs(lineBox(other).midY() - lineBox(own).midY()) > 1;
      };
      // Lines close one under the other (no more than a line between them).
      auto near = [&](size_t upper, size_t lower) {
        const Rect u = lineBox(lines[upper]), l = lineBox(lines[lower]);
        return l.minY() - u.maxY() <= std::min(u.height(), l.height());
      };
      size_t first = k, last = k;
      while (first > 0 && near(first - 1, first) && fits(first - 1)) --first;
      while (last + 1 < lines.size() && near(last, last + 1) && fits(last + 1)) ++last;
      if (first == last) continue;
      // The other block stands beside k's line: above and below its middle.
      std::optional<Rect> other;
      for (size_t j = first; j <= last; ++j)
        if (const auto o = parts(j).first; !o.empty()) other = other ? other->unionWith(lineBox(o)) : lineBox(o);
      if (!other || !(other->minY() < kb.midY() && kb.midY() < other->maxY())) continue;
      std::vector<std::vector<ScreenWord>> left, right;
      for (size_t j = first; j <= last; ++j) {
        auto [o, own] = parts(j);
        auto& l = otherLeft ? o : own;
        auto& r = otherLeft ? own : o;
        if (!l.empty()) left.push_back(std::move(l));
        if (!r.empty()) right.push_back(std::move(r));
      }
      const auto from = lines.begin() + static_cast<std::ptrdiff_t>(first);
      lines.erase(from, lines.begin() + static_cast<std::ptrdiff_t>(last + 1));
      block.erase(block.begin() + static_cast<std::ptrdiff_t>(first), block.begin() + static_cast<std::ptrdiff_t>(last + 1));
      std::vector<int> marks(left.size(), next);
      marks.insert(marks.end(), right.size(), next + 1);
      next += 2;
      left.insert(left.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(left.begin()),
                   std::make_move_iterator(left.end()));
      block.insert(block.begin() + static_cast<std::ptrdiff_t>(first), marks.begin(), marks.end());
      k = first + marks.size() - 1;
    }
  }
  return block;
}

// Within a block, a caption over a single figure (a gauge's "还剩" over its "25%", a
// product's "期限" over "3个月", a goods tile's name over "¥ 12.50"): the caption without
// figures, in the figure's block and starting before it ends, close above it, smaller
// than it or drawn like it. A sentence with figures in it (a panel's text under its
// title) is no figure.
bool captionOverFigure(const std::vector<ScreenWord>& upper, const std::vector<ScreenWord>& lower) {
  if (!figureless(upper) || !lineAlike(upper)) return false;
  const auto figures = figuresOf(lower);
  if (figures.size() != 1 || !std::any_of(lower.begin(), lower.end(), holdsFigure) ||
      characters(joinedLine(lower)).size() > 12)
    return false;
  const Rect c = lineBox(upper), value = placeOf(figures.front());
  if (!(c.minX() < value.maxX())) return false;
  if (!(c.midY() < value.midY()) || value.minY() - c.maxY() > c.height()) return false;
  const ScreenWord* main = &figures.front().front();
  for (const ScreenWord& w : figures.front())
    if (w.font.size > main->font.size) main = &w;
  return upper.front().font.size < main->font.size || drawnAlike(upper.front(), *main);
}

// A caption set over the value of each column of a line of figures, the captions on one
// line or two (a block's caption standing a little higher than its neighbour's, "期限"
// beside "预期年化收益率" over "3个月" beside "8.50%"): each caption stands within its value's
// column (clear of the figures beside), close over it, smaller than it and drawn unlike
// it, all the captions in one colour. The captions in column order, else nothing.
std::optional<std::vector<ScreenWord>> captionsOver(const std::vector<std::vector<ScreenWord>>& captionLines,
                                                    const std::vector<std::vector<ScreenWord>>& figures) {
  std::vector<ScreenWord> captions;
  for (const auto& line : captionLines) captions.insert(captions.end(), line.begin(), line.end());
  if (figures.size() < 2 || captions.size() != figures.size()) return std::nullopt;
  std::stable_sort(captions.begin(), captions.end(),
                   [](const ScreenWord& a, const ScreenWord& b) { return a.place.minX() < b.place.minX(); });
  for (size_t k = 0; k < figures.size(); ++k) {
    const ScreenWord& c = captions[k];
    const Rect value = placeOf(figures[k]);
    const double left = k > 0 ? placeOf(figures[k - 1]).maxX() : -1e300;
    const double right = k + 1 < figures.size() ? placeOf(figures[k + 1]).minX() : 1e300;
    if (c.place.minX() < left || c.place.maxX() > right || c.place.minX() >= value.maxX()) return std::nullopt;
    if (c.place.midY() >= value.minY() || value.minY() - c.place.maxY() > c.place.height()) return std::nullopt;
    if (!sameInk(c.color, captions.front().color)) return std::nullopt;
    // The value's own type: its largest part.
    const ScreenWord* main = &figures[k].front();
    for (const ScreenWord& w : figures[k])
      if (w.font.size > main->font.size) main = &w;
    if (!(c.font.size < main->font.size) || drawnAlike(c, *main)) return std::nullopt;
  }
  return captions;
}

}  // namespace

namespace {

// Words (upright) read in lines; those of one block (a panel, a tile) as a block, where a
// caption over its figure reads with it.
std::vector<std::string> linesRead(std::vector<ScreenWord> words, bool oneBlock) {
  if (words.empty()) return {};
  auto lines = readingOrderLines(std::move(words), [](const ScreenWord& w) -> const Rect& { return w.place; });
  tallFiguresApart(lines);
  std::vector<int> block = blocksApart(lines);
  if (oneBlock) std::replace(block.begin(), block.end(), 0, -1);
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A header of captions over values, not the head of a table whose rows go on under it.
    if (i + 1 < lines.size() && captionsOverValues(lines[i], lines[i + 1]) &&
        !(i + 2 < lines.size() && sameRows(lines[i + 1], lines[i + 2])) && !(i > 0 && sameRows(lines[i - 1], lines[i]))) {
      std::string text;
      for (size_t k = 0; k < lines[i].size(); ++k)
        text += (k > 0 ? "  " : "") + trimWhitespace(lines[i][k].text) + " " + trimWhitespace(lines[i + 1][k].text);
      out.push_back(std::move(text));
      ++i;
      continue;
    }
    // Captions over the figures of a line, on one line or two (the blocks of a list's row).
    bool paired = false;
    for (size_t span = 1; span <= 2 && !paired && i + span < lines.size(); ++span) {
      const std::vector<std::vector<ScreenWord>> captionLines(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                                               lines.begin() + static_cast<std::ptrdiff_t>(i + span));
      const auto figures = figuresOf(lines[i + span]);
      const auto captions = captionsOver(captionLines, figures);
      // Not the head of a table whose rows go on under it.
      if (!captions || (i + span + 1 < lines.size() && sameRows(lines[i + span], lines[i + span + 1]))) continue;
      std::string text;
      for (size_t k = 0; k < figures.size(); ++k)
        text += (k > 0 ? "  " : "") + trimWhitespace((*captions)[k].text) + " " + joinedLine(figures[k]);
      out.push_back(std::move(text));
      i += span;
      paired = true;
    }
    if (paired) continue;
    // A caption over its figure within a block.
    if (i + 1 < lines.size() && block[i] && block[i] == block[i + 1] && captionOverFigure(lines[i], lines[i + 1])) {
      out.push_back(joinedLine(lines[i]) + " " + joinedLine(lines[i + 1]));
      ++i;
      continue;
    }
    out.push_back(joinedLine(lines[i]));
  }
  return out;
}

}  // namespace

std::vector<std::string> readingLines(std::vector<ScreenWord> words) {
  // A screen drawn turned (a landscape surface on the portrait screen) is read as a person
  // holds the phone to read it.
  const int turn = readingTurn(words, [](const ScreenWord& w) { return w.turn; },
                               [](const ScreenWord& w) { return static_cast<double>(w.text.size()); });
  std::vector<Rect> blocks;
  for (ScreenWord& w : words) {
    w.place = turnedUpright(w.place, turn);
    if (w.blockPlace.isEmpty()) continue;
    w.blockPlace = turnedUpright(w.blockPlace, turn);
    if (std::find(blocks.begin(), blocks.end(), w.blockPlace) == blocks.end()) blocks.push_back(w.blockPlace);
  }
  if (blocks.empty()) return linesRead(std::move(words), false);
  // The blocks in reading order, those side by side (a grid's row of tiles) a row.
  const auto rows = readingOrderLines(blocks, [](const Rect& r) -> const Rect& { return r; });
  // The other words before each row of blocks (above it, or beside it left of its middle),
  // the last ones after them all; each block's words.
  std::vector<std::vector<ScreenWord>> apart(rows.size() + 1);
  std::map<std::pair<size_t, size_t>, std::vector<ScreenWord>> held;
  std::vector<std::pair<size_t, ScreenWord>> others;
  for (ScreenWord& w : words) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (!w.blockPlace.isEmpty()) {
        const auto b = std::find(rows[r].begin(), rows[r].end(), w.blockPlace);
        if (b == rows[r].end()) continue;
        held[{r, static_cast<size_t>(b - rows[r].begin())}].push_back(std::move(w));
        break;
      }
      Rect box = rows[r].front();
      for (const Rect& b : rows[r]) box = box.unionWith(b);
      const Point m{w.place.midX(), w.place.midY()};
      if (m.y < box.minY() || (m.y <= box.maxY() && m.x < box.midX())) {
        others.emplace_back(r, std::move(w));
        break;
      }
      if (r + 1 == rows.size()) others.emplace_back(rows.size(), std::move(w));
    }
  }
  // A line of the other words is read whole where it starts: a value that stands level
  // with its caption, the caption before a wait view's box and the value under its
  // see-through middle, is read with the caption ("账号: 13800138000"), not after the box.
  auto level = [](const Rect& a, const Rect& b) {
    return (a.midY() >= b.minY() && a.midY() <= b.maxY()) || (b.midY() >= a.minY() && b.midY() <= a.maxY());
  };
  for (bool moved = true; moved;) {
    moved = false;
    for (auto& [r, w] : others)
      for (const auto& [q, v] : others)
        if (q < r && level(w.place, v.place)) r = q, moved = true;
  }
  for (auto& [r, w] : others) apart[r].push_back(std::move(w));
  std::vector<std::string> out;
  auto add = [&](std::vector<std::string> lines) { out.insert(out.end(), lines.begin(), lines.end()); };
  for (size_t r = 0; r < rows.size(); ++r) {
    add(linesRead(std::move(apart[r]), false));
    std::vector<std::vector<std::string>> read;
    for (size_t b = 0; b < rows[r].size(); ++b) read.push_back(linesRead(std::move(held[{r, b}]), true));
    // Tiles side by side that each read as one line are columns of one line.
    if (read.size() > 1 && std::all_of(read.begin(), read.end(), [](const auto& l) { return l.size() == 1; })) {
      std::string line;
      for (const auto& l : read) line += (line.empty() ? "" : "  ") + l.front();
      out.push_back(std::move(line));
      continue;
    }
    for (auto& l : read) add(std::move(l));
  }
  add(linesRead(std::move(apart.back()), false));
  return out;
}

std::vector<std::string> windowWords(const Window& window) { return readingLines(screenWords(window)); }

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
  }
  return out;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (c >= 0x80 && length > 1 && i + length <= text.size() && isValidUtf8(text.substr(i, length))) {
      // U+0080..U+009F, the C1 controls, are two bytes C2 80..C2 9F.
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (c == 0xC2 && next <= 0x9F) {
        out += "\\u00";
        out += kHex[next >> 4];
        out += kHex[next & 15];
      } else {
        out.append(text.substr(i, length));
      }
      i += length;
      continue;
    }
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
    ++i;
  }
  return out;
}

}  // namespace kit
