#include "kit/testing/ScreenWords.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/gfx/Artwork.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ScreenStates.h"
#include "kit/testing/ViewQuery.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
      out.push_back({paragraph, Rect{alignedLineX(l.textAlignment(), b.minX(), b.width(), widest), y, widest, height}});
    y += height;
  }
  return out;
}

// Whether nothing shows through the view where it stands: an opaque background, at full
// strength through every view it is in.
bool opaqueThroughout(const View& v) {
  if (v.backgroundColor().alpha < 0.99) return false;
  for (const View* a = &v; a; a = a->superview().get())
    if (a->alpha() < 0.99) return false;
  return true;
}

// Whether the view shows a picture the artwork draws as a box filled with an opaque colour
// over all of it (a panel's face, a bar's pattern), at full strength through every view it
// is in.
bool filledPicture(const View& v, const Artwork& artwork) {
  ImageRef ref;
  if (auto i = dynamic_cast<const ImageView*>(&v)) ref = i->currentImage();
  else if (auto b = dynamic_cast<const Button*>(&v)) ref = b->currentBackgroundImage();
  // A background laid as a pattern the artwork draws as a fill (a tab bar's face).
  if ((ref.image || ref.name.empty()) && !v.backgroundPattern().empty()) ref = ImageRef(v.backgroundPattern());
  if (ref.image || ref.name.empty()) return false;
  const Artwork::Entry* e = artwork.entry(ref.name);
  if (!e || e->shape != "fill" || !e->fill || e->fill->alpha < 0.99) return false;
  for (const View* a = &v; a; a = a->superview().get())
    if (a->alpha() < 0.99) return false;
  return true;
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

}  // namespace

double alignedLineX(TextAlignment alignment, double left, double width, double lineWidth) {
  switch (alignment) {
    case TextAlignment::Center: return left + (width - lineWidth) / 2;
    case TextAlignment::Right: return left + width - lineWidth;
    default: return left;
  }
}

ScreenCovers::ScreenCovers(const Window& window, const Artwork& artwork) {
  std::function<void(const View&)> visit = [&](const View& v) {
    if (v.isHidden() || v.alpha() <= 0.01) return;
    const size_t at = order_.size();
    order_.emplace(&v, at);
    if (coversBehind(v, artwork))
      if (const Rect place = visibleRect(v); !place.isEmpty()) covers_.push_back({at, &v, place});
    for (auto& s : v.subviews()) visit(*s);
  };
  visit(window);
}

bool ScreenCovers::hides(const View& view, const Rect& place) const {
  auto it = order_.find(&view);
  if (it == order_.end()) return false;
  const Point middle{place.midX(), place.midY()};
  for (const Cover& c : covers_)
    if (c.order > it->second && !c.view->isDescendantOf(view) && c.place.contains(middle)) return true;
  return false;
}

bool ScreenCovers::hides(const View& view) const { return hides(view, visibleRect(view)); }

