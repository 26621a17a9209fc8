/*
 * Works a window the way a finger and a keyboard would, and tells in an ActionResult why an action
 * could not be done. Taps on a view pass through onScreen, which lays out and checks visibility,
 * and then touchAt, which hit-tests the point before sending anything, so a covered or disabled
 * view fails with a reason. Typing goes through focus, which taps the field if it is not being
 * edited yet. Rows are dragged into view and their cells tapped, while picker rows and index
 * titles are set directly. Listed actions come back through perform, which hands them to these
 * same methods.
 */
#include "kit/testing/Driver.h"

#include "kit/core/Runtime.h"
#include "kit/core/Text.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/WaitView.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace kit {

namespace {

constexpr const char* kNoWindow = "there is no window";

// Rounds to whole points for messages: 12.5 reads as 13.
std::string num(double v) { return std::to_string(std::lround(v)); }
std::string pointText(Point p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }
Point centre(const Rect& r) { return {r.midX(), r.midY()}; }

// True for views that handle touches themselves. touchAt uses it to tell a label, whose touch may
// go to the row around it, from a button that has to get its own.
bool actsOnTouches(const View& v) {
  if (dynamic_cast<const Control*>(&v) || dynamic_cast<const TextView*>(&v) || dynamic_cast<const TableCell*>(&v))
    return true;
  for (auto& g : v.gestureRecognizers())
    if (g->isEnabled()) return true;
  return false;
}

// The text field or text view a person types into when they mean the view.
struct Editable {
  TextField* field = nullptr;
  TextView* text = nullptr;
  // Null when neither pointer is set, which is how callers learn that a view takes no typing.
  View* view() const { return field ? static_cast<View*>(field) : text; }
};

// Sets at most one of the two pointers. A search bar stands for the field inside it, so later
// messages and focus checks concern that field and not the bar.
Editable editableOf(View& v) {
  if (auto f = dynamic_cast<TextField*>(&v)) return {f, nullptr};
  if (auto t = dynamic_cast<TextView*>(&v)) return {nullptr, t};
  if (auto s = dynamic_cast<SearchBar*>(&v)) return {s->textField().get(), nullptr};
  return {};
}

// Needs an Editable with one pointer set, so callers check view() first.
std::string textOf(const Editable& e) { return e.field ? e.field->text() : e.text->text(); }
// Text as a field of e shows it: a secure field's as one "•" a character, so that no
// message quotes a password.
std::string shownAs(const Editable& e, std::string_view text) {
  if (!e.field || !e.field->isSecureTextEntry()) return std::string(text);
  std::string dots;
  // Counted in decoded characters, not bytes, so a two-byte é gives one dot.
  for (size_t n = TextMetrics::decodeUtf8(text).size(); n > 0; --n) dots += "•";
  return dots;
}

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string titlesOf(const Dialog& d) {
  std::string out;
  for (int i = 0; i < d.buttonCount(); ++i) out += (i ? ", " : "") + inQuotes(d.buttonTitle(i));
  return out;
}

}  // namespace

std::shared_ptr<Window> Driver::window() const {
  // A fixed driver keeps to its window even when another becomes key. Otherwise the key window is
  // looked up on each call, so two calls may give different windows.
  if (fixed_) return window_;
  return UiContext::exists() ? UiContext::current().keyWindow() : nullptr;
}

void Driver::layout() const {
  if (UiContext::exists()) UiContext::current().layoutNow();
}

void Driver::advance(Duration d) const {
  Runtime::current().advance(d);
  // What timers changed gets its frames before the caller looks at the screen.
  layout();
}

void Driver::drain() const {
  Runtime::current().drain();
  layout();
}

// ---- Finding

std::vector<std::shared_ptr<View>> Driver::findAll(const std::function<bool(const View&)>& test,
                                                   const View* within) const {
  // Frames must be current before views are tested for visibility. A null within means the whole
  // window, and with no window either the result is empty.
  layout();
  auto w = window();
  const View* root = within ? within : w.get();
  if (!root) return {};
  return visibleViews(*root, test);
}

std::vector<std::shared_ptr<View>> Driver::findAllText(std::string_view text, TextMatch match,
                                                       const View* within) const {
  return findAll([&](const View& v) { return showsText(v, text, match == TextMatch::Containing); }, within);
}

std::shared_ptr<View> Driver::findText(std::string_view text, TextMatch match, const View* within) const {
  auto all = findAllText(text, match, within);
  // Of several matches the last in the order of visibleViews is taken; findTag chooses the same
  // way.
  return all.empty() ? nullptr : all.back();
}

std::shared_ptr<View> Driver::findTag(int tag, const View* within) const {
  auto all = findAll([tag](const View& v) { return v.tag() == tag; }, within);
  return all.empty() ? nullptr : all.back();
}

