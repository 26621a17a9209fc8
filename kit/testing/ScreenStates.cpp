#include "kit/testing/ScreenStates.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ViewQuery.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace kit {

namespace {

// The pictures a view draws of its own: a button's image and background, an image
// view's image.
std::vector<ImageRef> picturesOf(const View& v) {
  if (auto b = dynamic_cast<const Button*>(&v)) return {b->currentImage(), b->currentBackgroundImage()};
  if (auto i = dynamic_cast<const ImageView*>(&v)) return {i->currentImage()};
  return {};
}

// The colour a drawing is seen in: a glyph alone in its ink, a shape in its fill.
std::optional<Color> drawingColour(const ImageRef& ref, const Artwork& artwork) {
  if (ref.image || ref.name.empty()) return std::nullopt;
  const Artwork::Entry* e = artwork.entry(ref.name);
  if (!e) return std::nullopt;
  if (!e->glyph.empty() && e->shape == "none") return e->ink;
  if (e->fill) return e->fill;
  return e->glyph.empty() ? std::nullopt : std::optional<Color>(e->ink);
}

// The colour that tells a view from its like ones: a label's words, a button's title
// (its picture when it has none), an image view's picture.
std::optional<Color> mainColour(const View& v, const Artwork& artwork) {
  if (auto l = dynamic_cast<const Label*>(&v)) return l->textColor();
  if (auto b = dynamic_cast<const Button*>(&v); b && !b->currentTitle().empty()) return b->currentTitleColor();
  for (const ImageRef& ref : picturesOf(v))
    if (auto c = drawingColour(ref, artwork)) return c;
  return std::nullopt;
}

double chroma(const Color& c) {
  return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue});
}

// Grey as an unchosen tab or level is drawn: neither coloured, nor near white or black.
bool isGrey(const Color& c) {
  const double top = std::max({c.red, c.green, c.blue});
  return chroma(c) <= 0.1 && top >= 0.3 && top <= 0.85;
}

std::string hueWord(const Color& c) {
  const double r = c.red, g = c.green, b = c.blue;
  const double top = std::max({r, g, b}), range = chroma(c);
  double hue;
  if (top == r) hue = 60 * std::fmod((g - b) / range + 6, 6);
  else if (top == g) hue = 60 * ((b - r) / range + 2);
  else hue = 60 * ((r - g) / range + 4);
  if (hue < 15 || hue >= 330) return "红色";
  if (hue < 45) return "橙色";
  if (hue < 70) return "黄色";
  if (hue < 165) return "绿色";
  if (hue < 195) return "青色";
  if (hue < 255) return "蓝色";
  return "紫色";
}

bool near(double a, double b) { return std::abs(a - b) <= 1; }

Rect placed(const View& v) { return v.convertTo(v.bounds(), nullptr); }

// Whether a view takes a tap of its own: a control, or a view a tap is watched on.
bool takesTap(const View& v) {
  if (dynamic_cast<const Control*>(&v)) return true;
  for (auto& g : v.gestureRecognizers())
    if (g->isEnabled() && dynamic_cast<const TapGesture*>(g.get())) return true;
  return false;
}