bool ScreenCovers::cutUnderBar(const View& view, const Rect& place) const {
  const Point middle{place.midX(), place.midY()};
  if (visibleRect(view).contains(middle)) return false;
  // The nearest holder that cuts it away there.
  const View* holder = nullptr;
  for (const View* a = view.superview().get(); a && !holder; a = a->superview().get())
    if (a->clipsToBounds() && !visibleRect(*a).contains(middle)) holder = a;
  if (!holder) return false;
  const Rect held = visibleRect(*holder);
  const Point heldMiddle{held.midX(), held.midY()};
  for (const Cover& c : covers_)
    if (c.place.contains(middle) && !c.place.contains(heldMiddle) && !holder->isDescendantOf(*c.view) &&
        !c.view->isDescendantOf(*holder))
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

std::vector<ScreenWord> screenWords(const Window& window) {
  const Artwork artwork = screenArtwork();
  // The lit one of a row of like labels (a strength level) is read as chosen.
  const std::set<const View*> chosen = chosenViews(window, artwork);
  // Every visible view in drawing order: a view drawn later that covers a word's middle
  // hides it (a list in front of another, a box or a sheet over the screen), whatever
  // else of the word still peeks out beside it.
  const auto drawn = visibleViews(window, [](const View&) { return true; });
  const ScreenCovers covers(window, artwork);
  std::vector<ScreenWord> words;
  for (size_t at = 0; at < drawn.size(); ++at) {
    const View& v = *drawn[at];
    // A toast's message passes over the screen: it is read apart (toastMessage), not
    // among the words of the row it happens to cross.
    if (insideToast(v)) continue;
    std::vector<ScreenWord> own;
    if (auto l = dynamic_cast<const Label*>(&v)) {
      own = labelParagraphs(*l);
      // What the screen reader says of a one-line label stands for what its colour tells
      // ("+1.03%" for a rise drawn in red).
      if (!l->accessibilityLabel().empty() && own.size() == 1) own.front().text = l->accessibilityLabel();
      if (chosen.contains(&v) && own.size() == 1) own.front().text += " (selected)";
    } else if (auto i = dynamic_cast<const ImageView*>(&v)) {
      // A drawing's words each where the drawing prints them (a receipt's captions, each
      // on its row beside the value a label shows there).
      const std::string& name = i->currentImage().name;
      const Rect b = v.bounds();
      for (const Artwork::Lettering& line : artwork.lettering(name, b.size)) {
        const double width = TextMetrics::width(line.text, line.font);
        own.push_back({line.text, Rect{b.minX() + alignedLineX(line.alignment, line.origin.x, 0, width),
                                       b.minY() + line.origin.y, width, line.font.lineHeight()}});
      }
      if (own.empty()) own.push_back({artwork.words(name), b});
    } else if (dynamic_cast<const TextView*>(&v)) {
      own.push_back({shownText(v), v.bounds()});
    }
    const Rect shown = visibleRect(v);
    for (ScreenWord& w : own) {
      w.text = oneLine(w.text);
      if (trimWhitespace(w.text).empty()) continue;
      const Rect laidOut = v.convertTo(w.place, nullptr);
      w.place = laidOut.intersection(shown);
      // Nor words whose middle a list cuts away where a bar stands (a row's sliver above
      // the tab bar).
      if (w.place.isEmpty() || covers.hides(v, w.place) || covers.cutUnderBar(v, laidOut)) continue;
      words.push_back(std::move(w));
    }
  }
  return words;
}

std::vector<std::string> readingLines(std::vector<ScreenWord> words) {
  std::vector<std::string> out;
  for (auto& line : readingOrderLines(std::move(words), [](const ScreenWord& w) -> const Rect& { return w.place; })) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
      // Words drawn edge to edge read as one ("-100" and ".00" of one amount, "3" and
      // "个月"), and so do parts of one figure closer than a quarter of a line's height where
      // one part ends or starts with its punctuation ("25" and its small "%"); other words
      // stand a space apart (a caption close before its value).
      const double gap = i > 0 ? line[i].place.minX() - line[i - 1].place.maxX() : 0;
      const double close = std::max(1.0, std::min(line[i].place.height(), line[i - (i > 0)].place.height()) / 4);
      auto figurePart = [](char c) { return std::string_view(".,%:/-+").find(c) != std::string_view::npos; };
      const std::string before = i > 0 ? trimWhitespace(line[i - 1].text) : std::string();
      const std::string after = trimWhitespace(line[i].text);
      const bool touching =
          i > 0 && gap >= -1 &&
          (gap <= 1 || (gap <= close && !before.empty() && !after.empty() &&
                        (figurePart(before.back()) || figurePart(after.front()))));
      if (i > 0 && !touching) text += ' ';
      text += trimWhitespace(line[i].text);
    }
    out.push_back(std::move(text));
  }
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