// ---- Touching

ActionResult Driver::touchAt(const View& target, Point p, Duration held) {
  // Not checked for null here: callers go through onScreen first.
  auto w = window();
  auto hit = w->hitTest(p);
  if (!hit) {
    if (!target.isUserInteractionEnabled()) return ActionResult::failed(named(target) + " takes no touches");
    return ActionResult::failed("nothing takes a touch at " + pointText(p));
  }
  // Three cases follow: the touch lands within the target; it lands on a view around the target,
  // as for a label in a row; or it lands on something unrelated, which counts as a cover.
  bool onTarget = hit->isDescendantOf(target);
  if (!onTarget && !target.isDescendantOf(*hit))
    return ActionResult::failed(named(target) + " is covered by " + namedCover(*hit));
  // A view around the target gets the touch. That will do for a plain label, but a target that
  // handles touches itself would not see it, so this is a failure rather than a tap on something
  // else.
  if (!onTarget && actsOnTouches(target))
    return ActionResult::failed(named(target) + " takes no touches (the touch goes to " + named(*hit) + ")");
  // The control hit may be another than the target, such as a disabled button around a label, so
  // the callers' own check is not enough.
  if (auto c = dynamic_cast<const Control*>(hit.get()); c && !c->isEnabled())
    return ActionResult::failed(named(*c) + " is disabled");
  // What the touch sets off may drop the target; this reference keeps it alive until the touch is
  // over.
  auto keep = target.shared_from_this();
  w->touchDown(p);
  if (held > Duration::zero()) {
    // The finger stays where it landed while the time passes (a long press's timer fires).
    Runtime& runtime = Runtime::current();
    // A virtual clock is moved by hand. A real one runs the loop for the whole of held, as the
    // predicate never turns true.
    if (runtime.isVirtual()) runtime.advance(held);
    else runtime.runLoop().runUntil([] { return false; }, held);
    layout();
  }
  w->touchUp(p);
  layout();
  return ActionResult::done();
}

ActionResult Driver::hold(const View& view, Duration held) {
  std::shared_ptr<Window> w;
  if (auto shown = onScreen(view, w); !shown) return shown;
  if (auto c = dynamic_cast<const Control*>(&view); c && !c->isEnabled())
    return ActionResult::failed(named(view) + " is disabled");
  // The centre of the part that can be seen, not of the whole view: one from 0 to 100 that is cut
  // off at 60 is touched at 30.
  return touchAt(view, centre(visibleRect(view)), held);
}

ActionResult Driver::tap(const View& view) {
  std::shared_ptr<Window> w;
  if (auto shown = onScreen(view, w); !shown) return shown;
  if (auto c = dynamic_cast<const Control*>(&view); c && !c->isEnabled())
    return ActionResult::failed(named(view) + " is disabled");
  return touchAt(view, centre(visibleRect(view)));
}

// Fills w for the caller and lays out before judging, as visibility depends on frames. w is set
// even when the view then turns out not to be visible, so only the result tells whether to go on.
ActionResult Driver::onScreen(const View& view, std::shared_ptr<Window>& w) const {
  w = window();
  if (!w) return ActionResult::failed(kNoWindow);
  layout();
  if (view.window() != w) return ActionResult::failed(named(view) + " is not on the screen");
  if (auto why = whyInvisible(view); !why.empty()) return ActionResult::failed(named(view) + " " + why);
  return ActionResult::done();
}

// Draws one unbroken zigzag of five legs, eight moves each. In a visible part of 200 by 100 at the
// origin it starts at (20,60) and heads for (50,30) in steps of 3.75 points each way.
ActionResult Driver::drawSignature(const View& view) {
  std::shared_ptr<Window> w;
  if (auto shown = onScreen(view, w); !shown) return shown;
  const Rect r = visibleRect(view);
  // Corners of the zigzag, as shares of the visible part's width and height.
  constexpr Point kCorners[] = {{0.1, 0.6}, {0.25, 0.3}, {0.4, 0.7}, {0.55, 0.35}, {0.7, 0.65}, {0.9, 0.4}};
  constexpr int kMovesPerLeg = 8;
  auto at = [&](Point share) { return Point{r.x() + r.width() * share.x, r.y() + r.height() * share.y}; };
  Point from = at(kCorners[0]);
  // The view itself has to take the touch, not a view inside it. The cancel ends the touch already
  // begun, so that none is left down in the window.
  if (w->touchDown(from).get() != &view)
    return (w->touchCancel(), ActionResult::failed("another view is in front of " + named(view)));
  for (size_t leg = 1; leg < std::size(kCorners); ++leg) {
    Point to = at(kCorners[leg]);
    for (int i = 1; i <= kMovesPerLeg; ++i)
      w->touchMove({from.x + (to.x - from.x) * i / kMovesPerLeg, from.y + (to.y - from.y) * i / kMovesPerLeg});
    from = to;
  }
  w->touchUp(from);
  return ActionResult::done();
}

