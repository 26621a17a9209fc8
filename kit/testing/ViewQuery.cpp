/*
 * Works out what a person could see of live views: the part left after hiding, transparency and
 * clipping, the text shown, and a short name. No state is kept here; each call reads the view tree
 * afresh. visibleViews walks a tree and filters it through isVisible and isPartOfParent, while
 * whyInvisible puts its reasons into words with describe. visibleRect and whyInvisible make the
 * same tests in the same order, so a change to one belongs in the other too, or a view could be
 * invisible without a reason.
 */
#include "kit/testing/ViewQuery.h"

#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/WaitView.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace kit {

namespace {

// Tests the view's own alpha, not the product along its ancestors: 0.05 inside 0.05 still counts
// as seen. whyInvisible repeats the 0.01 limit.
bool seeThrough(const View& v) { return v.isHidden() || v.alpha() <= 0.01; }

// Window coordinates are the common ground that lets rectangles of different views be intersected.
Rect windowRect(const View& v) { return v.convertTo(v.bounds(), nullptr); }

std::string demangled(const std::type_info& type) {
  int status = 0;
  // Given no buffer, the call allocates one with malloc, so it is released with free, which also
  // accepts the null left by a failure.
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

// The class's name without its namespaces and enclosing classes, and whether it is one
// of the kit's own: a type of namespace kit, an unnamed namespace in it or a class
// nested in one of its classes. Types of namespaces below kit (tests) and of the
// application are not.
struct TypeName {
  // The part after the last "::", so "kit::testing::Probe" gives "Probe".
  std::string name;
  bool kits = false;
};

TypeName typeNameOf(const std::type_info& type) {
  std::string full = demangled(type);
  size_t cut = full.rfind("::");
  TypeName out{cut == std::string::npos ? full : full.substr(cut + 2)};
  if (!full.starts_with("kit::")) return out;
  std::string rest = full.substr(5);
  const std::string unnamed = "(anonymous namespace)::";
  if (rest.starts_with(unnamed)) rest = rest.substr(unnamed.size());
  // Tells a nested class from a nested namespace by its first letter: "Alert::Box" is the kit's,
  // "testing::Probe" is not. This holds only while namespaces start in lower case and classes with
  // a capital.
  out.kits = !rest.empty() && (rest.find("::") == std::string::npos || (rest[0] >= 'A' && rest[0] <= 'Z'));
  return out;
}

// Empty means a type of the kit; describe then falls back to kind().
std::string ownName(const std::type_info& type) {
  TypeName t = typeNameOf(type);
  return t.kits ? std::string{} : t.name;
}

// Counts code points, not bytes, so the cut cannot split a multi-byte character. A text of 25
// becomes 24 and an ellipsis; one of 24 stays whole.
std::string shortened(const std::string& text, size_t limit = 24) {
  std::u32string cps = TextMetrics::decodeUtf8(text);
  if (cps.size() <= limit) return text;
  std::string out;
  for (size_t i = 0; i < limit; ++i) TextMetrics::appendUtf8(out, cps[i]);
  return out + "\u2026";
}

long rounded(double v) { return std::lround(v); }

}  // namespace

// Starts from the full frame and narrows it ancestor by ancestor: a row spanning y 90 to 130 in a
// clipping view that ends at 100 keeps 10 points of height. The view must be owned by a
// shared_ptr, or shared_from_this throws.
Rect visibleRect(const View& view) {
  auto window = view.window();
  if (!window) return {};
  for (auto v = view.shared_from_this(); v; v = v->superview())
    if (seeThrough(*v)) return {};
  Rect r = windowRect(view);
  if (r.isEmpty()) return {};
  // Begins at the superview, since a view's own clipping cuts its children and not itself.
  // Ancestors that do not clip are passed over, as children may show outside them.
  for (auto a = view.superview(); a; a = a->superview()) {
    if (!a->clipsToBounds()) continue;
    r = r.intersection(windowRect(*a));
    if (r.isEmpty()) return {};
  }
  return r.intersection(window->bounds());
}

bool isVisible(const View& view) { return !visibleRect(view).isEmpty(); }

std::string whyInvisible(const View& view) {
  if (!view.window()) return "is not on the screen";
  // Goes from the view outwards, so the reason names the nearest hidden or transparent view.
  for (auto v = view.shared_from_this(); v; v = v->superview()) {
    bool self = v.get() == &view;
    if (v->isHidden()) return self ? "is hidden" : "is inside a hidden " + describe(*v);
    if (v->alpha() <= 0.01) return self ? "is transparent" : "is inside a transparent " + describe(*v);
  }
  Rect r = windowRect(view);
  if (r.isEmpty()) return "has no size";
  for (auto a = view.superview(); a; a = a->superview()) {
    if (!a->clipsToBounds()) continue;
    r = r.intersection(windowRect(*a));
    // The ancestor blamed is the one that removed the last remaining piece, even if nearer ones
    // had already cut some away.
    if (r.isEmpty()) {
      if (dynamic_cast<const ScrollView*>(a.get())) return "is scrolled out of view in " + describe(*a);
      return "is outside the visible part of " + describe(*a);
    }
  }
  if (r.intersection(view.window()->bounds()).isEmpty()) return "is off the screen";
  return {};
}

std::string shownText(const View& view) {
  if (auto l = dynamic_cast<const Label*>(&view)) return l->text();
  if (auto b = dynamic_cast<const Button*>(&view)) return b->currentTitle();
  if (auto f = dynamic_cast<const TextField*>(&view)) return f->displayText();
  if (auto t = dynamic_cast<const TextView*>(&view)) return t->text().empty() ? t->placeholder() : t->text();
  if (auto s = dynamic_cast<const SegmentedControl*>(&view)) {
    std::string out;
    for (int i = 0; i < s->segmentCount(); ++i) out += (i ? "|" : "") + s->titleAt(i);
    return out;
  }
  return {};
}

bool showsText(const View& view, std::string_view text, bool containing) {
  auto matches = [&](const std::string& shown) {
    return containing ? shown.find(text) != std::string::npos : shown == text;
  };
  // Titles are compared one by one, so the joined form "A|B" from shownText does not match a
  // control with titles A and B.
  if (auto s = dynamic_cast<const SegmentedControl*>(&view)) {
    for (int i = 0; i < s->segmentCount(); ++i)
      if (matches(s->titleAt(i))) return true;
    return false;
  }
  std::string shown = shownText(view);
  // A view without text matches nothing; otherwise a containing search for an empty text would
  // succeed on it.
  return !shown.empty() && matches(shown);
}

// Looks at the direct parent only, so a view placed inside a cell's content view is not itself a
// part.
bool isPartOfParent(const View& view) {
  auto parent = view.superview();
  if (!parent) return false;
  if (auto b = dynamic_cast<const Button*>(parent.get())) return b->isOwnPart(view);
  if (auto c = dynamic_cast<const TableCell*>(parent.get())) return c->contentView().get() == &view;
  return false;
}

std::string ownTypeName(const View& view) { return ownName(typeid(view)); }

std::string ownTypeName(const Screen& screen) { return ownName(typeid(screen)); }

std::string screenTypeName(const Screen& screen) { return typeNameOf(typeid(screen)).name; }

std::vector<std::shared_ptr<View>> orderedSubviews(const View& view) {
  std::vector<std::shared_ptr<View>> subs = view.subviews();
  auto table = dynamic_cast<const TableView*>(&view);
  if (!table) return subs;
  // Cells in row order, in the places cells take among the table's subviews.
  std::vector<size_t> places;
  // Pairs each cell with its row for sorting, while places remembers which slots to refill.
  // Subviews [row 2, header, row 0] become [row 0, header, row 2]: the header keeps its slot.
  std::vector<std::pair<IndexPath, std::shared_ptr<View>>> cells;
  for (size_t i = 0; i < subs.size(); ++i)
    if (auto cell = std::dynamic_pointer_cast<TableCell>(subs[i])) {
      places.push_back(i);
      cells.push_back({table->indexPathForCell(*cell).value_or(IndexPath{}), subs[i]});
    }
  // Stable, so cells that share an index path, such as those given the default one, keep their
  // drawing order.
  std::stable_sort(cells.begin(), cells.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (size_t k = 0; k < places.size(); ++k) subs[places[k]] = cells[k].second;
  return subs;
}

// Takes the first thing that tells the view apart: text, image, non-zero tag, then the rounded
// window frame, as in "View at (10,20 100x44)". An alert without a title goes by its message.
std::string describe(const View& view) {
  std::string kind = ownTypeName(view);
  if (kind.empty()) kind = std::string(view.kind());
  std::string text = shownText(view);
  if (auto a = dynamic_cast<const Alert*>(&view)) text = a->title().empty() ? a->message() : a->title();
  if (auto s = dynamic_cast<const ActionSheet*>(&view)) text = s->title();
  if (auto t = dynamic_cast<const Toast*>(&view)) text = t->text();
  if (auto w = dynamic_cast<const WaitView*>(&view)) text = w->text();
  if (!text.empty()) return kind + " \"" + shortened(text) + "\"";
  std::string image;
  if (auto iv = dynamic_cast<const ImageView*>(&view)) image = iv->currentImage().name;
  if (auto b = dynamic_cast<const Button*>(&view)) image = b->currentImage().name;
  if (!image.empty()) return kind + " image \"" + image + "\"";
  if (view.tag() != 0) return kind + " #" + std::to_string(view.tag());
  Rect r = windowRect(view);
  return kind + " at (" + std::to_string(rounded(r.x())) + "," + std::to_string(rounded(r.y())) + " " +
         std::to_string(rounded(r.width())) + "x" + std::to_string(rounded(r.height())) + ")";
}

std::string describeCover(const View& hit) {
  // A plain view inside one of the kit's composites (a dialog's box, a wait view's
  // panel) is named by the composite.
  auto plain = [](const View& v) { return v.kind() == "View" && ownTypeName(v).empty() && v.tag() == 0; };
  if (plain(hit))
    for (auto a = hit.superview(); a && !a->owningScreen() && !dynamic_cast<const Window*>(a.get()); a = a->superview())
      if (!plain(*a)) return describe(*a);
  return describe(hit);
}

std::vector<std::shared_ptr<View>> visibleViews(const View& root, const std::function<bool(const View&)>& test) {
  std::vector<std::shared_ptr<View>> out;
  std::function<void(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& v) {
    // A see-through view ends the walk for its whole subtree. One that is clipped away, fails the
    // test or is a part of its parent is only left out itself, and its subviews are still visited.
    if (seeThrough(*v)) return;
    if (v.get() == &root || !isPartOfParent(*v))
      if (test(*v) && isVisible(*v)) out.push_back(v);
    for (auto& s : orderedSubviews(*v)) visit(s);
  };
  visit(std::const_pointer_cast<View>(root.shared_from_this()));
  return out;
}

}  // namespace kit