// The one of a set of like views that is drawn as chosen, if any. A set in one column
// whose members take no tap is a form's values one under another, not choices: an amount
// drawn in a colour of its own among them stands out, it is not chosen.
const View* chosenOf(const std::vector<const View*>& set, const std::vector<const View*>& siblings,
                     const Artwork& artwork, bool column) {
  // Drawn in its own disabled look while the others take a tap.
  const View* disabled = nullptr;
  size_t enabled = 0;
  for (const View* v : set) {
    auto b = dynamic_cast<const Button*>(v);
    if (!b) break;
    if (b->isEnabled()) ++enabled;
    else if (b->hasLook(ControlState::Disabled)) disabled = b;
  }
  // Its look a colour where the others' are grey or white: a disabled confirm button is
  // drawn faded, not chosen.
  auto look = [&](const View* v) {
    auto b = static_cast<const Button*>(v);
    for (const ImageRef& ref : {b->currentBackgroundImage(), b->currentImage()})
      if (auto c = drawingColour(ref, artwork)) return *c;
    return b->currentTitleColor();
  };
  if (disabled && enabled + 1 == set.size() && chroma(look(disabled)) > 0.25 &&
      std::none_of(set.begin(), set.end(), [&](const View* v) { return v != disabled && chroma(look(v)) > 0.25; }))
    return disabled;

  // A short bar under one of them.
  const double width = set.front()->frame().width();
  for (const View* bar : siblings) {
    if (std::find(set.begin(), set.end(), bar) != set.end() || !isVisible(*bar)) continue;
    const Rect f = placed(*bar);
    if (f.height() < 1.5 || f.height() > 4 || f.width() < width / 2 || f.width() > width * 1.2) continue;
    // Drawn in a colour, not a grey hairline that parts rows.
    std::optional<Color> ink = drawingColour(picturesOf(*bar).empty() ? ImageRef() : picturesOf(*bar).front(), artwork);
    if (!ink && bar->backgroundColor().alpha > 0.5) ink = bar->backgroundColor();
    if (!ink || chroma(*ink) <= 0.25) continue;
    const View* under = nullptr;
    size_t count = 0;
    for (const View* v : set) {
      const Rect m = placed(*v);
      if (f.midX() > m.minX() && f.midX() < m.maxX() && f.minY() >= m.maxY() - 6 && f.minY() <= m.maxY() + 4)
        under = v, ++count;
    }
    if (count == 1) return under;
  }

  // One colour among grey ones: side by side, or choices a finger takes one under another.
  if (set.size() < 3) return nullptr;
  if (column && std::none_of(set.begin(), set.end(), [](const View* v) { return takesTap(*v); })) return nullptr;
  std::vector<Color> colours;
  for (const View* v : set) {
    auto c = mainColour(*v, artwork);
    if (!c) return nullptr;
    colours.push_back(*c);
  }
  const View* odd = nullptr;
  for (size_t i = 0; i < set.size(); ++i) {
    const Color& other = colours[i == 0 ? 1 : 0];
    const size_t same = static_cast<size_t>(std::count(colours.begin(), colours.end(), colours[i]));
    if (same != 1) continue;
    if (odd) return nullptr;
    // The others all alike and grey.
    if (static_cast<size_t>(std::count(colours.begin(), colours.end(), other)) != set.size() - 1 || !isGrey(other))
      return nullptr;
    odd = set[i];
  }
  return odd;
}

// Whether labels side by side draw their words at least a character's width apart, as
// separate items do (a progress's steps), not run on as parts of one line of text.
bool wordsStandApart(const std::vector<const View*>& labels) {
  struct Drawn {
    double left, right, em;
  };
  std::vector<Drawn> drawn;
  for (const View* v : labels) {
    auto l = static_cast<const Label*>(v);
    const Rect f = l->frame();
    const double width = std::min(TextMetrics::width(l->text(), l->font()), f.width());
    double left = f.minX();
    if (l->textAlignment() == TextAlignment::Center) left = f.midX() - width / 2;
    else if (l->textAlignment() == TextAlignment::Right) left = f.maxX() - width;
    drawn.push_back({left, left + width, l->font().size});
  }
  std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.left < b.left; });
  for (size_t i = 1; i < drawn.size(); ++i)
    if (drawn[i].left - drawn[i - 1].right < drawn[i].em) return false;
  return true;
}

}  // namespace

std::shared_ptr<const Artwork> screenArtwork() {
  // Each thread keeps its own: an artwork fills its caches of drawings as it is read.
  thread_local const std::shared_ptr<const Artwork> none = std::make_shared<const Artwork>();
  if (!Runtime::exists()) return none;
  const std::filesystem::path folder = Runtime::current().bundle().folder() / "artwork";
  struct Kept {
    std::filesystem::file_time_type written;
    std::uintmax_t size = 0;
    std::shared_ptr<const Artwork> artwork;
  };
  thread_local std::map<std::filesystem::path, Kept> kept;
  std::error_code ec;
  const std::filesystem::path catalogue = folder / "catalogue.json";
  const auto written = std::filesystem::last_write_time(catalogue, ec);
  const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(catalogue, ec);
  // No catalogue to read: whatever the folder holds, read as it is now.
  if (ec) return std::make_shared<const Artwork>(folder);
  Kept& k = kept[folder];
  if (!k.artwork || k.written != written || k.size != size) k = {written, size, std::make_shared<const Artwork>(folder)};
  return k.artwork;
}