// Starts 10 points inside the edge the finger leaves from: the right one for a negative dx, the
// left one otherwise. With a dx of -120 it makes twelve moves of 10 points to the left. The end is
// not held within the view, so dx alone decides how far it goes.
ActionResult Driver::swipe(const View& view, double dx) {
  std::shared_ptr<Window> w;
  if (auto shown = onScreen(view, w); !shown) return shown;
  const Rect r = visibleRect(view);
  constexpr int kMoves = 12;
  const Point from{dx < 0 ? r.maxX() - 10 : r.minX() + 10, r.midY()};
  auto hit = w->touchDown(from);
  // Unlike in drawSignature, a view inside this one may take the touch, as a button in a row
  // would.
  if (!hit || !hit->isDescendantOf(view))
    return (w->touchCancel(), ActionResult::failed("another view is in front of " + named(view)));
  for (int i = 1; i <= kMoves; ++i) w->touchMove({from.x + dx * i / kMoves, from.y});
  w->touchUp({from.x + dx, from.y});
  return ActionResult::done();
}

// The point is in the view's own coordinates and is converted to the window's, in which the
// visible part and the hit test are given. A point clipped out of sight is refused even when it
// lies within the view.
ActionResult Driver::tap(const View& view, Point point) {
  std::shared_ptr<Window> w;
  if (auto shown = onScreen(view, w); !shown) return shown;
  Point p = view.convertTo(point, nullptr);
  if (!visibleRect(view).contains(p))
    return ActionResult::failed(pointText(point) + " is outside the visible part of " + named(view));
  if (auto c = dynamic_cast<const Control*>(&view); c && !c->isEnabled())
    return ActionResult::failed(named(view) + " is disabled");
  return touchAt(view, p);
}

// Touches whatever lies at a point of the window. There is no target to compare with, so the
// result names what was touched.
ActionResult Driver::tapAt(Point p) {
  auto w = window();
  if (!w) return ActionResult::failed(kNoWindow);
  layout();
  auto hit = w->hitTest(p);
  if (!hit) return ActionResult::failed("nothing takes a touch at " + pointText(p));
  if (auto c = dynamic_cast<const Control*>(hit.get()); c && !c->isEnabled())
    return ActionResult::failed(named(*c) + " is disabled");
  // Named before the touch, which may change the view's text or take it off the screen.
  std::string what = named(*hit);
  w->touchDown(p);
  w->touchUp(p);
  layout();
  return ActionResult::done("touched " + what);
}

ActionResult Driver::tapText(std::string_view text, TextMatch match) {
  if (!window()) return ActionResult::failed(kNoWindow);
  auto v = findText(text, match);
  if (!v) return ActionResult::failed("nothing on the screen shows " + inQuotes(text));
  // A segmented control is one view with several titles, so its centre may belong to another
  // segment. With three segments of 100 points, a match on the third is touched at 250 and not at
  // 150. If no title matches, the control is tapped as a whole.
  if (auto s = std::dynamic_pointer_cast<SegmentedControl>(v)) {
    int n = s->segmentCount();
    for (int i = 0; i < n; ++i)
      if (std::string t = s->titleAt(i); match == TextMatch::Containing ? t.find(text) != std::string::npos : t == text) {
        Rect seg = s->segmentFrame(i);
        return tap(*s, {seg.midX(), seg.midY()});
      }
  }
  return tap(*v);
}

// ---- Keys

ActionResult Driver::focus(View& v) {
  Editable e = editableOf(v);
  if (!e.view()) return ActionResult::failed(named(v) + " takes no typing");
  // Already being edited: no second tap, so calls to type can follow one another without touching
  // the field between them.
  if (e.view()->isFirstResponder()) return ActionResult::done();
  if (e.text && !e.text->isEditable()) return ActionResult::failed(named(*e.text) + " is not editable");
  if (auto r = tap(*e.view()); !r) return ActionResult::failed("cannot start typing: " + r.reason);
  // A tap that lands does not prove that editing began, so the view is asked again.
  if (!e.view()->isFirstResponder())
    return ActionResult::failed(named(*e.view()) + " did not begin editing (its delegate refused)");
  return ActionResult::done();
}

