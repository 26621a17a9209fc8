#include "kit/testing/ScreenDump.h"
#include "kit/testing/ScreenStates.h"
#include "kit/testing/ScreenWords.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/gfx/Artwork.h"
#include "kit/gfx/CairoCanvas.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/testing/ViewQuery.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextSize.h"
#include "kit/ui/TextView.h"
#include "kit/ui/WebView.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

namespace kit {

namespace {

std::string num(double v) { return std::to_string(std::lround(v)); }

std::string frameText(const Rect& r) {
  return "(" + num(r.x()) + "," + num(r.y()) + " " + num(r.width()) + "x" + num(r.height()) + ")";
}

std::string inQuotes(const std::string& text) {
  std::string out = "\"";
  for (char c : oneLine(text)) {
    if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

bool hasTapGesture(const View& v) {
  for (auto& g : v.gestureRecognizers())
    if (g->isEnabled() && dynamic_cast<const TapGesture*>(g.get())) return true;
  return false;
}

// Whether the view takes taps only at times and not now (a resend label while its
// countdown runs): it has tap recognisers, all turned off.
bool tapsTurnedOff(const View& v) {
  bool any = false;
  for (auto& g : v.gestureRecognizers())
    if (dynamic_cast<const TapGesture*>(g.get())) {
      if (g->isEnabled()) return false;
      any = true;
    }
  return any;
}

bool hasLongPressGesture(const View& v) {
  for (auto& g : v.gestureRecognizers())
    if (g->isEnabled() && dynamic_cast<const LongPressGesture*>(g.get())) return true;
  return false;
}

// The words a view shows as a person reads them: a label's as it draws them (one line
// unless it allows more, cut with "…" where they do not fit), a control's title, a
// field's text.
std::string seenText(const View& v) {
  if (auto l = dynamic_cast<const Label*>(&v))
    return l->text().empty() || l->bounds().isEmpty() ? l->text() : l->shown().text;
  return shownText(v);
}

template <class T>
std::shared_ptr<T> ancestorOf(const View& v) {
  for (auto a = v.superview(); a; a = a->superview())
    if (auto t = std::dynamic_pointer_cast<T>(a)) return t;
  return nullptr;
}

// Whether the view shows what a person typed or may type (a field, an editable text
// view): its words are its content, never the name of what holds it.
bool holdsTyping(const View& v) {
  if (dynamic_cast<const TextField*>(&v)) return true;
  auto t = dynamic_cast<const TextView*>(&v);
  return t && t->isEditable();
}

// Whether a view inside owner belongs to another control on the way up to it: one that
// is a control or a tap area of its own (a tab's picture in a bar inside a screen-wide
// tap area) or lies in one. Its words and pictures name that control, not owner.
bool ownedByAnother(const View& v, const View& owner) {
  for (const View* a = &v; a && a != &owner; a = a->superview().get())
    if (dynamic_cast<const Control*>(a) || hasTapGesture(*a) || holdsTyping(*a)) return true;
  return false;
}

// The texts of the visible labels below a view that nothing in front covers (a row's
// delete button under its content is not read), the first few, joined. A field's content
// is never among them; with ownOnly, neither are the words of a control inside the view.
std::string innerText(const View& v, const ScreenCovers& covers, size_t count = 2, bool ownOnly = false) {
  std::string out;
  size_t n = 0;
  for (auto& s : visibleViews(v, [&](const View& x) {
         return &x != &v && !seenText(x).empty() && !holdsTyping(x) && !covers.hides(x) &&
                !covers.cutUnderBar(x, x.convertTo(x.bounds(), nullptr)) &&
                !(ownOnly && ownedByAnother(x, v));
       })) {
    if (n++ == count) break;
    out += (out.empty() ? "" : " ") + seenText(*s);
  }
  return out;
}

// Whether a text is a bare count ("3", "99+"): a badge on a picture, not its name.
bool isCount(const std::string& text) {
  if (text.empty()) return false;
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  return digits > 0 && (digits == text.size() || text.substr(digits) == "+");
}

// How far down the top bar reaches (the status bar and the bar under it), where a
// screen draws its own.
constexpr double kTopBarBottom = 64;

// Whether a label may name a control: one in a top bar (the screen's title, the bar's
// buttons), the navigation bar or a bar the screen draws itself, names only what stands
// in that bar.
bool mayName(const View& label, const View& control) {
  if (auto bar = ancestorOf<NavigationBar>(label)) return control.isDescendantOf(*bar);
  // Where they are laid out: a caption scrolled out of sight still stands under its tile.
  auto placed = [](const View& v) { return v.convertTo(v.bounds(), nullptr); };
  return placed(label).maxY() > kTopBarBottom || placed(control).minY() < kTopBarBottom;
}

// Whether a label on a control's row stands before it: it starts left of the control and
// most of it lies there. A caption whose frame runs a few points into its field (a form
// that lays the field over the caption's end) is still the field's.
bool standsBefore(const Rect& label, const Rect& control) {
  return label.minX() < control.minX() && label.midX() <= control.minX();
}

// The label to the left of a control on its row, in the same superview: what a form
// calls the field or switch.
std::string rowLabel(const View& v) {
  auto parent = v.superview();
  if (!parent) return {};
  Rect f = v.frame();
  std::string best;
  double bestX = -1e300;
  for (auto& s : parent->subviews()) {
    auto l = dynamic_cast<const Label*>(s.get());
    if (!l || l->text().empty() || !isVisible(*l)) continue;
    Rect lf = l->frame();
    bool sameRow = lf.minY() < f.maxY() && f.minY() < lf.maxY();
    if (sameRow && standsBefore(lf, f) && lf.x() > bestX) {
      best = seenText(*l);
      bestX = lf.x();
    }
  }
  return best;
}

// Where a label draws its words on one line within its visible place: as wide as they are
// (no wider than the place), aligned as the label aligns them. Other views: the place.
Rect drawnWords(const View& v, const Rect& place) {
  auto l = dynamic_cast<const Label*>(&v);
  if (!l || l->numberOfLines() != 1) return place;
  const double width = std::min(place.width(), TextMetrics::width(oneLine(seenText(*l)), l->font()));
  return Rect{alignedLineX(l->textAlignment(), place.minX(), place.width(), width), place.minY(), width, place.height()};
}

// How wide a tick box may be: a finger's width.
constexpr double kTickBoxSide = 44;

// The label a person reads as the name of a view that says nothing itself, wherever in
// the tree the screen put it: the nearest one standing before it on its row ("账号:" before
// its field), else the nearest one just above it, else one starting right of it on its row,
// else one starting left of it on its row whose frame runs under it (a form's wide
// caption beside a right-aligned value).
std::string besideLabel(const View& v, const std::vector<std::shared_ptr<View>>& labels,
                        const std::vector<Rect>& controls) {
  const Rect f = visibleRect(v);
  if (f.isEmpty()) return {};
  // A line just under another control is that control's hint ("您目前账户的可用余额为…"
  // under the amount), not the name of the control below it.
  auto hintOfAnother = [&](const Rect& lf) {
    return std::any_of(controls.begin(), controls.end(), [&](const Rect& c) {
      return c != f && c.maxY() <= lf.minY() + 2 && lf.minY() - c.maxY() <= 6 && lf.minX() < c.maxX() &&
             c.minX() < lf.maxX();
    });
  };
  // The words just right of a tick box on its row are the box's ("我已阅读并同意"), not the
  // name of the field under them.
  auto tickBoxWords = [&](const Rect& lf) {
    return std::any_of(controls.begin(), controls.end(), [&](const Rect& c) {
      return c != f && c.width() <= kTickBoxSide && lf.midY() > c.minY() && lf.midY() < c.maxY() &&
             lf.minX() - c.maxX() >= -1 && lf.minX() - c.maxX() <= 12;
    });
  };
  const View* best = nullptr;
  double bestDistance = 1e300;
  for (auto& l : labels) {
    if (l->isDescendantOf(v) || v.isDescendantOf(*l) || !mayName(*l, v)) continue;
    const Rect lf = visibleRect(*l);
    const bool sameRow = lf.midY() > f.minY() && lf.midY() < f.maxY();
    double distance = 1e300;
    // Where the words are drawn, not the label's frame: a caption whose frame runs under
    // an empty value beside it ("余额提现" before the balance that did not load) still
    // stands before it on its row, nearer than a line above.
    const Rect words = drawnWords(*l, lf);
    if (sameRow && standsBefore(words, f)) distance = std::abs(f.minX() - words.maxX());
    else if (sameRow && standsBefore(lf, f)) distance = std::abs(f.minX() - lf.maxX());
    else if (lf.maxY() <= f.minY() + 2 && f.minY() - lf.maxY() <= 24 && lf.minX() < f.maxX() && f.minX() < lf.maxX() &&
             !hintOfAnother(lf) && !tickBoxWords(lf))
      distance = 1000 + f.minY() - lf.maxY();
    else if (sameRow && lf.minX() >= f.maxX() - 2 && lf.minX() - f.maxX() <= 40)
      distance = 2000 + lf.minX() - f.maxX();
    else if (sameRow && lf.minX() < f.minX())
      distance = 3000 + f.minX() - lf.minX();
    if (distance < bestDistance) best = l.get(), bestDistance = distance;
  }
  return best ? seenText(*best) : std::string{};
}

// The words a field shows in its left view ("账号:" drawn inside the field, before the
// text), while that view is shown.
std::string leftViewLabel(const TextField& field) {
  auto left = field.leftView();
  if (!left) return {};
  for (auto& l : visibleViews(*left, [](const View& x) { return dynamic_cast<const Label*>(&x) && !seenText(x).empty(); }))
    return seenText(*l);
  return {};
}

// A field's placeholder as the field draws it in its text box while empty (no clear button
// then), one line cut with "…" where it does not fit: the name a person reads
// ("请输入账户登录密码，非银行卡…"), the same once the field holds text.
std::string drawnPlaceholder(const TextField& field) {
  const std::string text = oneLine(field.placeholder());
  const double width = TextMetrics::width(text, field.font());
  const double box = field.textRect().width() + field.clearButtonRect().width();
  std::string out;
  for (const TextPiece& p : truncatedLine({{{text, field.font(), std::nullopt, 0, width}}, width}, box).pieces)
    out += p.text;
  return out.empty() ? text : out;
}

// The words that start just right of a small control on its row (a tick box's "同意…"),
// wherever in the tree the screen put them; empty when nothing starts within a few points.
// The words are a label's, or the title of a left-aligned link button beside the box.
std::string wordsJustRightOf(const View& v, const std::vector<std::shared_ptr<View>>& worded) {
  const Rect f = visibleRect(v);
  if (f.isEmpty() || f.width() > 44) return {};
  std::string best;
  double bestGap = 12;
  for (auto& l : worded) {
    if (l.get() == &v || l->isDescendantOf(v)) continue;
    const Rect lf = visibleRect(*l);
    const bool sameRow = lf.midY() > f.minY() && lf.midY() < f.maxY();
    const double gap = lf.minX() - f.maxX();
    if (!sameRow || gap < -1 || gap > bestGap) continue;
    auto b = dynamic_cast<const Button*>(l.get());
    std::string words = b ? b->currentTitle() : seenText(*l);
    if (!words.empty()) best = std::move(words), bestGap = gap;
  }
  return best;
}

// Whether a is drawn before b (so b, where they overlap, is in front): by their places
// under the nearest view that holds both. A view is drawn before what it holds.
bool drawnBefore(const View& a, const View& b) {
  std::vector<const View*> upA, upB;
  for (const View* v = &a; v; v = v->superview().get()) upA.insert(upA.begin(), v);
  for (const View* v = &b; v; v = v->superview().get()) upB.insert(upB.begin(), v);
  size_t i = 0;
  while (i < upA.size() && i < upB.size() && upA[i] == upB[i]) ++i;
  if (i == upA.size()) return true;   // a holds b
  if (i == upB.size()) return false;  // b holds a
  if (i == 0) return false;           // in different windows
  for (auto& s : upA[i - 1]->subviews()) {
    if (s.get() == upA[i]) return true;
    if (s.get() == upB[i]) return false;
  }
  return false;
}

// What the screen reader calls a field's clear button.
constexpr const char* kClearButtonName = "清除文本";

// What a dim or a cover that the screen reader does not name is called: what a tap on it
// does. One that holds the field of its prompt ends the typing there and closes nothing.
constexpr const char* kDimName = "close";
constexpr const char* kKeyboardDimName = "close keyboard";

// How tall a clear control may be for the words under it to be its own: a form's row.
constexpr double kShowThroughHeight = 60;

// The caption that belongs to a control with no text of its own, as a person reads the
// screen: a label laid over it, else the label just under it (an icon with its name
// below, wherever in the tree the screen put that label). Labels that belong to another
// control are not captions.
//
// Measured as shown (clipped) first; a control scrolled partly out of view whose caption
// is cut away is still named by it, measured where both are laid out.
std::string captionOf(const View& control, const std::vector<std::shared_ptr<View>>& labels, bool laidOut = false) {
  auto place = [laidOut](const View& v) { return laidOut ? v.convertTo(v.bounds(), nullptr) : visibleRect(v); };
  Rect f = place(control);
  if (f.isEmpty()) return {};
  const View* best = nullptr;
  double bestDistance = 1e300;
  for (auto& l : labels) {
    // A count (a badge, the bag's number of pieces) is no caption.
    if (isPartOfParent(*l) || l->isDescendantOf(control) || !mayName(*l, control) || isCount(seenText(*l))) continue;
    bool ownedElsewhere = false;
    for (auto a = l->superview(); a && !ownedElsewhere; a = a->superview())
      if (a.get() != &control && dynamic_cast<const Control*>(a.get())) ownedElsewhere = true;
    if (ownedElsewhere) continue;
    Rect lf = place(*l);
    if (lf.isEmpty()) continue;
    double distance;
    if (f.contains(Point{lf.midX(), lf.midY()})) {
      // Laid on it, not covered by it: a tap area spread over a screen is not named by
      // the words beneath it. Words that show through a clear control no taller than a
      // form's row, wholly inside it, are its words (an empty tappable label laid over
      // "请选择…").
      const bool showsThrough = control.backgroundColor().alpha < 0.01 && f.height() <= kShowThroughHeight &&
                                !dynamic_cast<const Button*>(&control) && !dynamic_cast<const ImageView*>(&control) &&
                                f.contains(Point{lf.minX() + 1, lf.midY()}) && f.contains(Point{lf.maxX() - 1, lf.midY()});
      if (!drawnBefore(control, *l) && !showsThrough) continue;
      distance = 0;
    } else {
      // Directly under it: the caption's middle stands under the control's middle, as an
      // icon's name does (a wide hint line that merely starts under the control, or a
      // neighbour's caption under one side of a banner, is not its name).
      bool under = lf.minY() >= f.maxY() - 4 && lf.minY() <= f.maxY() + 20;
      bool centred = std::abs(lf.midX() - f.midX()) <= std::min(f.width() / 2, std::max(f.width() / 5, 10.0)) + 2;
      if (!under || !centred) continue;
      distance = 1 + std::abs(lf.minY() - f.maxY()) + std::abs(lf.midX() - f.midX()) / 10;
    }
    if (distance < bestDistance) best = l.get(), bestDistance = distance;
  }
  return best ? seenText(*best) : std::string{};
}

// The labels with text below root that nothing hides, cut away by clipping or not.
void dumpShownLabels(const std::shared_ptr<View>& v, std::vector<std::shared_ptr<View>>& out) {
  if (v->isHidden() || v->alpha() <= 0.01) return;
  if (auto l = dynamic_cast<const Label*>(v.get()); l && !l->text().empty()) out.push_back(v);
  for (auto& s : v->subviews()) dumpShownLabels(s, out);
}

// The pictures a control shows: its own (a button's image, then its background), else
// the images inside it (a button that lays out pictures of its own); with ownOnly, not
// those of a control inside it.
std::vector<std::string> dumpPictureNames(const View& v, bool ownOnly = false) {
  auto drawn = [](const ImageRef& ref) { return ref.name; };
  if (auto b = dynamic_cast<const Button*>(&v);
      b && !(b->currentImage().name.empty() && b->currentBackgroundImage().name.empty()))
    return {drawn(b->currentImage()), drawn(b->currentBackgroundImage())};
  if (auto i = dynamic_cast<const ImageView*>(&v)) return {drawn(i->currentImage())};
  std::vector<std::string> out;
  for (auto& s : visibleViews(v, [&](const View& x) {
         return dynamic_cast<const ImageView*>(&x) != nullptr && !(ownOnly && &x != &v && ownedByAnother(x, v));
       }))
    out.push_back(drawn(static_cast<const ImageView&>(*s).currentImage()));
  return out;
}

// Whether a view holds no words and no picture at all, shown or cut away.
bool isBlank(const View& v) {
  std::vector<std::shared_ptr<View>> labels;
  for (auto& s : v.subviews()) dumpShownLabels(s, labels);
  return labels.empty() && dumpPictureNames(v).empty() &&
         visibleViews(v, [&](const View& x) { return &x != &v && (holdsTyping(x) || dynamic_cast<const Control*>(&x)); })
             .empty();
}

// Whether a view's own colour shows as a band against what holds it: both opaque, of
// colours apart.
bool standsOut(const View& v, const View& holder) {
  const Color a = v.backgroundColor(), b = holder.backgroundColor();
  if (a.alpha < 0.5) return false;
  const double apart = std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue);
  return b.alpha >= 0.5 && apart > 0.05;
}

// Whether the view draws a picture of its own where it stands (an image view showing one).
bool drawsPicture(const View& v) {
  auto i = dynamic_cast<const ImageView*>(&v);
  return i && (!i->currentImage().name.empty() || (i->currentImage().image && !i->currentImage().image->isEmpty()));
}

// The words a control's picture carries (a tab's name under its icon), or with called,
// what a person calls a picture without words (a back arrow: "返回"); with ownOnly, not
// the pictures of a control inside it.
std::string pictureWords(const Artwork& art, const View& v, bool called, bool ownOnly = false) {
  // Pictures side by side that each say what they are read as one (a picture code's
  // digits: "3071").
  std::string calledAs;
  for (auto& name : dumpPictureNames(v, ownOnly)) {
    if (name.empty()) continue;
    if (!called) {
      if (auto w = art.words(name); !w.empty()) return w;
    } else if (auto e = art.entry(name); e && !e->label.empty()) {
      calledAs += e->label;
    }
  }
  return calledAs;
}

// Whether a control's own picture is an arrow pointing on (">" at a row's end).
bool drawsArrow(const Artwork& art, const View& v) {
  for (auto& name : dumpPictureNames(v, true))
    if (auto e = art.entry(name); e && e->glyph == "forward") return true;
  return false;
}

std::string pickerText(PickerView& p) {
  std::string out;
  for (int c = 0; c < p.numberOfComponents(); ++c) {
    int row = p.selectedRow(c);
    out += (c ? "|" : "") + (row >= 0 ? p.titleForRow(row, c) : std::string{});
  }
  return out;
}

// The rows a picker offers, each wheel's apart: "rows 北京市, 上海市 | 东城区, 西城区"; a long
// wheel shows its first rows and how many it has.
std::string pickerRows(PickerView& p) {
  constexpr int kShown = 8;
  std::string out;
  for (int c = 0; c < p.numberOfComponents(); ++c) {
    const int rows = p.numberOfRows(c);
    std::string wheel;
    for (int r = 0; r < rows && r < kShown; ++r) wheel += (r ? ", " : "") + oneLine(p.titleForRow(r, c));
    if (rows > kShown) wheel += ", … (" + std::to_string(rows) + " rows)";
    out += (c ? " | " : "") + wheel;
  }
  return out.empty() ? out : "rows " + out;
}

// Whether a row is drawn selected: a row that shows no selection (a list whose rows open
// a sheet) looks the same selected or not.
bool showsSelection(const TableCell& cell) {
  return cell.isSelected() && (cell.selectionStyle() != SelectionStyle::None || cell.selectedBackgroundView() != nullptr);
}

std::string pathText(IndexPath p) { return std::to_string(p.section) + "." + std::to_string(p.row); }

// What one view's line says after its kind and frame.
std::string details(const View& v) {
  std::vector<std::string> parts;
  auto add = [&](std::string s) {
    if (!s.empty()) parts.push_back(std::move(s));
  };
  if (auto s = v.owningScreen()) {
    add("screen=" + screenTypeName(*s) + (s->title().empty() ? "" : " " + inQuotes(s->title())));
  }
  if (auto f = dynamic_cast<const TextField*>(&v)) {
    if (f->text().empty())
      add(f->placeholder().empty() ? "" : "placeholder " + inQuotes(f->placeholder()));
    else
      add(inQuotes(f->displayText()));
    if (f->isSecureTextEntry()) add("secure");
  } else if (auto t = dynamic_cast<const TextView*>(&v)) {
    add(t->text().empty() ? (t->placeholder().empty() ? "" : "placeholder " + inQuotes(t->placeholder()))
                          : inQuotes(t->text()));
  } else if (auto sc = dynamic_cast<const SegmentedControl*>(&v)) {
    add(inQuotes(shownText(v)));
    if (sc->selectedIndex() >= 0) add("segment " + std::to_string(sc->selectedIndex()));
  } else {
    add(shownText(v).empty() ? "" : inQuotes(shownText(v)));
  }
  if (auto iv = dynamic_cast<const ImageView*>(&v)) {
    const ImageRef& img = iv->currentImage();
    if (!img.name.empty()) add("image " + inQuotes(img.name));
    else if (img.image) add("picture " + std::to_string(img.image->width()) + "x" + std::to_string(img.image->height()));
  }
  if (auto b = dynamic_cast<const Button*>(&v)) {
    if (auto name = b->currentImage().name; !name.empty()) add("image " + inQuotes(name));
    if (auto name = b->currentBackgroundImage().name; !name.empty()) add("background " + inQuotes(name));
  }
  if (!v.backgroundPattern().empty()) add("pattern " + inQuotes(v.backgroundPattern()));
  if (auto sw = dynamic_cast<const Switch*>(&v)) add(sw->isOn() ? "on" : "off");
  if (auto pc = dynamic_cast<const PageControl*>(&v))
    add("page " + std::to_string(pc->displayedPage() + 1) + "/" + std::to_string(pc->numberOfPages()));
  if (auto pv = dynamic_cast<const ProgressView*>(&v)) add("progress " + num(pv->progress() * 100) + "%");
  if (auto ai = dynamic_cast<const ActivityIndicator*>(&v); ai && ai->isAnimating()) add("spinning");
  if (auto pk = dynamic_cast<const PickerView*>(&v)) add("picked " + inQuotes(pickerText(const_cast<PickerView&>(*pk))));
  if (auto wv = dynamic_cast<const WebView*>(&v)) {
    add(wv->request().url.empty() ? "" : "page " + inQuotes(wv->request().url));
    if (wv->isLoading()) add("loading");
  }
  if (auto sv = dynamic_cast<const ScrollView*>(&v)) {
    Point o = sv->contentOffset();
    Size c = sv->contentSize();
    add("offset (" + num(o.x) + "," + num(o.y) + ") content " + num(c.width) + "x" + num(c.height));
  }
  if (auto cell = dynamic_cast<const TableCell*>(&v)) {
    if (auto table = cell->tableView())
      if (auto path = table->indexPathForCell(*cell)) add("row " + pathText(*path));
    if (showsSelection(*cell)) add("selected");
    if (cell->accessoryKind() == AccessoryKind::DisclosureIndicator) add(">");
    if (cell->accessoryKind() == AccessoryKind::Checkmark) add("checked");
  }
  if (auto c = dynamic_cast<const Control*>(&v)) {
    if (c->isSelected() && !dynamic_cast<const Switch*>(&v)) add("selected");
    if (!c->isEnabled()) add("disabled");
  }
  if (v.isFirstResponder()) add("focused");
  if (hasTapGesture(v)) add("tappable");
  if (hasLongPressGesture(v)) add("holdable");
  if (v.tag() != 0) add("#" + std::to_string(v.tag()));
  std::string out;
  for (auto& p : parts) out += " " + p;
  return out;
}

void dumpTree(const View& v, int depth, const std::map<const View*, std::vector<int>>& numbers,
              std::ostringstream& out) {
  if (v.isHidden() || v.alpha() <= 0.01) return;
  int childDepth = depth;
  if (!isPartOfParent(v)) {
    Rect r = visibleRect(v);
    if (!r.isEmpty()) {
      std::string kind(v.kind());
      std::string own = ownTypeName(v);
      if (!own.empty() && own != kind) kind = own + ":" + kind;
      out << std::string(static_cast<size_t>(depth) * 2, ' ') << kind << " " << frameText(r) << details(v);
      if (auto it = numbers.find(&v); it != numbers.end()) {
        out << " [";
        for (size_t i = 0; i < it->second.size(); ++i) out << (i ? "," : "") << it->second[i];
        out << "]";
      }
      out << "\n";
      childDepth = depth + 1;
    }
  }
  for (auto& s : orderedSubviews(v)) {
    // Parts of a button are on the button's line already.
    if (auto b = dynamic_cast<const Button*>(&v); b && b->isOwnPart(*s)) continue;
    dumpTree(*s, childDepth, numbers, out);
  }
}

bool reaches(const Window& window, const View& target, Point p) {
  auto hit = const_cast<Window&>(window).hitTest(p);
  return hit && hit->isDescendantOf(target);
}

// Whether a touch at p goes to the tappable view itself: it reaches it, and no control or
// other tappable view inside it takes the touch first (a screen-wide "tap anywhere"
// recogniser is no tile when a button stands at its centre).
bool reachesItself(const Window& window, const View& target, Point p) {
  auto hit = const_cast<Window&>(window).hitTest(p);
  if (!hit || !hit->isDescendantOf(target)) return false;
  for (auto v = hit; v && v.get() != &target; v = v->superview())
    if (dynamic_cast<const Control*>(v.get()) || hasTapGesture(*v)) return false;
  return true;
}

Point centre(const Rect& r) { return {r.midX(), r.midY()}; }

// Whether a row is filled by a control or tap area of its own that has words (a card's
// surface that slides aside to show "删除"): a finger on the row lands on it, so the two are
// one thing to a person, listed once as that control by its words, never as a row named by
// a picture on it. Slid aside, the surface fills the row with the options it uncovers (a
// button as tall as the row beside it): no finger lands on the row itself then either.
bool filledByOwnTile(const Window& window, const View& row, const Rect& shown, const ScreenCovers& covers) {
  auto hit = const_cast<Window&>(window).hitTest(centre(shown));
  if (!hit || !hit->isDescendantOf(row)) return false;
  auto area = [](const Rect& r) { return r.isEmpty() ? 0.0 : r.width() * r.height(); };
  for (auto v = hit; v && v.get() != &row; v = v->superview()) {
    if (!dynamic_cast<const Control*>(v.get()) && !hasTapGesture(*v)) continue;
    if (seenText(*v).empty() && innerText(*v, covers, 2, true).empty()) return false;
    const Rect place = visibleRect(*v).intersection(shown);
    double filled = area(place);
    for (auto& option : visibleViews(row, [&](const View& x) { return dynamic_cast<const Control*>(&x) != nullptr; })) {
      if (option.get() == v.get() || option->isDescendantOf(*v) || v->isDescendantOf(*option)) continue;
      const Rect beside = visibleRect(*option).intersection(shown);
      if (beside.height() >= 0.9 * shown.height() && area(beside.intersection(place)) == 0) filled += area(beside);
    }
    return filled >= 0.9 * area(shown);
  }
  return false;
}

// Whether a tappable view is a dim over the screen: it spreads over most of the window
// and lets what is behind it show through, darkened or faded (the shade around a panel,
// a prompt or an enlarged picture), not a clear tap area nor an opaque page.
bool isDim(const Window& window, const View& target, const Rect& r) {
  const Rect whole = window.bounds();
  if (r.width() < whole.width() * 0.9 || r.height() < whole.height() * 0.5) return false;
  const Color dim = target.backgroundColor();
  double strength = dim.alpha;
  for (const View* a = &target; a; a = a->superview().get()) strength *= a->alpha();
  return dim.alpha > 0.01 && strength > 0.01 && strength < 0.99;
}

// Whether a view is a cover laid over a screen (a screen moved aside for a help panel, a
// guide picture over the screen): laid out over at least half the window each way, it
// takes the touch of a control a person sees under it, drawn before it. A screen's own
// background, which its controls lie on, is none.
bool isCover(const Window& window, const View& v, const ScreenCovers& covers,
             const std::vector<std::shared_ptr<View>>& controls) {
  if (!v.superview() || v.superview().get() == &window) return false;
  const Rect laidOut = v.convertTo(v.bounds(), nullptr), whole = window.bounds();
  if (laidOut.width() < whole.width() * 0.5 || laidOut.height() < whole.height() * 0.5) return false;
  const Rect shown = visibleRect(v);
  for (auto& c : controls) {
    if (c->isDescendantOf(v) || v.isDescendantOf(*c) || covers.hides(*c)) continue;
    const Rect place = visibleRect(*c);
    if (place.isEmpty() || !shown.contains(centre(place)) || !drawnBefore(*c, v)) continue;
    if (reaches(window, v, centre(place))) return true;
  }
  return false;
}

// Whether a cover holds a field a person types into (a prompt's, laid on its dim).
bool holdsField(const View& cover) {
  return !visibleViews(cover, [&](const View& x) { return &x != &cover && holdsTyping(x); }).empty();
}

// Where a touch reaches a tappable view that covers most of the window though something
// lies over its middle (a dimmed cover around a prompt that a touch beside it cancels): a
// small place nearest its middle, on a grid over it; nothing for a smaller view.
std::optional<Rect> reachedAround(const Window& window, const View& target, const Rect& r) {
  const Rect whole = window.bounds();
  if (r.width() < whole.width() * 0.9 || r.height() < whole.height() * 0.5) return std::nullopt;
  // Only a dim a person sees (a screen's own background that a tap anywhere closes the
  // keyboard of is no control of its own).
  const Color dim = target.backgroundColor();
  if (dim.alpha <= 0.01 || (dim.alpha >= 0.99 && target.alpha() >= 0.99)) return std::nullopt;
  constexpr int kSteps = 16;
  std::optional<Rect> best;
  double bestDistance = 1e300;
  for (int i = 0; i < kSteps; ++i)
    for (int j = 0; j < kSteps; ++j) {
      const Point p{r.minX() + r.width() * (i + 0.5) / kSteps, r.minY() + r.height() * (j + 0.5) / kSteps};
      const double distance = std::hypot(p.x - r.midX(), p.y - r.midY());
      if (distance >= bestDistance || !reachesItself(window, target, p)) continue;
      best = Rect{p.x - 2, p.y - 2, 4, 4};
      bestDistance = distance;
    }
  return best;
}

}  // namespace

const char* toString(Actionable::Kind kind) {
  switch (kind) {
    case Actionable::Kind::Button: return "button";
    case Actionable::Kind::Field: return "field";
    case Actionable::Kind::Row: return "row";
    case Actionable::Kind::Switch: return "switch";
    case Actionable::Kind::Segment: return "segment";
    case Actionable::Kind::Tile: return "tile";
    case Actionable::Kind::Picker: return "picker";
    case Actionable::Kind::AlertButton: return "alert button";
    case Actionable::Kind::SheetButton: return "sheet button";
    case Actionable::Kind::Pad: return "pad";
    case Actionable::Kind::TickBox: return "tick box";
    case Actionable::Kind::IndexTitle: return "index";
    case Actionable::Kind::Link: return "link";
  }
  return "?";
}

const char* toString(Actionable::Action action) {
  switch (action) {
    case Actionable::Action::Tap: return "tap";
    case Actionable::Action::Type: return "type";
    case Actionable::Action::Select: return "select";
    case Actionable::Action::Pick: return "pick";
    case Actionable::Action::Press: return "press";
    case Actionable::Action::Draw: return "draw";
    case Actionable::Action::Hold: return "hold";
  }
  return "?";
}

namespace {

// Of two entries with one name where one lies over the other (a list's row and the tile
// that fills it, a search field and the tile laid over it), the one a finger at the
// smaller one's middle reaches is what a person acts on: the other goes.
void mergeTwins(const Window& window, std::vector<Actionable>& out) {
  auto grazes = [](const Rect& a, const Rect& b) { return a.contains(centre(b)) || b.contains(centre(a)); };
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j) {
      Actionable &a = out[i], &b = out[j];
      if (a.label.empty() || a.label != b.label || a.action == Actionable::Action::Press ||
          b.action == Actionable::Action::Press || a.kind == Actionable::Kind::Segment ||
          b.kind == Actionable::Kind::Segment || !grazes(a.frame, b.frame))
        continue;
      auto va = a.view.lock(), vb = b.view.lock();
      if (!va || !vb || va == vb) continue;
      const Rect& smaller = a.frame.width() * a.frame.height() <= b.frame.width() * b.frame.height() ? a.frame : b.frame;
      auto hit = const_cast<Window&>(window).hitTest(centre(smaller));
      const bool inA = hit && hit->isDescendantOf(*va), inB = hit && hit->isDescendantOf(*vb);
      // Where both or neither hold the touch, the inner one is what it lands on.
      bool keepA = inA && !inB;
      if (inA == inB) keepA = va->isDescendantOf(*vb) || (!vb->isDescendantOf(*va) && &smaller == &a.frame);
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(keepA ? j : i));
      i = static_cast<size_t>(-1);
      break;
    }
}

// A tappable picture with no words of its own (an arrow at a row's end) that carries the
// tag of a worded tap area on its line is that area's end: a tap on either does the one
// thing the tag stands for. It is one entry, the worded one, never a second named after
// the arrow.
void foldWordlessEnds(std::vector<Actionable>& out, const ScreenCovers& covers) {
  auto sameLine = [](const Rect& a, const Rect& b) {
    return centre(a).y >= b.minY() && centre(a).y <= b.maxY();
  };
  std::erase_if(out, [&](const Actionable& end) {
    auto v = end.view.lock();
    if (end.kind != Actionable::Kind::Tile || !v || v->tag() == 0 || !dynamic_cast<const ImageView*>(v.get()) ||
        !seenText(*v).empty() || !innerText(*v, covers, 2, true).empty())
      return false;
    return std::any_of(out.begin(), out.end(), [&](const Actionable& other) {
      auto o = other.view.lock();
      return o && o != v && other.kind == Actionable::Kind::Tile && o->tag() == v->tag() &&
             (!seenText(*o).empty() || !innerText(*o, covers, 2, true).empty()) && sameLine(end.frame, other.frame);
    });
  });
}

// The words that stand nearest before a control on its line (a section's title before its
// "更多" arrow), not a control's own.
std::string lineWordsBefore(const Actionable& a, const std::vector<std::shared_ptr<View>>& labels);

// The words drawn nearest before a control's end on its line, as much of them as shows:
// what is left on the screen of a row whose words a screen moved aside has cut ("户" of
// "*示用户", the rest beyond the screen's edge), where no label before it stands whole.
std::string drawnWordsBefore(const Actionable& a, const Window& window) {
  const Rect& f = a.frame;
  std::string best;
  double bestGap = 1e300;
  for (const ScreenWord& w : screenWords(window)) {
    // Before its end: within a row named by its arrow, or before an arrow of its own.
    if (w.turn != 0 || w.place.midY() <= f.minY() || w.place.midY() >= f.maxY() || w.place.maxX() > f.maxX()) continue;
    if (f.maxX() - w.place.maxX() < bestGap) best = trimWhitespace(oneLine(w.text)), bestGap = f.maxX() - w.place.maxX();
  }
  return best;
}

// An arrow named only by what the screen reader calls its picture (">" at a line's end,
// "更多") ends the line of what stands just before it: the tap area there is one
// entry with it, by that one's name (a value to choose and its arrow: "选择单位", the
// balance's row "余额提现" when the balance did not load); a field there that takes no
// typing shows what the arrow chooses, and the two are one entry, the arrow's, by the
// field's name and holding what it holds; else the arrow goes by the words drawn nearest
// before it on its line. Never by the name no one sees.
void foldArrowsIntoTheirLine(const Window& window, std::vector<Actionable>& out, const std::set<const View*>& calledOnly,
                             const std::vector<std::shared_ptr<View>>& labels) {
  constexpr double kArrowGap = 20;
  auto sameLine = [](const Rect& a, const Rect& b) {
    return (centre(a).y >= b.minY() && centre(a).y <= b.maxY()) || (centre(b).y >= a.minY() && centre(b).y <= a.maxY());
  };
  for (size_t i = 0; i < out.size(); ++i) {
    auto v = out[i].view.lock();
    if (out[i].kind != Actionable::Kind::Tile || !v || !calledOnly.contains(v.get())) continue;
    const Rect end = out[i].frame;
    std::optional<size_t> before;
    double bestGap = kArrowGap;
    for (size_t j = 0; j < out.size(); ++j) {
      auto o = out[j].view.lock();
      const double gap = end.minX() - out[j].frame.maxX();
      if (j == i || !o || o == v || gap < -2 || gap > bestGap || !sameLine(end, out[j].frame)) continue;
      before = j, bestGap = gap;
    }
    if (before) {
      Actionable& o = out[*before];
      auto ov = o.view.lock();
      if (o.kind == Actionable::Kind::Tile && !calledOnly.contains(ov.get()) && !o.label.empty()) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        i = static_cast<size_t>(-1);
        continue;
      }
      if (o.kind == Actionable::Kind::Field && !o.enabled) {
        out[i].label = o.label;
        out[i].value = o.value;
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(*before));
        i = static_cast<size_t>(-1);
        continue;
      }
    }
    if (std::string words = lineWordsBefore(out[i], labels); !words.empty()) out[i].label = std::move(words);
    else if (std::string drawn = drawnWordsBefore(out[i], window); !drawn.empty()) out[i].label = std::move(drawn);
  }
}