std::set<const View*> chosenViews(const Window& window, const Artwork& artwork) {
  std::set<const View*> chosen;
  std::function<void(const View&)> visit = [&](const View& parent) {
    if (parent.isHidden() || parent.alpha() <= 0.01) return;
    for (auto& s : parent.subviews()) visit(*s);
    if (dynamic_cast<const Button*>(&parent)) return;
    // Like views: the same kind and size; a set stands in one row or one column.
    std::vector<const View*> siblings;
    std::map<std::string, std::vector<const View*>> rows, columns, wordRows;
    for (auto& s : parent.subviews()) {
      siblings.push_back(s.get());
      // Fields are filled in, not chosen.
      if (!isVisible(*s) || dynamic_cast<const TextField*>(s.get()) || dynamic_cast<const TextView*>(s.get())) continue;
      const Rect f = s->frame();
      const std::string like = std::string(s->kind()) + "/" + ownTypeName(*s) + "/" +
                               std::to_string(std::lround(f.width())) + "x" + std::to_string(std::lround(f.height()));
      rows[like + "@y" + std::to_string(std::lround(f.minY()))].push_back(s.get());
      columns[like + "@x" + std::to_string(std::lround(f.minX()))].push_back(s.get());
      // Labels side by side in one font and height are like ones whatever their widths: a
      // progress's steps, each label as wide as its words ("刷卡验证", "上传信用卡正面照").
      if (auto l = dynamic_cast<const Label*>(s.get()))
        wordRows[ownTypeName(*s) + "/" + l->font().name + "/" + std::to_string(std::lround(l->font().size * 10)) + "/h" +
                 std::to_string(std::lround(f.height())) + "@y" + std::to_string(std::lround(f.minY()))]
            .push_back(s.get());
    }
    // Of those, only words drawn well apart are like ones: labels that run on into one
    // another make one sentence ("该服务收取" "1%" "手续费"), its coloured word no choice.
    for (auto& [key, set] : wordRows)
      if (set.size() >= 3 && wordsStandApart(set)) rows["words/" + key] = set;
    for (auto* sets : {&rows, &columns})
      for (auto& [key, set] : *sets) {
        const bool column = sets == &columns;
        if (set.size() < 2) continue;
        // Not one drawn over another.
        bool apart = true;
        for (size_t i = 1; i < set.size() && apart; ++i)
          apart = !(near(set[i]->frame().minX(), set[0]->frame().minX()) && near(set[i]->frame().minY(), set[0]->frame().minY()));
        if (!apart) continue;
        if (const View* v = chosenOf(set, siblings, artwork, column)) chosen.insert(v);
      }
  };
  visit(window);
  return chosen;
}

std::optional<size_t> litAmongGrey(const std::vector<Color>& inks) {
  // As for a row of like labels: three at least, the grey ones alike, the lit ones alike.
  if (inks.size() < 3) return std::nullopt;
  std::optional<Color> grey, lit;
  std::optional<size_t> lastLit;
  size_t litCount = 0;
  bool greyBeforeLit = false;
  for (size_t i = 0; i < inks.size(); ++i) {
    std::optional<Color>& kind = isGrey(inks[i]) ? grey : lit;
    if (kind && !(*kind == inks[i])) return std::nullopt;
    kind = inks[i];
    if (isGrey(inks[i])) continue;
    if (grey) greyBeforeLit = true;
    lastLit = i, ++litCount;
  }
  if (!grey || !lit) return std::nullopt;
  // One lit anywhere among grey ones; several only as steps lit up to the one reached.
  if (litCount > 1 && greyBeforeLit) return std::nullopt;
  return lastLit;
}

bool showsChosen(const View& control, const std::set<const View*>& chosen, const Artwork& artwork) {
  if (chosen.contains(&control)) return true;
  auto b = dynamic_cast<const Button*>(&control);
  return b && (b->isSelected() || (!b->currentTitle().empty() && tickMark(*b, artwork) == true));
}

std::optional<bool> tickMark(const View& control, const Artwork& artwork) {
  for (const ImageRef& ref : picturesOf(control)) {
    if (ref.image || ref.name.empty()) continue;
    const Artwork::Entry* e = artwork.entry(ref.name);
    if (!e) continue;
    if (e->glyph == "check") return true;
    if (e->glyph == "ring") return false;
  }
  return std::nullopt;
}

bool showsPhoto(const View& control) {
  // A picture of its own, neither a named drawing nor one flat colour (a button's face),
  // on a button (a slot a photo is taken for); a picture shown as a tile is a banner.
  if (!dynamic_cast<const Button*>(&control)) return false;
  for (const ImageRef& ref : picturesOf(control)) {
    if (!ref.image || !ref.name.empty() || ref.image->isEmpty()) continue;
    const auto pixels = ref.image->pixels();
    if (std::any_of(pixels.begin(), pixels.end(), [&](const Pixel& p) { return !(p == pixels.front()); })) return true;
  }
  return false;
}

std::string colourWord(const View& control, const Artwork& artwork) {
  std::vector<Color> seen;
  for (const ImageRef& ref : picturesOf(control))
    if (auto c = drawingColour(ref, artwork)) seen.push_back(*c);
  if (auto b = dynamic_cast<const Button*>(&control); b && !b->currentTitle().empty()) seen.push_back(b->currentTitleColor());
  if (auto l = dynamic_cast<const Label*>(&control)) seen.push_back(l->textColor());
  for (const Color& c : seen)
    if (chroma(c) > 0.25 && c.alpha > 0.5) return hueWord(c);
  return {};
}

}  // namespace kit