ActionResult Driver::type(View& v, std::string_view text) {
  // A field takes text, not bytes that are none: nothing of it is typed.
  if (!isValidUtf8(text)) return ActionResult::failed("the text is not valid UTF-8; nothing was typed");
  // Comes after the check of the text, so bad bytes do not even start editing.
  if (auto r = focus(v); !r) return r;
  Editable e = editableOf(v);
  // Typing can set off code that drops the view, and the loop goes on asking it afterwards.
  auto keep = e.view()->shared_from_this();
  // Sent one decoded character at a time, as from a keyboard, so that each can be refused on its
  // own.
  std::u32string keys = TextMetrics::decodeUtf8(text);
  size_t refused = 0, typed = 0;
  for (char32_t key : keys) {
    // The keyboard goes when the field stops editing; the rest is never typed.
    if (!e.view()->isFirstResponder()) {
      layout();
      return ActionResult::failed(named(*e.view()) + " stopped editing after " + std::to_string(typed) + " of " +
                                  std::to_string(keys.size()) + " characters");
    }
    std::string one;
    TextMetrics::appendUtf8(one, key);
    const std::string before = e.field ? e.field->text() : std::string();
    bool took = e.field ? e.field->type(one) : e.text->type(one);
    // A delegate that sets the text itself (a grouped card number) refuses the change
    // it was asked for and makes its own.
    if (!took && e.field && e.field->text() != before) took = true;
    if (!took) ++refused;
    // Counts the keys sent, refused ones too, for the message when editing stops half way.
    ++typed;
  }
  layout();
  // Refusing every key is a failure, refusing some is a success with a note: a field that takes
  // only digits, given 12a4, reports 1 of 4. Without the test for empty keys, typing nothing would
  // count as refused, since 0 equals 0.
  if (!keys.empty() && refused == keys.size())
    return ActionResult::failed(named(*e.view()) + " refused every character of " + inQuotes(shownAs(e, text)));
  if (refused)
    return ActionResult::done("its delegate refused " + std::to_string(refused) + " of " +
                              std::to_string(keys.size()) + " characters");
  return ActionResult::done();
}

ActionResult Driver::paste(View& v, std::string_view text) {
  if (auto r = focus(v); !r) return r;
  Editable e = editableOf(v);
  // Handed over in one piece, so there is one answer for the whole text, where type gets one for
  // each character.
  bool took = e.field ? e.field->paste(text) : e.text->paste(text);
  layout();
  if (!took) return ActionResult::failed(named(*e.view()) + " refused the pasted text");
  return ActionResult::done();
}

ActionResult Driver::deleteBackward(View& v, int count) {
  if (auto r = focus(v); !r) return r;
  Editable e = editableOf(v);
  for (int i = 0; i < count; ++i) {
    // Running out of text or losing the focus ends the loop quietly and still counts as done, so a
    // count larger than the text just empties it. A refused backspace is a failure.
    if (textOf(e).empty() || !e.view()->isFirstResponder()) break;
    bool took = e.field ? e.field->deleteBackward() : e.text->deleteBackward();
    if (!took) {
      layout();
      return ActionResult::failed(named(*e.view()) + " refused a backspace");
    }
  }
  layout();
  return ActionResult::done();
}

ActionResult Driver::clear(View& v) {
  Editable e = editableOf(v);
  if (!e.view()) return ActionResult::failed(named(v) + " takes no typing");
  // A clear button that is shown is pressed without focusing the field first. Anything else is
  // emptied by the backspaces below.
  if (e.field && e.field->isClearButtonShown() && isVisible(*e.field)) {
    bool took = e.field->pressClear();
    layout();
    return took ? ActionResult::done() : ActionResult::failed(named(*e.field) + " refused to be cleared");
  }
  if (auto r = focus(v); !r) return r;
  // Backspaces, each through the delegate, bounded by the text's length.
  for (size_t n = TextMetrics::decodeUtf8(textOf(e)).size() + 1; n > 0 && !textOf(e).empty(); --n) {
    if (!e.view()->isFirstResponder()) break;
    const std::string before = textOf(e);
    bool took = e.field ? e.field->deleteBackward() : e.text->deleteBackward();
    // A delegate may refuse the change but alter the text itself, which is progress; only a
    // refusal that leaves the text as it was ends the loop. For abc at most four backspaces are
    // sent, one to spare, so a delegate that keeps putting text back cannot hold the loop for
    // ever.
    if (!took && textOf(e) == before) break;
  }
  layout();
  // What is left decides the result, not the answers on the way.
  if (!textOf(e).empty())
    return ActionResult::failed(named(*e.view()) + " kept " + inQuotes(shownAs(e, textOf(e))) + " (its delegate refused a backspace)");
  return ActionResult::done();
}