// The words of the tile or row a control stands in, but its own and other controls': what
// tells one "减少" from the next. The nearest holder inside the row that has words of its
// own is the control's tile (a goods tile of a grid row of two: its name and price), else
// the row itself.
std::string rowWordsOf(const View& control, const ScreenCovers& covers) {
  auto cell = ancestorOf<TableCell>(control);
  if (!cell) return {};
  for (auto holder = control.superview(); holder; holder = holder->superview()) {
    std::string out;
    size_t n = 0;
    for (auto& l : visibleViews(*holder, [&](const View& x) {
           // A bare count (the pieces on a strip) tells no tile from another.
           if (!dynamic_cast<const Label*>(&x) || seenText(x).empty() || isCount(trimWhitespace(seenText(x))) ||
               covers.hides(x) || x.isDescendantOf(control))
             return false;
           for (auto a = x.superview(); a && a.get() != holder.get(); a = a->superview())
             if (dynamic_cast<const Control*>(a.get()) || hasTapGesture(*a)) return false;
           return true;
         })) {
      if (n++ == 2) break;
      out += (out.empty() ? "" : " ") + trimWhitespace(oneLine(seenText(*l)));
    }
    if (!out.empty() || holder == cell) return out;
  }
  return {};
}

// The words that stand nearest before a control on its line (a section's title before its
// "更多" arrow), not a control's own.
std::string lineWordsBefore(const Actionable& a, const std::vector<std::shared_ptr<View>>& labels) {
  auto v = a.view.lock();
  if (!v) return {};
  const Rect& f = a.frame;
  const View* best = nullptr;
  double bestGap = 1e300;
  for (auto& l : labels) {
    if (l->isDescendantOf(*v) || ancestorOf<Control>(*l)) continue;
    const Rect lf = visibleRect(*l);
    if (lf.midY() <= f.minY() || lf.midY() >= f.maxY() || lf.maxX() > f.minX() + 2) continue;
    if (f.minX() - lf.maxX() < bestGap) best = l.get(), bestGap = f.minX() - lf.maxX();
  }
  return best ? trimWhitespace(oneLine(seenText(*best))) : std::string{};
}