ActionResult Driver::pressReturn(View& v) {
  Editable e = editableOf(v);
  if (!e.view()) return ActionResult::failed(named(v) + " takes no typing");
  // Unlike type, this does not focus the view: a return key is there only while the keyboard is
  // up.
  if (!e.view()->isFirstResponder())
    return ActionResult::failed(named(*e.view()) + " is not being edited; there is no keyboard");
  // For a text view, return is a typed line break.
  bool took = e.field ? e.field->pressReturn() : e.text->type("\n");
  layout();
  return took ? ActionResult::done() : ActionResult::failed(named(*e.view()) + " refused the return key");
}

// ---- Lists, scrolling and pickers

ActionResult Driver::drag(ScrollView& sv, Point by) {
  // The distance is the change wanted in the content offset, so the finger goes the other way: a
  // positive y moves it up and shows what lies further down. With a visible height of 100, a y of
  // 200 takes strokes of 76, 76 and 48.
  auto w = window();
  if (!w) return ActionResult::failed(kNoWindow);
  layout();
  if (auto why = whyInvisible(sv); !why.empty()) return ActionResult::failed(named(sv) + " " + why);
  if (!sv.isScrollEnabled()) return ActionResult::failed(named(sv) + " does not scroll");
  auto keep = sv.shared_from_this();
  Point remaining = by;
  // Strokes a finger can make inside the visible part, at most a few hundred of them.
  for (int stroke = 0; (remaining.x != 0 || remaining.y != 0) && stroke < 500; ++stroke) {
    Rect vis = visibleRect(sv);
    if (vis.width() < 48 || vis.height() < 48)
      return ActionResult::failed(named(sv) + " shows too little of itself to drag");
    // Both ends of a stroke keep 12 points from the edges, hence 24 less than the visible size.
    double maxX = vis.width() - 24, maxY = vis.height() - 24;
    Point s{std::clamp(remaining.x, -maxX, maxX), std::clamp(remaining.y, -maxY, maxY)};
    // Starts near the edge the finger moves away from; an axis without movement uses the middle.
    Point start{s.x > 0 ? vis.maxX() - 12 : s.x < 0 ? vis.minX() + 12 : vis.midX(),
                s.y > 0 ? vis.maxY() - 12 : s.y < 0 ? vis.minY() + 12 : vis.midY()};
    // A finger starts past what covers the edge (a bar over a list), further on the
    // stroke's way but not beyond the middle, and the stroke ends inside the visible part.
    Point way{s.x > 0 ? -1.0 : s.x < 0 ? 1.0 : 0.0, s.y > 0 ? -1.0 : s.y < 0 ? 1.0 : 0.0};
    auto reaches = [&](Point p) {
      auto h = w->hitTest(p);
      return h && h->isDescendantOf(sv);
    };
    while (!reaches(start)) {
      Point next{start.x + way.x * 12, start.y + way.y * 12};
      if ((next.x - vis.midX()) * way.x > 0 || (next.y - vis.midY()) * way.y > 0 || (way.x == 0 && way.y == 0)) break;
      start = next;
    }
    // A start moved inwards leaves less room, so the stroke is cut to end 12 points from the edge.
    // With a visible part from 0 to 100 and a start moved from 88 to 76, a stroke of 76 becomes
    // 64, and the rest is left for the next one.
    if (s.y < 0) s.y = std::max(s.y, start.y + 12 - vis.maxY());
    if (s.y > 0) s.y = std::min(s.y, start.y - vis.minY() - 12);
    if (s.x < 0) s.x = std::max(s.x, start.x + 12 - vis.maxX());
    if (s.x > 0) s.x = std::min(s.x, start.x - vis.minX() - 12);
    Point end{start.x - s.x, start.y - s.y};
    auto hit = w->hitTest(start);
    if (!hit) return ActionResult::failed(named(sv) + " takes no touches");
    if (!hit->isDescendantOf(sv)) return ActionResult::failed(named(sv) + " is covered by " + namedCover(*hit));
    Point before = sv.contentOffset();
    w->touchDown(start);
    double length = std::hypot(s.x, s.y);
    if (length < 12) {
      // Too short to start a drag on its own: past the slop first, then back.
      Point unit{s.x / length, s.y / length};
      // For a stroke of 5 the finger goes out 17 points and comes back to 5, so the net movement
      // is still 5.
      w->touchMove({start.x - unit.x * (length + 12), start.y - unit.y * (length + 12)});
    } else {
      // Parts of at most 40 points, and at least two of them: a stroke of 76 goes by way of 38,
      // one of 160 in four parts.
      int steps = std::max(2, static_cast<int>(std::ceil(length / 40)));
      for (int i = 1; i < steps; ++i) w->touchMove({start.x - s.x * i / steps, start.y - s.y * i / steps});
    }
    w->touchMove(end);
    // Measured while the finger is still down, so that what happens on release does not count.
    // Without the test below, up to 500 strokes could be spent on a view that does not move.
    Point moved{sv.contentOffset().x - before.x, sv.contentOffset().y - before.y};
    w->touchUp(end);
    if (std::abs(moved.x) < 0.5 && std::abs(moved.y) < 0.5) {
      layout();
      return ActionResult::failed(named(sv) + " did not move under the finger");
    }
    remaining = {remaining.x - s.x, remaining.y - s.y};
  }
  layout();
  return ActionResult::done();
}

ActionResult Driver::scroll(ScrollView& sv, Point by) { return drag(sv, by); }

ActionResult Driver::scrollToEnd(ScrollView& sv) {
  layout();
  Point o = sv.contentOffset(), max = sv.maximumOffset(), min = sv.minimumOffset();
  bool vertical = max.y > min.y, horizontal = max.x > min.x;
  // Vertical scrolling wins when a view scrolls both ways, and the other axis stays where it is. A
  // view that scrolls neither way gives no distance and counts as being at the end already.
  Point by = vertical ? Point{0, max.y - o.y} : horizontal ? Point{max.x - o.x, 0} : Point{};
  if (by.x == 0 && by.y == 0) return ActionResult::done("already at the end");
  return drag(sv, by);
}

ActionResult Driver::scrollToTop(ScrollView& sv) {
  layout();
  // The top is the view's own minimum offset, which is not assumed to be zero.
  Point o = sv.contentOffset(), max = sv.maximumOffset(), min = sv.minimumOffset();
  bool vertical = max.y > min.y, horizontal = max.x > min.x;
  Point by = vertical ? Point{0, min.y - o.y} : horizontal ? Point{min.x - o.x, 0} : Point{};
  if (by.x == 0 && by.y == 0) return ActionResult::done("already at the top");
  return drag(sv, by);
}

std::vector<std::shared_ptr<TableCell>> Driver::visibleCells(TableView& table) const {
  layout();
  auto cells = table.visibleCells();
  // Sorted by index path, so callers need not depend on the order in which the table gives its
  // cells. A cell without a path sorts as a default IndexPath, which keeps the comparison defined.
  std::sort(cells.begin(), cells.end(), [&](auto& a, auto& b) {
    return table.indexPathForCell(*a).value_or(IndexPath{}) < table.indexPathForCell(*b).value_or(IndexPath{});
  });
  return cells;
}

ActionResult Driver::selectRow(TableView& table, IndexPath path) {
  if (!window()) return ActionResult::failed(kNoWindow);
  layout();
  if (auto why = whyInvisible(table); !why.empty()) return ActionResult::failed(named(table) + " " + why);
  // The path is checked before anything moves, so a wrong one leaves the table where it is and the
  // message gives the real counts.
  int sections = table.numberOfSections();
  if (path.section < 0 || path.section >= sections)
    return ActionResult::failed(named(table) + " has no section " + std::to_string(path.section) + " (it has " +
                                std::to_string(sections) + ")");
  int rows = table.numberOfRows(path.section);
  if (path.row < 0 || path.row >= rows)
    return ActionResult::failed("section " + std::to_string(path.section) + " of " + named(table) + " has no row " +
                                std::to_string(path.row) + " (it has " + std::to_string(rows) + ")");

  // The part of the content a person sees: inside the insets and the visible part.
  Rect row = table.rectForRow(path);
  Rect area = table.bounds().inset(table.contentInset()).intersection(table.convertFrom(visibleRect(table), nullptr));
  // The smallest movement that shows the whole row. With an area from 100 to 500, a row from 480
  // to 524 needs 24 and one from 80 to 124 needs -20. A row taller than the area is lined up at
  // its top.
  double dy = 0;
  if (row.minY() < area.minY() || row.height() > area.height())
    dy = row.minY() - area.minY();
  else if (row.maxY() > area.maxY())
    dy = row.maxY() - area.maxY();
  // Held within the offsets the table allows, so a row near either end does not ask for a drag
  // past it.
  double y = std::clamp(table.contentOffset().y + dy, table.minimumOffset().y, table.maximumOffset().y);
  dy = y - table.contentOffset().y;
  // Less than half a point is left alone, as drag would report so small a movement as none.
  if (std::abs(dy) >= 0.5) {
    if (auto r = drag(table, {0, dy}); !r)
      return ActionResult::failed("row " + std::to_string(path.section) + "." + std::to_string(path.row) +
                                  " is out of view and cannot be scrolled to: " + r.reason);
  }
  // Looked up only after the drag, as a row out of view may have no cell.
  auto cell = table.cellForRow(path);
  if (!cell)
    return ActionResult::failed("row " + std::to_string(path.section) + "." + std::to_string(path.row) + " of " +
                                named(table) + " has no cell in view");
  return tap(*cell);
}