// The heading a control stands under, as a person reads it: a row's section header (its
// words, else its title); another control's nearest words above it that it lies under,
// not its own nor a field's content (the header "我是商户" over its block's "查看业务规则").
std::string headingOf(const Actionable& a, const std::vector<std::shared_ptr<View>>& labels) {
  auto v = a.view.lock();
  if (!v) return {};
  if (a.kind == Actionable::Kind::Row) {
    auto table = std::dynamic_pointer_cast<TableView>(a.list.lock());
    if (!table) return {};
    if (auto header = table->headerView(a.row.section)) {
      std::string words;
      for (auto& l : visibleViews(*header, [](const View& x) {
             return dynamic_cast<const Label*>(&x) && !seenText(x).empty();
           }))
        if (words.empty()) words = trimWhitespace(oneLine(seenText(*l)));
      if (!words.empty()) return words;
    }
    auto source = table->dataSource();
    return source ? trimWhitespace(oneLine(source->titleForHeader(*table, a.row.section))) : std::string{};
  }
  const Rect& f = a.frame;
  const View* best = nullptr;
  double bestGap = 1e300;
  for (auto& l : labels) {
    if (l->isDescendantOf(*v)) continue;
    const Rect lf = visibleRect(*l);
    if (lf.maxY() > f.minY() + 2 || lf.maxX() <= f.minX() || lf.minX() >= f.maxX()) continue;
    if (f.minY() - lf.maxY() < bestGap) best = l.get(), bestGap = f.minY() - lf.maxY();
  }
  return best ? trimWhitespace(oneLine(seenText(*best))) : std::string{};
}