ActionResult Driver::pick(PickerView& picker, int row, int component) {
  if (!window()) return ActionResult::failed(kNoWindow);
  layout();
  if (auto why = whyInvisible(picker); !why.empty()) return ActionResult::failed(named(picker) + " " + why);
  int components = picker.numberOfComponents();
  if (component < 0 || component >= components)
    return ActionResult::failed(named(picker) + " has no column " + std::to_string(component) + " (it has " +
                                std::to_string(components) + ")");
  int rows = picker.numberOfRows(component);
  // Set directly, without touches. The picker's own answer tells whether the row exists; the count
  // is there for the message.
  if (!picker.pick(row, component))
    return ActionResult::failed("column " + std::to_string(component) + " of " + named(picker) + " has no row " +
                                std::to_string(row) + " (it has " + std::to_string(rows) + ")");
  layout();
  return ActionResult::done();
}

// Turns a title into a row number for the other overload; the match is exact and the first such
// row wins. When none matches, the message quotes up to eight titles, so a column of ten rows
// shows eight and an ellipsis.
ActionResult Driver::pick(PickerView& picker, std::string_view title, int component) {
  layout();
  int rows = picker.numberOfRows(component);
  std::string some;
  for (int r = 0; r < rows; ++r) {
    std::string t = picker.titleForRow(r, component);
    if (t == title) return pick(picker, r, component);
    if (r < 8) some += (r ? ", " : "") + inQuotes(t);
  }
  return ActionResult::failed(named(picker) + " has no row " + inQuotes(title) +
                              (rows ? " (its rows: " + some + (rows > 8 ? ", ..." : "") + ")" : " (it has no rows)"));
}

// ---- Dialogs

ActionResult Driver::pressDialogButton(const std::shared_ptr<Dialog>& dialog, const char* what, int index) {
  if (!dialog) return ActionResult::failed(std::string("no ") + what + " is showing");
  const auto& button = dialog->button(index);
  if (!button)
    return ActionResult::failed(std::string("the ") + what + " has no button " + std::to_string(index) + " (it has " +
                                std::to_string(dialog->buttonCount()) + ": " + titlesOf(*dialog) + ")");
  // Goes through tap, so a dialog's button that is covered or disabled fails with the same reasons
  // as other views.
  return tap(*button);
}

ActionResult Driver::pressDialogButton(const std::shared_ptr<Dialog>& dialog, const char* what,
                                       std::string_view title) {
  if (!dialog) return ActionResult::failed(std::string("no ") + what + " is showing");
  // Turns the title into an index for the other overload; of two equal titles the first is
  // pressed.
  for (int i = 0; i < dialog->buttonCount(); ++i)
    if (dialog->buttonTitle(i) == title) return pressDialogButton(dialog, what, i);
  return ActionResult::failed(std::string("the ") + what + " has no button " + inQuotes(title) + " (it has " +
                              titlesOf(*dialog) + ")");
}

ActionResult Driver::pressAlertButton(std::string_view title) { return pressDialogButton(alert(), "alert", title); }
ActionResult Driver::pressAlertButton(int index) { return pressDialogButton(alert(), "alert", index); }
ActionResult Driver::pressSheetButton(std::string_view title) {
  return pressDialogButton(actionSheet(), "action sheet", title);
}
ActionResult Driver::pressSheetButton(int index) { return pressDialogButton(actionSheet(), "action sheet", index); }

// ---- Reading

std::shared_ptr<Alert> Driver::alert() const { return find<Alert>(); }
std::shared_ptr<ActionSheet> Driver::actionSheet() const { return find<ActionSheet>(); }
std::shared_ptr<Toast> Driver::toast() const { return find<Toast>(); }

std::string Driver::toastText() const {
  auto t = toast();
  // Empty when no toast is showing, so toast() is the one to ask whether there is one.
  return t ? t->text() : std::string{};
}

std::shared_ptr<WaitView> Driver::waitView() const { return find<WaitView>(); }

std::shared_ptr<Screen> Driver::topScreen() const {
  auto w = window();
  return w ? w->topScreen() : nullptr;
}

std::shared_ptr<View> Driver::firstResponder() const {
  auto w = window();
  return w ? w->firstResponder() : nullptr;
}

// ---- Dumps

std::string Driver::dumpText() const {
  layout();
  auto w = window();
  return w ? kit::dumpText(*w) : std::string(kNoWindow) + "\n";
}