// A tap area of words just right of a tick box that the box goes by ("我已阅读并同意") is
// the box's words: a tap on them ticks it. It is one entry, the tick box, as a row and the
// tile that fills it are.
// Whether the view is drawn as a small red disc without words (an unread mark on a tab
// or a message's row), however it is made: a round red background, a circle it draws
// itself, a picture of one. Read from its pixels, drawn alone.
bool redDot(const View& v) {
  constexpr double kMostSide = 14, kLeastSide = 3;
  const Rect b = v.bounds();
  if (b.width() < kLeastSide || b.width() > kMostSide || std::abs(b.width() - b.height()) > 2) return false;
  if (dynamic_cast<const Label*>(&v) || dynamic_cast<const Control*>(&v) || !v.subviews().empty()) return false;
  constexpr int kScale = 2;
  const int w = static_cast<int>(std::lround(b.width() * kScale)), h = static_cast<int>(std::lround(b.height() * kScale));
  CairoCanvas canvas(w, h, kScale);
  drawView(v, canvas);
  const Image picture = canvas.image();
  auto red = [&](int x, int y) {
    const Pixel p = picture.pixel(x, y);
    return p.alpha >= 200 && p.red >= 170 && p.green <= 110 && p.blue <= 110;
  };
  int reds = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) reds += red(x, y) ? 1 : 0;
  // Mostly red, and round: its corners are not.
  return reds * 2 >= w * h && !red(0, 0) && !red(w - 1, 0) && !red(0, h - 1) && !red(w - 1, h - 1);
}

// A control or row with a red dot on it (the settlement tab while it has news, an unread
// message) reads "red dot" in its state: the smallest entry that holds the dot.
void markRedDots(const Window& window, std::vector<Actionable>& out, const ScreenCovers& covers) {
  for (auto& v : visibleViews(window, [](const View& x) { return !dynamic_cast<const Window*>(&x); })) {
    if (!redDot(*v) || covers.hides(*v)) continue;
    const Point dot = centre(visibleRect(*v));
    Actionable* holder = nullptr;
    for (Actionable& a : out)
      if (a.frame.contains(dot) && (!holder || a.frame.width() * a.frame.height() < holder->frame.width() * holder->frame.height()))
        holder = &a;
    if (holder && holder->state.find("red dot") == std::string::npos)
      holder->state += holder->state.empty() ? "red dot" : ", red dot";
  }
}

void foldTickBoxWords(std::vector<Actionable>& out) {
  std::erase_if(out, [&](const Actionable& words) {
    if (words.kind != Actionable::Kind::Tile || words.label.empty()) return false;
    return std::any_of(out.begin(), out.end(), [&](const Actionable& box) {
      const double gap = words.frame.minX() - box.frame.maxX();
      return box.kind == Actionable::Kind::TickBox && box.label == words.label && gap >= -1 && gap <= 12 &&
             words.frame.midY() > box.frame.minY() && words.frame.midY() < box.frame.maxY();
    });
  });
}

// A tick box goes by the words right of it; where those are the title of a button (a link
// to an agreement: "同意《快捷支付服务协议》"), that button is the link, and goes by what it
// opens: the title in book-title marks ("《快捷支付服务协议》"), else its words.
void nameLinksBesideTickBoxes(std::vector<Actionable>& out) {
  for (const Actionable& box : out) {
    if (box.kind != Actionable::Kind::TickBox || box.label.empty()) continue;
    for (Actionable& b : out) {
      const double gap = b.frame.minX() - box.frame.maxX();
      if (b.kind != Actionable::Kind::Button || b.label != box.label || gap < -1 || gap > 12 ||
          b.frame.midY() <= box.frame.minY() || b.frame.midY() >= box.frame.maxY())
        continue;
      b.kind = Actionable::Kind::Link;
      const size_t open = b.label.find("《"), close = b.label.rfind("》");
      if (open != std::string::npos && close != std::string::npos && close > open)
        b.label = b.label.substr(open, close + std::string_view("》").size() - open);
    }
  }
}

// Tick boxes alike (one kind and size) side by side in one view, in a row or a column, of
// which one at most shows the tick, are the choices of one set (a pair of pay tools, each
// a ring or a tick beside its words), as a pay tool drawn with its words on it is: each a
// button by its words, the one that shows the tick selected.
void choicesAmongTickBoxes(std::vector<Actionable>& out) {
  // The holder, kind, width and height, then 'y' and the row's top or 'x' and the column's left.
  using Like = std::tuple<const View*, std::string, long, long, char, long>;
  std::map<Like, std::vector<Actionable*>> sets;
  for (Actionable& a : out) {
    auto v = a.view.lock();
    if (a.kind != Actionable::Kind::TickBox || !v || !v->superview()) continue;
    const Rect f = v->frame();
    const auto holder = v->superview().get();
    const long w = std::lround(f.width()), h = std::lround(f.height());
    sets[Like{holder, std::string(v->kind()), w, h, 'y', std::lround(f.minY())}].push_back(&a);
    sets[Like{holder, std::string(v->kind()), w, h, 'x', std::lround(f.minX())}].push_back(&a);
  }
  std::set<Actionable*> choices;
  for (auto& [like, set] : sets)
    if (set.size() >= 2 &&
        std::count_if(set.begin(), set.end(), [](const Actionable* a) { return a->state == "ticked"; }) <= 1)
      choices.insert(set.begin(), set.end());
  for (Actionable* a : choices) {
    a->kind = Actionable::Kind::Button;
    a->state = a->state == "ticked" ? "selected" : "";
  }
}

// Controls of one name that are not one control get what tells them apart, as a person
// reads it: a row by more of its words, a control by the words of its row, else the words
// before it on its line, else its colour ("1 (红色)", "1 (蓝色)"). Where nothing tells them
// apart, they keep their one name (and a tap by it is refused as naming several).
void tellApart(std::vector<Actionable>& out, const ScreenCovers& covers,
               const std::vector<std::shared_ptr<View>>& labels, const Artwork& artwork) {
  std::map<std::string, std::vector<Actionable*>> byName;
  for (auto& a : out)
    if (!a.label.empty() && a.action != Actionable::Action::Press && a.kind != Actionable::Kind::Segment)
      byName[a.label].push_back(&a);
  using Context = std::function<std::string(const Actionable&)>;
  const std::vector<Context> contexts = {
      [&](const Actionable& a) {
        auto v = a.view.lock();
        return v && a.kind != Actionable::Kind::Row ? rowWordsOf(*v, covers) : std::string{};
      },
      [&](const Actionable& a) { return lineWordsBefore(a, labels); },
      [&](const Actionable& a) { return headingOf(a, labels); },
      [&](const Actionable& a) {
        auto v = a.view.lock();
        return v ? colourWord(*v, artwork) : std::string{};
      },
  };
  for (auto& [name, twins] : byName) {
    if (twins.size() < 2) continue;
    // Rows: all their words.
    if (std::all_of(twins.begin(), twins.end(), [](const Actionable* a) { return a->kind == Actionable::Kind::Row; })) {
      std::set<std::string> seen;
      std::vector<std::string> fuller;
      for (Actionable* a : twins) {
        auto v = a->view.lock();
        fuller.push_back(v ? trimWhitespace(oneLine(innerText(*v, covers, 8, true))) : std::string{});
        seen.insert(fuller.back());
      }
      if (seen.size() == twins.size()) {
        for (size_t i = 0; i < twins.size(); ++i) twins[i]->label = fuller[i];
        continue;
      }
      // Else the heading each stands under (one stock under "自选股票" and under "最近浏览").
      std::set<std::string> headings;
      std::vector<std::string> under;
      for (Actionable* a : twins) {
        under.push_back(headingOf(*a, labels));
        if (!under.back().empty()) headings.insert(under.back());
      }
      if (headings.size() == twins.size())
        for (size_t i = 0; i < twins.size(); ++i) twins[i]->label = name + " (" + under[i] + ")";
      continue;
    }
    for (const Context& context : contexts) {
      std::set<std::string> seen;
      std::vector<std::string> told;
      for (Actionable* a : twins) {
        told.push_back(context(*a));
        if (told.back().empty() || told.back() == name) break;
        seen.insert(told.back());
      }
      if (told.size() != twins.size() || seen.size() != twins.size()) continue;
      for (size_t i = 0; i < twins.size(); ++i) twins[i]->label = name + " (" + told[i] + ")";
      break;
    }
  }
}