std::string Driver::dumpWords() const {
  layout();
  auto w = window();
  return w ? kit::dumpWords(*w) : std::string(kNoWindow) + "\n";
}

std::vector<Actionable> Driver::actionables() const {
  layout();
  auto w = window();
  return w ? listActionables(*w) : std::vector<Actionable>{};
}

ActionResult Driver::perform(const Actionable& entry, std::string_view text) {
  // The entry does not keep its view alive, so one listed before the screen changed can fail here.
  // Once locked, the view stays alive for the whole action.
  auto v = entry.view.lock();
  if (!v) return ActionResult::failed("that control is gone (the screen has changed)");
  switch (entry.action) {
    case Actionable::Action::Tap:
    case Actionable::Action::Press:
      // Chosen through the table and not by touch. The number of titles is checked again because
      // the table may have changed since it was listed.
      if (entry.kind == Actionable::Kind::IndexTitle) {
        auto table = std::dynamic_pointer_cast<TableView>(v);
        if (!table || entry.index >= static_cast<int>(table->sectionIndexTitles().size()))
          return ActionResult::failed("that index title is gone (the screen has changed)");
        table->selectSectionIndex(entry.index);
        layout();
        return ActionResult::done();
      }
      // A cover a touch reaches only around what lies on it is touched there.
      if (entry.kind == Actionable::Kind::Tile && !entry.frame.isEmpty() && entry.frame != visibleRect(*v) &&
          visibleRect(*v).contains(centre(entry.frame)))
        return tap(*v, v->convertFrom(centre(entry.frame), nullptr));
      // A field's clear button, listed apart from the field.
      if (entry.kind == Actionable::Kind::Button && std::dynamic_pointer_cast<TextField>(v)) return clear(*v);
      // Aims at the listed segment, since a plain tap would go to the centre of the whole control.
      if (entry.kind == Actionable::Kind::Segment)
        if (auto s = std::dynamic_pointer_cast<SegmentedControl>(v); s && s->segmentCount() > 0) {
          Rect seg = s->segmentFrame(entry.index);
          return tap(*s, {seg.midX(), seg.midY()});
        }
      return tap(*v);
    case Actionable::Action::Type: return text.empty() ? focus(*v) : type(*v, text);
    case Actionable::Action::Draw: return drawSignature(*v);
    // What takes only a long press is pressed and held, as a person would for it.
    case Actionable::Action::Hold: return hold(*v, seconds(1));
    // Takes the table from the cell but the row from the entry; selectRow then checks that row
    // against the table as it is now.
    case Actionable::Action::Select: {
      auto cell = std::dynamic_pointer_cast<TableCell>(v);
      auto table = cell ? cell->tableView() : nullptr;
      if (!table) return ActionResult::failed("that row is no longer in a table");
      return selectRow(*table, entry.row);
    }
    case Actionable::Action::Pick: {
      auto picker = std::dynamic_pointer_cast<PickerView>(v);
      if (!picker) return ActionResult::failed(named(*v) + " is no picker");
      // "row", "title", or "column:row" / "column:title".
      int component = 0;
      std::string_view what = text;
      if (auto colon = text.find(':'); colon != std::string_view::npos) {
        auto [p, ec] = std::from_chars(text.data(), text.data() + colon, component);
        // The part before the colon counts only if all of it is a number: 2:5 is column 2, row 5.
        // For 3rd:x the 3 has already been stored, so the column is set back to 0 and the whole
        // text is looked up as a title.
        if (ec == std::errc{} && p == text.data() + colon) what = text.substr(colon + 1);
        else component = 0;
      }
      int row = 0;
      auto [p, ec] = std::from_chars(what.data(), what.data() + what.size(), row);
      // Text that is a number to its last byte is a row index; anything else, such as 3rd, is
      // looked up as a title.
      if (ec == std::errc{} && p == what.data() + what.size()) return pick(*picker, row, component);
      return pick(*picker, what, component);
    }
  }
  return ActionResult::failed("unknown action");
}

Image Driver::screenshot() const {
  layout();
  auto w = window();
  if (!w) return {};
  // Rounded to a whole number, as the window is rendered at an integer scale; 2 is used when there
  // is no UiContext to ask.
  int scale = UiContext::exists() ? static_cast<int>(std::lround(UiContext::current().profile().scale)) : 2;
  return renderWindow(*w, scale);
}

std::vector<std::string> Driver::undrawnPictures() const {
  layout();
  auto w = window();
  return w ? kit::undrawnPictures(*w) : std::vector<std::string>{};
}

bool Driver::saveScreenshot(const std::string& path) const {
  // Without a window the image is empty; then no file is written and the result is false.
  Image image = screenshot();
  return !image.isEmpty() && writePng(image, path);
}

}  // namespace kit