// The entries as a person reads the screen, line by line, holding the phone as the
// controls are drawn (a landscape surface turned on the portrait screen is read turned
// back, as its words are).
void inReadingOrder(std::vector<Actionable>& out) {
  auto turnOf = [](const Actionable& a) {
    auto v = a.view.lock();
    return v ? quarterTurnsOf(*v) : 0;
  };
  const int turn = readingTurn(out, turnOf, [](const Actionable& a) { return static_cast<double>(a.label.size()) + 1; });
  std::vector<std::pair<Actionable, Rect>> placed;
  for (auto& a : out) {
    const Rect place = turnedUpright(a.frame, turn);
    placed.emplace_back(std::move(a), place);
  }
  auto lines = readingOrderLines(std::move(placed), [](const std::pair<Actionable, Rect>& p) -> const Rect& { return p.second; });
  out.clear();
  for (auto& line : lines)
    for (auto& p : line) out.push_back(std::move(p.first));
}

}  // namespace

namespace {

// The entries of listActionables; the field or text view `typingInto` is listed as well
// where a person sees it though no touch reaches it (a wait view in front of it).
std::vector<Actionable> collectActionables(const Window& window, const View* typingInto) {
  std::vector<Actionable> out;
  // What a person sees: words something opaque in front covers name nothing.
  const std::shared_ptr<const Artwork> kept = screenArtwork();
  const Artwork& artwork = *kept;
  const ScreenCovers covers(window, artwork);
  // A toast's words pass over the screen: they name nothing under them.
  const auto labels = visibleViews(window, [&](const View& x) {
    auto l = dynamic_cast<const Label*>(&x);
    return l && !l->text().empty() && !covers.hides(x) && !insideToast(x) &&
           !covers.cutUnderBar(x, x.convertTo(x.bounds(), nullptr));
  });
  // Read only when a control needs them: labels cut away by clipping (but not those a
  // bar in front covers where they are laid out).
  auto coveredWhereLaidOut = [&](const View& l) {
    const Rect laidOut = l.convertTo(l.bounds(), nullptr);
    return covers.hides(l, laidOut) || covers.cutUnderBar(l, laidOut);
  };
  std::optional<std::vector<std::shared_ptr<View>>> shownLabels;
  auto laidOutLabels = [&]() -> const std::vector<std::shared_ptr<View>>& {
    if (!shownLabels) {
      shownLabels.emplace();
      for (auto& s : window.subviews()) dumpShownLabels(s, *shownLabels);
      std::erase_if(*shownLabels,
                    [&](const std::shared_ptr<View>& l) { return insideToast(*l) || coveredWhereLaidOut(*l); });
    }
    return *shownLabels;
  };
  auto laidOutCaption = [&](const View& v) {
    return captionOf(v, laidOutLabels(), true);
  };
  // Whether a box stands in front of the screen's words (a block of the screen print),
  // read when a screen's background takes a tap.
  std::optional<bool> boxInFront;
  // Where the controls a hint line may belong to stand, read when a name needs them.
  std::optional<std::vector<Rect>> controls;
  auto controlPlaces = [&]() -> const std::vector<Rect>& {
    if (!controls) {
      controls.emplace();
      for (auto& c : visibleViews(window, [](const View& x) {
             return dynamic_cast<const Control*>(&x) || dynamic_cast<const TextView*>(&x);
           }))
        controls->push_back(visibleRect(*c));
    }
    return *controls;
  };
  // Whether the words that would name a control (its own, or the caption under it) lie
  // under a bar in front where they are laid out.
  std::optional<std::vector<std::shared_ptr<View>>> everyLabel;
  auto namedUnderBar = [&](const View& v) {
    if (!everyLabel) {
      everyLabel.emplace();
      for (auto& s : window.subviews()) dumpShownLabels(s, *everyLabel);
      std::erase_if(*everyLabel, [&](const std::shared_ptr<View>& l) { return insideToast(*l); });
    }
    for (auto& l : *everyLabel)
      if (l->isDescendantOf(v) && !ownedByAnother(*l, v) && coveredWhereLaidOut(*l)) return true;
    return !captionOf(v, *everyLabel, true).empty();
  };
  auto wordsOf = [&](const View& v, bool called = false, bool ownOnly = false) {
    return pictureWords(artwork, v, called, ownOnly);
  };
  // The words of a row as laid out, where scrolling has cut them away from a row still
  // partly in view (never words a bar in front covers): the first two, joined.
  auto laidOutWords = [&](const View& row) {
    std::string out;
    size_t n = 0;
    for (auto& l : laidOutLabels()) {
      if (!l->isDescendantOf(row) || ownedByAnother(*l, row)) continue;
      if (n++ == 2) break;
      out += (out.empty() ? "" : " ") + seenText(*l);
    }
    return out;
  };
  // The controls on the window, read when a cover needs them (what it keeps from the touch).
  std::optional<std::vector<std::shared_ptr<View>>> everyControl;
  auto coverOn = [&](const View& v) {
    // Controls and tap areas (a list's row on a screen moved aside) a cover keeps from the touch.
    if (!everyControl)
      everyControl =
          visibleViews(window, [](const View& x) { return dynamic_cast<const Control*>(&x) != nullptr || hasTapGesture(x); });
    return isCover(window, v, covers, *everyControl);
  };
  // The one of a set of like controls drawn as chosen (a tier, a tab).
  const std::set<const View*> chosen = chosenViews(window, artwork);
  // The arrows named only by what the screen reader calls their picture ("更多" at a
  // line's end), a name no one sees.
  std::set<const View*> calledOnly;
  auto push = [&](Actionable a, const std::shared_ptr<View>& v) {
    // Wholly under a bar in front (a row scrolled under the tab bar): no finger reaches it
    // until it is scrolled into view. A thin line over its middle hides nothing.
    auto coveredAt = [&](double x, double y) {
      const Rect& f = a.frame;
      return covers.hides(*v, Rect{f.minX() + f.width() * x, f.minY() + f.height() * y, 0, 0});
    };
    if (coveredAt(0.5, 0.5) && coveredAt(0.2, 0.2) && coveredAt(0.8, 0.2) && coveredAt(0.2, 0.8) && coveredAt(0.8, 0.8))
      return;
    // A person reads a name on one line, without the blanks around it ("   发送手机验证码").
    a.label = trimWhitespace(oneLine(a.label));
    if (a.state.empty() && chosen.contains(v.get())) a.state = "selected";
    // A photo in place of the picture it had.
    if (a.state.empty() && showsPhoto(*v)) a.state = "holds a photo";
    a.view = v;
    out.push_back(std::move(a));
  };
  // A tap area where a finger reaches it: at its middle, else (a cover whose middle a
  // panel lies on) beside the panel.
  auto pushWhereReached = [&](Actionable a, const std::shared_ptr<View>& v, const Rect& r) {
    if (reachesItself(window, *v, centre(r))) {
      push(std::move(a), v);
    } else if (auto around = reachedAround(window, *v, r)) {
      a.frame = *around;
      push(std::move(a), v);
    }
  };
  for (auto& v : visibleViews(window, [](const View&) { return true; })) {
    Rect r = visibleRect(*v);
    Actionable a;
    a.frame = r;
    // A list's index down its right edge: each title jumps to its section.
    if (auto table = std::dynamic_pointer_cast<TableView>(v)) {
      const std::vector<std::string>& titles = table->sectionIndexTitles();
      for (int i = 0; i < static_cast<int>(titles.size()); ++i) {
        const Rect place = table->convertTo(table->sectionIndexTitleRect(i), nullptr).intersection(r);
        auto hit = place.isEmpty() ? nullptr : const_cast<Window&>(window).hitTest(centre(place));
        if (!hit || !hit->isDescendantOf(*table)) continue;
        Actionable t;
        t.kind = Actionable::Kind::IndexTitle;
        t.frame = place;
        t.index = i;
        t.list = table;
        t.label = titles[static_cast<size_t>(i)];
        push(t, v);
      }
    }
    if (auto b = std::dynamic_pointer_cast<Button>(v)) {
      a.enabled = b->isEnabled();
      auto dialog = ancestorOf<Dialog>(*b);
      int index = -1;
      for (int i = 0; dialog && i < dialog->buttonCount(); ++i)
        if (dialog->button(i) == b) index = i;
      // An action sheet's row without a title offers nothing a person could choose.
      if (index >= 0 && dialog->buttonTitle(index).empty()) continue;
      if (index >= 0) {
        a.kind = dynamic_cast<ActionSheet*>(dialog.get()) ? Actionable::Kind::SheetButton : Actionable::Kind::AlertButton;
        a.action = Actionable::Action::Press;
        a.index = index;
        a.label = dialog->buttonTitle(index);
      } else {
        a.label = b->currentTitle();
        // A count laid on a picture (the bag's pieces) is a badge: the button goes by what
        // the picture is, the count after it.
        std::string badge;
        if (a.label.empty()) {
          std::string inner = innerText(*b, covers, 2, true);
          (isCount(inner) ? badge : a.label) = std::move(inner);
        }
        // Whether it has no words drawn of its own, only a name no one sees (the screen
        // reader's, its picture's).
        const bool unseenName = a.label.empty();
        if (a.label.empty()) a.label = b->accessibilityLabel();
        if (a.label.empty()) a.label = wordsOf(*b);
        // A button's picture with a name of its own (the back arrow's "返回") goes by it
        // rather than by a label that merely sits under the button.
        if (a.label.empty()) a.label = wordsOf(*b, true);
        // A button without words or a picture of its own laid on a cover (the clear area
        // over a guide picture's mark) is the way out of the cover: it goes by what a tap
        // on it does, not by the words the cover lets show under it.
        if (a.label.empty() && b->currentTitle().empty() && b->currentImage().empty() &&
            b->currentBackgroundImage().empty())
          for (auto up = b->superview(); up && a.label.empty(); up = up->superview())
            if (coverOn(*up)) a.label = kDimName;
        if (a.label.empty()) a.label = captionOf(*b, labels);
        if (a.label.empty()) a.label = laidOutCaption(*b);
        // A tick or an empty ring drawn as the picture: a small box without words is a tick
        // box, whatever names it; a choice with words is selected while it shows the tick.
        if (const std::optional<bool> mark = tickMark(*b, artwork)) {
          if (b->currentTitle().empty() && r.width() <= kTickBoxSide) {
            a.kind = Actionable::Kind::TickBox;
            a.state = *mark ? "ticked" : "not ticked";
          } else if (*mark) {
            a.state = "selected";
          }
        }
        // A tick box says nothing itself: its words start just right of it on its row,
        // and they name it rather than what the screen reader calls it ("同意协议", "已选"),
        // which no one sees.
        auto wordsRight = [&] {
          auto worded = visibleViews(window, [](const View& x) {
            auto t = dynamic_cast<const Button*>(&x);
            return (t && !t->currentTitle().empty()) || (dynamic_cast<const Label*>(&x) && !seenText(x).empty());
          });
          return wordsJustRightOf(*b, worded);
        };
        if (a.kind == Actionable::Kind::TickBox && unseenName && !a.label.empty()) {
          if (std::string right = wordsRight(); !right.empty()) a.label = std::move(right);
          else if (std::string row = rowWordsOf(*b, covers); !row.empty()) a.label = std::move(row);
        }
        if (a.label.empty()) {
          a.label = wordsRight();
          // Its words belong to it and to the link beside it alike: the kind and the mark
          // tell them apart.
          if (!a.label.empty() && a.state.empty()) {
            a.kind = Actionable::Kind::TickBox;
            // The mark is what the box draws: selected, or a picture of its present state
            // other than its plain one (a chosen radio drawn by its disabled picture).
            const bool marked =
                b->isSelected() || (!b->currentImage().empty() && !(b->currentImage() == b->image()));
            a.state = marked ? "ticked" : "not ticked";
          }
        }
        if (a.state.empty() && b->isSelected()) a.state = "selected";
        if (!badge.empty()) a.label = a.label.empty() ? badge : a.label + " " + badge;
        // Never a picture file's name, a tag or a frame: a person sees none of them.
        // Its words lie under a bar in front (a tile whose caption the tab bar hides while
        // the top of its icon shows): nothing a person sees names it until it is scrolled
        // into view.
        if (a.label.empty() && namedUnderBar(*b)) continue;
        if (a.label.empty()) a.label = "button";
      }
      if (reaches(window, *b, centre(r))) push(a, v);
    } else if (auto f = std::dynamic_pointer_cast<TextField>(v)) {
      a.kind = Actionable::Kind::Field;
      a.action = Actionable::Action::Type;
      a.enabled = f->isEnabled();
      // A placeholder that is what the field holds, or a bare number (the default it
      // stands for), names it by its own content: the words beside it say what it is ("倍"
      // after the lottery's multiple).
      const bool ownContent = (!f->text().empty() && f->placeholder() == f->text()) || isCount(f->placeholder());
      a.label = !f->placeholder().empty() && !ownContent ? drawnPlaceholder(*f) : leftViewLabel(*f);
      if (a.label.empty()) a.label = rowLabel(*f);
      if (a.label.empty()) a.label = besideLabel(*f, labels, controlPlaces());
      if (a.label.empty()) a.label = captionOf(*f, labels);
      if (a.label.empty()) a.label = "field";
      if (!f->text().empty()) a.value = f->displayText();
      if (f.get() == typingInto && !reaches(window, *f, centre(r))) {
        push(a, v);
      } else if (reaches(window, *f, centre(r))) {
        push(a, v);
        // Its clear button (ⓧ at its right end, while it shows) is a control of its own.
        if (f->isClearButtonShown()) {
          Actionable clear;
          clear.kind = Actionable::Kind::Button;
          clear.label = kClearButtonName;
          clear.enabled = f->isEnabled();
          // Where the field itself lays the button out, as the picture draws it.
          clear.frame = f->convertTo(f->clearButtonRect(), nullptr).intersection(r);
          if (!clear.frame.isEmpty() && reaches(window, *f, centre(clear.frame))) push(clear, v);
        }
      }
    } else if (auto t = std::dynamic_pointer_cast<TextView>(v); t && t->isEditable()) {
      a.kind = Actionable::Kind::Field;
      a.action = Actionable::Action::Type;
      a.label = !t->placeholder().empty() ? t->placeholder() : rowLabel(*t);
      if (a.label.empty()) a.label = besideLabel(*t, labels, controlPlaces());
      if (a.label.empty()) a.label = captionOf(*t, labels);
      if (a.label.empty()) a.label = "text";
      a.value = t->text();
      if (reaches(window, *t, centre(r)) || t.get() == typingInto) push(a, v);
    } else if (auto sw = std::dynamic_pointer_cast<Switch>(v)) {
      a.kind = Actionable::Kind::Switch;
      a.enabled = sw->isEnabled();
      a.label = rowLabel(*sw);
      if (a.label.empty()) a.label = besideLabel(*sw, labels, controlPlaces());
      if (a.label.empty()) a.label = sw->accessibilityLabel();
      if (a.label.empty()) a.label = "switch";
      a.state = sw->isOn() ? "on" : "off";
      if (reaches(window, *sw, centre(r))) push(a, v);
    } else if (auto sc = std::dynamic_pointer_cast<SegmentedControl>(v)) {
      int n = sc->segmentCount();
      for (int i = 0; i < n; ++i) {
        Rect seg = sc->convertTo(sc->segmentFrame(i), nullptr).intersection(r);
        if (seg.isEmpty() || !reaches(window, *sc, centre(seg))) continue;
        Actionable s = a;
        s.kind = Actionable::Kind::Segment;
        s.frame = seg;
        s.index = i;
        s.label = sc->titleAt(i);
        if (sc->selectedIndex() == i) s.state = "selected";
        s.enabled = sc->isEnabled() && sc->isSegmentEnabled(i);
        push(s, v);
      }
    } else if (auto cell = std::dynamic_pointer_cast<TableCell>(v)) {
      auto table = cell->tableView();
      auto path = table ? table->indexPathForCell(*cell) : std::nullopt;
      if (!path || !reaches(window, *cell, centre(r))) continue;
      // A row a tap does not select does nothing under a finger (a list's hint line, a
      // row of figures, a row that holds balls to tap): its words are read as words and
      // its controls are listed each. Only one that a stroke offers to delete stays.
      if (!table->selectsRow(*path) && !table->offersDeletion(*path)) continue;
      if (filledByOwnTile(window, *cell, r, covers)) continue;
      a.kind = Actionable::Kind::Row;
      a.action = Actionable::Action::Select;
      a.row = *path;
      a.list = table;
      a.enabled = table->allowsSelection();
      // A tick drawn in the row as a picture of its own (the default address's) is its
      // checkmark as much as the list's own accessory.
      const bool tickDrawn = !visibleViews(*cell, [&](const View& x) {
                                return dynamic_cast<const ImageView*>(&x) && !dynamic_cast<const Control*>(x.superview().get()) &&
                                       tickMark(x, artwork) == true && !covers.hides(x);
                              }).empty();
      if (cell->accessoryKind() == AccessoryKind::Checkmark || tickDrawn) a.state = "checked";
      else if (showsSelection(*cell)) a.state = "selected";
      // Its own words: those of a control inside it (a ball, a button) name that control.
      a.label = innerText(*cell, covers, 2, true);
      if (a.label.empty()) a.label = cell->accessibilityLabel();
      // A row that is one picture (a banner) goes by what the screen reader calls it.
      if (a.label.empty())
        for (auto& s : visibleViews(*cell, [](const View& x) { return !x.accessibilityLabel().empty(); }))
          if (a.label.empty()) a.label = s->accessibilityLabel();
      if (a.label.empty()) a.label = wordsOf(*cell, false, true);
      if (a.label.empty()) a.label = laidOutWords(*cell);
      // A row that is a picture with a name (the add tile of a goods grid) goes by it, and
      // is one with that tile.
      if (a.label.empty()) a.label = wordsOf(*cell, true);
      // A row drawn blank, a band with no words or picture anywhere in it against its list
      // (the white row of a grey list before its content has come), is still seen and there
      // to tap: it goes by what it is. A blank row in the list's own colour is not seen.
      if (a.label.empty() && isBlank(*cell) && standsOut(*cell, *table)) a.label = "row";
      // Nothing a person sees names it (a sliver whose words lie under a bar): it is left
      // out until it is scrolled into view.
      if (a.label.empty()) continue;
      push(a, v);
    } else if (auto pk = std::dynamic_pointer_cast<PickerView>(v)) {
      a.kind = Actionable::Kind::Picker;
      a.action = Actionable::Action::Pick;
      a.label = pickerText(*pk);
      a.state = pickerRows(*pk);
      if (reaches(window, *pk, centre(r))) push(a, v);
    } else if (v->tracesStrokes()) {
      a.kind = Actionable::Kind::Pad;
      a.action = Actionable::Action::Draw;
      a.label = v->accessibilityLabel();
      if (a.label.empty()) a.label = innerText(*v, covers);
      if (a.label.empty()) a.label = captionOf(*v, labels);
      if (a.label.empty()) a.label = besideLabel(*v, labels, controlPlaces());
      if (a.label.empty()) a.label = "pad";
      if (reaches(window, *v, centre(r))) push(a, v);
    } else if (!dynamic_cast<Control*>(v.get()) && (hasTapGesture(*v) || hasLongPressGesture(*v) || tapsTurnedOff(*v))) {
      a.kind = Actionable::Kind::Tile;
      // A view that takes only a long press (a picture saved by pressing on it) is listed
      // too, so that hold reaches it; a tap on it does nothing.
      if (!hasTapGesture(*v) && hasLongPressGesture(*v)) a.action = Actionable::Action::Hold;
      // One whose taps are off for now is listed disabled, as a disabled button is.
      a.enabled = hasTapGesture(*v) || hasLongPressGesture(*v);
      // The words of a picture laid exactly over the tap area (a guide's "touch anywhere").
      auto laidOverWords = [&] {
        std::string words;
        for (auto& p : visibleViews(window, [&](const View& x) {
               return dynamic_cast<const ImageView*>(&x) && &x != v.get() && visibleRect(x) == r;
             }))
          if (words.empty()) words = wordsOf(*p);
        return words;
      };
      // A cover that says nothing itself (a clear one over a screen moved aside) goes as a
      // dim does; one whose picture says what a tap does is read by its words.
      const bool cover = !isDim(window, *v, r) && coverOn(*v) && seenText(*v).empty() &&
                         innerText(*v, covers, 2, true).empty() && v->accessibilityLabel().empty() &&
                         wordsOf(*v, false, true).empty() && laidOverWords().empty();
      if (isDim(window, *v, r) || cover) {
        // A dim over the screen around a panel or a prompt, or a clear cover over a screen
        // moved aside: a tap on it closes what it stands behind (or, where it holds the
        // prompt's field, only the keyboard). It goes by that, or by what the screen reader
        // calls it, never by the words that lie on it, under it or beside it.
        a.label = !v->accessibilityLabel().empty() ? v->accessibilityLabel()
                  : holdsField(*v)                 ? kKeyboardDimName
                                                   : kDimName;
        pushWhereReached(std::move(a), v, r);
        continue;
      }
      // A screen's own background: the words on it are the screen's, read as words, and
      // name no tap area. While a box stands in front on it (a card's password over the
      // rows), a tap beside the box takes the box away: it goes by that, `tile "close"`;
      // otherwise nothing a person sees tells what a tap there does, and it is left out.
      if (v->owningScreen() && !drawsPicture(*v) && v->accessibilityLabel().empty()) {
        if (!boxInFront) {
          boxInFront = false;
          for (const ScreenWord& w : screenWords(window))
            if (w.inFront && r.contains(centre(w.blockPlace))) boxInFront = true;
        }
        if (!*boxInFront) continue;
        a.label = kDimName;
        pushWhereReached(std::move(a), v, r);
        continue;
      }
      a.label = seenText(*v);
      // A picture with only a count on it (unread messages, the bag's pieces) is called by
      // what the picture is, with the count after it.
      std::string badge;
      // Words and pictures of the controls inside it (a tab bar's) name those, and what a
      // field inside it holds names nothing.
      if (a.label.empty()) {
        std::string inner = innerText(*v, covers, 2, true);
        (isCount(inner) ? badge : a.label) = std::move(inner);
      }
      // Whether it has no words drawn of its own, only a name no one sees (the screen
      // reader's, its picture's).
      const bool unseenName = a.label.empty();
      if (a.label.empty()) a.label = v->accessibilityLabel();
      if (a.label.empty()) a.label = wordsOf(*v, false, true);
      // A tappable picture that is the tile itself (a help mark in a bar) goes by what a
      // person calls it rather than by a label that merely sits under it.
      if (a.label.empty() && dynamic_cast<const ImageView*>(v.get()) && !(a.label = wordsOf(*v, true)).empty() &&
          drawsArrow(artwork, *v))
        calledOnly.insert(v.get());
      if (a.label.empty()) a.label = captionOf(*v, labels);
      if (a.label.empty()) {
        // Its own label, cut away where the tile is partly scrolled out of view.
        // Not one a bar in front covers where it is laid out, nor another control's.
        std::vector<std::shared_ptr<View>> own;
        for (auto& s : v->subviews()) dumpShownLabels(s, own);
        std::erase_if(own, [&](const std::shared_ptr<View>& l) { return ownedByAnother(*l, *v) || coveredWhereLaidOut(*l); });
        if (!own.empty()) a.label = seenText(*own.front());
      }
      if (a.label.empty()) a.label = laidOutCaption(*v);
      if (a.label.empty() && !(a.label = wordsOf(*v, true, true)).empty() && drawsArrow(artwork, *v))
        calledOnly.insert(v.get());
      // A tap area laid exactly over a picture (a guide's "touch anywhere") goes by the
      // picture's words.
      if (a.label.empty()) a.label = laidOverWords();
      // A sliver whose own words lie under a bar goes by nothing beside it either.
      if (a.label.empty() && namedUnderBar(*v)) continue;
      if (a.label.empty()) a.label = besideLabel(*v, labels, controlPlaces());
      if (!badge.empty()) a.label = a.label.empty() ? badge : a.label + " " + badge;
      if (const std::optional<bool> mark = tickMark(*v, artwork); mark && r.width() <= kTickBoxSide) {
        a.kind = Actionable::Kind::TickBox;
        a.state = *mark ? "ticked" : "not ticked";
        // Its words are those drawn just right of it ("我已阅读并同意"), not what its
        // picture is called ("同意协议"), which no one sees.
        if (unseenName) {
          auto worded = visibleViews(window, [](const View& x) {
            auto t = dynamic_cast<const Button*>(&x);
            return (t && !t->currentTitle().empty()) || (dynamic_cast<const Label*>(&x) && !seenText(x).empty());
          });
          if (std::string right = wordsJustRightOf(*v, worded); !right.empty()) a.label = std::move(right);
          // A box beside a picture in a list's row (a goods row at the checkout: the box,
          // the goods' photo, then its name) goes by the words of its row.
          else if (std::string row = rowWordsOf(*v, covers); !row.empty()) a.label = std::move(row);
        }
      }
      // A tap area that nothing a person sees names and that draws no picture of its own
      // (a screen's background that closes the keyboard, an empty label) is no control a
      // person knows of: it is left out.
      if (a.label.empty() && a.kind != Actionable::Kind::TickBox && (!drawsPicture(*v) || namedUnderBar(*v))) continue;
      if (a.label.empty()) a.label = "tile";
      pushWhereReached(std::move(a), v, r);
    }
  }
  mergeTwins(window, out);
  foldWordlessEnds(out, covers);
  foldArrowsIntoTheirLine(window, out, calledOnly, labels);
  foldTickBoxWords(out);
  nameLinksBesideTickBoxes(out);
  choicesAmongTickBoxes(out);
  tellApart(out, covers, labels, artwork);
  markRedDots(window, out, covers);
  inReadingOrder(out);
  for (size_t i = 0; i < out.size(); ++i) out[i].number = static_cast<int>(i) + 1;
  return out;
}

}  // namespace

std::vector<Actionable> listActionables(const Window& window) { return collectActionables(window, nullptr); }

std::optional<Actionable> keyboardEntry(const Window& window) {
  auto field = window.firstResponder();
  if (!field || (!dynamic_cast<const TextField*>(field.get()) && !dynamic_cast<const TextView*>(field.get())))
    return std::nullopt;
  for (Actionable& a : collectActionables(window, field.get()))
    if (a.view.lock() == field && a.action == Actionable::Action::Type) {
      a.number = 0;
      return std::move(a);
    }
  return std::nullopt;
}

std::string dumpViewText(const View& view) {
  std::ostringstream out;
  dumpTree(view, 0, {}, out);
  return out.str();
}

namespace {

// The titles of each list's index a person sees, joined by spaces.
std::vector<std::string> indexLines(const Window& window) {
  std::vector<std::string> lines;
  for (auto& v : visibleViews(window, [](const View& x) { return dynamic_cast<const TableView*>(&x) != nullptr; })) {
    std::string line;
    for (const std::string& title : static_cast<TableView&>(*v).sectionIndexTitles()) line += (line.empty() ? "" : " ") + title;
    if (!line.empty()) lines.push_back(printable(oneLine(line)));
  }
  return lines;
}

void dumpTopScreen(const Window& window, std::ostringstream& out) {
  if (auto top = window.topScreen()) {
    out << "Top screen: " << screenTypeName(*top);
    if (!top->title().empty()) out << " " << inQuotes(top->title());
    out << "\n";
  }
}

void dumpActions(const std::vector<Actionable>& actions, std::ostringstream& out) {
  out << "Actions:\n";
  if (actions.empty()) out << "  (none)\n";
  for (auto& a : actions) {
    out << "  [" << a.number << "] " << toString(a.kind) << " " << inQuotes(a.label);
    if (!a.value.empty()) out << " holds " << inQuotes(a.value);
    if (!a.state.empty()) out << " " << a.state;
    if (a.kind == Actionable::Kind::Row) out << " at " << pathText(a.row);
    out << " (" << toString(a.action) << ")" << (a.enabled ? "" : " disabled") << "\n";
  }
}

}  // namespace

std::string dumpText(const Window& window) {
  auto actions = listActionables(window);
  std::map<const View*, std::vector<int>> numbers;
  for (auto& a : actions)
    if (auto v = a.view.lock()) numbers[v.get()].push_back(a.number);
  std::ostringstream out;
  dumpTopScreen(window, out);
  dumpTree(window, 0, numbers, out);
  dumpActions(actions, out);
  return out.str();
}

std::string dumpWords(const Window& window) {
  std::ostringstream out;
  dumpTopScreen(window, out);
  // What the controls say is in the action list.
  for (const std::string& words : windowWords(window)) out << "  " << words << "\n";
  // A list's index, read down its edge apart from the rows beside it.
  for (const std::string& index : indexLines(window)) out << "Index: " << index << "\n";
  if (auto message = toastMessage(window)) out << "Toast: " << *message << "\n";
  dumpActions(listActionables(window), out);
  return out.str();
}

}  // namespace kit
