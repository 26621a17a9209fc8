/*
 * Implements the view tree and what hangs on it. Geometry is stored as center, bounds and
 * transform, and the frame is worked out from them; a change of size goes through resized, which
 * marks layout and lets autoresizing subviews follow. New subviews enter through attach, which
 * tells the moved subtree before and after a change of window, and that is also when the first
 * responder is given up or taken. Marks reach UiContext, whose pass calls layoutIfNeeded from the
 * windows down. Loops that run hooks or layout walk a copy of the subview list, since such code
 * may change the tree.
 */
#include "kit/ui/View.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Screen.h"
#include "kit/ui/UiContext.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
// Depth of animation changes being applied: animations started inside apply at once.
thread_local int tApplyingChanges = 0;

// Raises the depth for one scope and lowers it on every way out, exceptions included.
struct ApplyingChanges {
  ApplyingChanges() { ++tApplyingChanges; }
  ~ApplyingChanges() { --tApplyingChanges; }
};

}  // namespace

View::View(Rect frame) { setFrame(frame); }

// Subviews and recognisers may outlive this view when others hold them, so their raw pointers back
// to it are cleared here.
View::~View() {
  for (auto& v : subviews_) v->superview_ = nullptr;
  for (auto& g : gestures_) g->view_ = nullptr;
}

// With a transform, the four corners around the center are transformed and boxed. A view of 100 by
// 50 centered at (100, 100) under a quarter turn reads as (75, 50, 50, 100).
Rect View::frame() const {
  double w = bounds_.width(), h = bounds_.height();
  if (transform_.isIdentity()) return {center_.x - w / 2, center_.y - h / 2, w, h};
  const Point corners[] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (Point c : corners) {
    Point q = transform_.apply(c);
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {center_.x + x0, center_.y + y0, x1 - x0, y1 - y0};
}

void View::setFrame(const Rect& frame) {
  // A move alone changes only the center; it marks no layout and leaves the subviews as they are.
  center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
  Size size = untransformedSize(frame.size);
  if (bounds_.size != size) {
    Size old = bounds_.size;
    bounds_.size = size;
    resized(old);
  }
}

Size View::untransformedSize(Size framed) const {
  if (transform_.isIdentity()) return framed;
  // frame() spans the transformed bounds: W = |a| w + |c| h, H = |b| w + |d| h. The bounds
  // that span the asked frame solve that pair; a transform for which it has no single
  // answer (a quarter-turn's diagonal) keeps the bounds as they are.
  double a = std::abs(transform_.a), b = std::abs(transform_.b), c = std::abs(transform_.c),
         d = std::abs(transform_.d);
  // Cramer's rule on the pair above. For a scale of 0.8, a and d are 0.8 and b and c are 0, so det
  // is 0.64 and a framed width of 80 gives 0.8 * 80 / 0.64 = 100.
  double det = a * d - b * c;
  if (std::abs(det) < 1e-12) return bounds_.size;
  // A frame that no bounds could span solves to a negative length, which is held at zero.
  double w = std::max(0.0, (d * framed.width - c * framed.height) / det);
  double h = std::max(0.0, (a * framed.height - b * framed.width) / det);
  // The frame read back from the present bounds: rounding alone is no change of size.
  auto same = [](double x, double y) { return std::abs(x - y) < 1e-9; };
  if (same(w, bounds_.size.width) && same(h, bounds_.size.height)) return bounds_.size;
  return {w, h};
}

void View::setBounds(const Rect& bounds) {
  Size old = bounds_.size;
  bounds_ = bounds;
  // A new origin alone, as in scrolling, neither marks layout nor resizes subviews.
  if (old != bounds.size) resized(old);
}

// Expects bounds_ to hold the new size already; the old one is needed to work out the margins the
// subviews had.
void View::resized(Size old) {
  setNeedsLayout();
  auto subs = subviews_;
  for (auto& v : subs)
    if (v->autoresizing_ != AutoresizeNone) v->followSuperview(old, bounds_.size);
}

void View::followSuperview(Size oldSize, Size newSize) {
  // Along one axis: the margin before, the length and the margin after share the
  // change among those that give, in proportion to their sizes.
  auto share = [](double before, double length, double after, unsigned m, unsigned fBefore, unsigned fLength,
                  unsigned fAfter, double delta) {
    bool a = m & fBefore, b = m & fLength, c = m & fAfter;
    int n = a + b + c;
    if (n == 0 || delta == 0) return std::pair{before, length};
    // Example: a superview grows from 200 to 300, and a subview at 20 with length 100 and 80 after
    // it has its length and after-margin flexible. The total is 180, so the length gains 100 * 100
    // / 180, about 55.6, and the position stays 20.
    double total = (a ? before : 0) + (b ? length : 0) + (c ? after : 0);
    // Flexible parts that add up to nothing offer no proportion, so each takes an equal part of
    // delta.
    auto part = [&](bool flex, double size) { return !flex ? 0.0 : total > 0 ? delta * size / total : delta / n; };
    return std::pair{before + part(a, before), std::max(0.0, length + part(b, length))};
  };
  Rect f = frame();
  auto [x, w] = share(f.x(), f.width(), oldSize.width - f.maxX(), autoresizing_, FlexibleLeftMargin, FlexibleWidth,
                      FlexibleRightMargin, newSize.width - oldSize.width);
  auto [y, h] = share(f.y(), f.height(), oldSize.height - f.maxY(), autoresizing_, FlexibleTopMargin, FlexibleHeight,
                      FlexibleBottomMargin, newSize.height - oldSize.height);
  // Going through setFrame carries the change of size on to this view's own subviews.
  setFrame({x, y, w, h});
}

void View::setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

// ---- The tree

void View::addSubview(std::shared_ptr<View> view) { attach(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) { attach(std::move(view), index); }

void View::insertSubviewAbove(std::shared_ptr<View> view, const View& sibling) {
  for (size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == &sibling) {
      // The index must fit the list as it is once attach has taken the moving view out. Moving A
      // above B in [A, B, C]: i is 1, at is 2 and drops to 1; without A the list is [B, C], and
      // inserting at 1 gives [B, A, C].
      size_t at = i + 1;
      // Moving a view that sits below the sibling shifts the sibling down by one.
      if (view && view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        if (it - subviews_.begin() < static_cast<long>(i)) --at;
      }
      attach(std::move(view), at);
      return;
    }
  addSubview(std::move(view));
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling) {
  for (size_t i = 0; i < subviews_.size(); ++i)
    if (subviews_[i].get() == &sibling) {
      // Moving A below C in [A, B, C]: at is 2 and drops to 1, and inserting into [B, C] there
      // gives [B, A, C].
      size_t at = i;
      if (view && view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        if (it - subviews_.begin() < static_cast<long>(i)) --at;
      }
      attach(std::move(view), at);
      return;
    }
  addSubview(std::move(view));
}

// Only reorders: no hooks run and no layout is marked. A view that is not a direct subview is
// ignored.
void View::bringSubviewToFront(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
}

void View::sendSubviewToBack(const View& view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == &view; });
  if (it == subviews_.end()) return;
  auto v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
}

// Ignores null, the view itself and any of its ancestors, which would close a loop in the tree. An
// index past the end is cut to the end, after any removal has shortened the list.
void View::attach(std::shared_ptr<View> view, size_t index) {
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  if (view->superview_ == this) {
    // Only the order changes.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    subviews_.erase(it);
    subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
    return;
  }
  auto oldWindow = view->window();
  auto newWindow = window();
  // A move between superviews within one window runs no window hooks, so a first responder in the
  // subtree keeps its place.
  bool moves = oldWindow != newWindow;
  // Must come while the view still hangs in its old tree, because resign finds the window by
  // walking up the superviews.
  if (moves) view->notifyWindowChange(oldWindow.get(), newWindow.get(), true);
  view->detachFromSuperview();
  subviews_.insert(subviews_.begin() + static_cast<long>(std::min(index, subviews_.size())), view);
  view->superview_ = this;
  view->setNeedsLayout();
  setNeedsLayout();
  didAddSubview(*view);
  // Comes once the links are in place, so didMoveToWindow and a waiting first responder can find
  // the new window.
  if (moves) view->notifyWindowChange(oldWindow.get(), newWindow.get(), false);
}

void View::detachFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  parent->willRemoveSubview(*this);
  auto& subs = parent->subviews_;
  // Searched for after the hook above, which may itself have changed the list.
  auto it = std::find_if(subs.begin(), subs.end(), [&](auto& v) { return v.get() == this; });
  superview_ = nullptr;
  // Erased last: the parent's entry may be what keeps this view alive.
  if (it != subs.end()) {
    auto keep = *it;
    subs.erase(it);
  }
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The superview may hold the only other reference, and the notice after detaching still needs
  // the view.
  auto keep = weak_from_this().lock();
  auto oldWindow = window();
  if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, true);
  detachFromSuperview();
  if (oldWindow) notifyWindowChange(oldWindow.get(), nullptr, false);
}

// Runs twice per move, each time telling a view before its subviews. In the first pass the first
// responder resigns without being asked; the second reports the arrival.
void View::notifyWindowChange(Window* oldWindow, Window* newWindow, bool before) {
  if (before) {
    if (oldWindow && oldWindow->firstResponder_.lock().get() == this) resign(true);
    willMoveToWindow(newWindow);
  } else {
    didMoveToWindow();
  }
  auto subs = subviews_;
  for (auto& v : subs) v->notifyWindowChange(oldWindow, newWindow, before);
  if (!before && newWindow && wantsFirstResponder_) becomeFirstResponder();
}

bool View::isDescendantOf(const View& ancestor) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == &ancestor) return true;
  return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Tags start at 0, so a search for 0 stops at the first view whose tag is still 0, often this
  // one.
  if (tag_ == tag) return weak_from_this().lock();
  for (auto& v : subviews_)
    if (auto found = v->viewWithTag(tag)) return found;
  return nullptr;
}

std::shared_ptr<Window> View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  auto w = dynamic_cast<const Window*>(v);
  // Null when the root is not a window. It is also null while the window is being constructed or
  // destroyed, since weak_from_this() yields nothing then.
  return w ? std::static_pointer_cast<Window>(std::const_pointer_cast<View>(w->weak_from_this().lock())) : nullptr;
}

// ---- Layout

void View::setNeedsLayout() {
  needsLayout_ = true;
  if (UiContext::exists()) UiContext::current().scheduleLayout();
}

void View::layoutIfNeeded() {
  // Layout code may drop the last other reference to this view.
  auto keep = weak_from_this().lock();
  if (needsLayout_) {
    // Cleared before the hooks, so a view that marks itself again while being laid out stays
    // marked for a later round.
    needsLayout_ = false;
    auto screen = screen_.lock();
    if (screen) screen->viewWillLayoutSubviews();
    layoutSubviews();
    if (screen) screen->viewDidLayoutSubviews();
  }
  // Copied after layoutSubviews, so subviews it has just added are laid out too. One that a
  // sibling's layout removes meanwhile is skipped.
  auto subs = subviews_;
  for (auto& v : subs)
    if (v->superview_ == this) v->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
  Rect f = frame();
  setFrame({f.origin, sizeThatFits(bounds_.size)});
}

// ---- Coordinates

Point View::toSuperview(Point p) const {
  // Measured from the middle of the bounds, origin included, which is what shifts scrolled
  // content. With bounds origin (0, 30), size 100 by 100 and center (50, 50), the point (10, 40)
  // becomes (-40, -40) and lands at (10, 10).
  Point c{p.x - (bounds_.origin.x + bounds_.size.width / 2), p.y - (bounds_.origin.y + bounds_.size.height / 2)};
  Point q = transform_.apply(c);
  return {center_.x + q.x, center_.y + q.y};
}

Point View::fromSuperview(Point p) const {
  Point q = transform_.inverted().apply({p.x - center_.x, p.y - center_.y});
  return {q.x + bounds_.origin.x + bounds_.size.width / 2, q.y + bounds_.origin.y + bounds_.size.height / 2};
}

// The two conversions meet at the root, so both views must hang under the same one. The root's own
// center and transform take no part.
Point View::convertTo(Point p, const View* to) const {
  // Up to the root's coordinates, then down into the other view's.
  for (const View* v = this; v->superview_; v = v->superview_) p = v->toSuperview(p);
  return to ? to->convertFrom(p, nullptr) : p;
}

Point View::convertFrom(Point p, const View* from) const {
  if (from) p = from->convertTo(p, nullptr);
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  // The chain was gathered from this view upwards, so it is walked backwards to go from the root
  // down.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->fromSuperview(p);
  return p;
}

Rect View::convertTo(const Rect& r, const View* to) const {
  // All four corners are needed: under a rotation, two opposite ones need not span the result.
  Point a = convertTo(r.origin, to), b = convertTo({r.maxX(), r.maxY()}, to);
  Point c = convertTo({r.maxX(), r.minY()}, to), d = convertTo({r.minX(), r.maxY()}, to);
  double x0 = std::min({a.x, b.x, c.x, d.x}), y0 = std::min({a.y, b.y, c.y, d.y});
  return {x0, y0, std::max({a.x, b.x, c.x, d.x}) - x0, std::max({a.y, b.y, c.y, d.y}) - y0};
}

Rect View::convertFrom(const Rect& r, const View* from) const {
  Point a = convertFrom(r.origin, from), b = convertFrom({r.maxX(), r.maxY()}, from);
  Point c = convertFrom({r.maxX(), r.minY()}, from), d = convertFrom({r.minX(), r.maxY()}, from);
  double x0 = std::min({a.x, b.x, c.x, d.x}), y0 = std::min({a.y, b.y, c.y, d.y});
  return {x0, y0, std::max({a.x, b.x, c.x, d.x}) - x0, std::max({a.y, b.y, c.y, d.y}) - y0};
}

// ---- Touches

std::shared_ptr<View> View::hitTest(Point p) {
  if (!takesTouches() || !pointInside(p)) return nullptr;
  auto subs = subviews_;
  // The last subview is in front, so it is asked first.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it)
    if (auto hit = (*it)->hitTest((*it)->fromSuperview(p))) return hit;
  return weak_from_this().lock();
}

// A screen takes the touch in place of the superview, and at a root without a screen the touch is
// dropped. It is handed on unchanged because its points are in window coordinates. The three
// methods below work the same way.
void View::touchBegan(const Touch& t) {
  if (auto s = screen_.lock()) return s->touchBegan(t);
  if (auto p = superview()) p->touchBegan(t);
}

void View::touchMoved(const Touch& t) {
  if (auto s = screen_.lock()) return s->touchMoved(t);
  if (auto p = superview()) p->touchMoved(t);
}

void View::touchEnded(const Touch& t) {
  if (auto s = screen_.lock()) return s->touchEnded(t);
  if (auto p = superview()) p->touchEnded(t);
}

void View::touchCancelled(const Touch& t) {
  if (auto s = screen_.lock()) return s->touchCancelled(t);
  if (auto p = superview()) p->touchCancelled(t);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g) {
  if (!g) return;
  // A recogniser belongs to one view at a time, so the old one lets go first. Adding it again to
  // the same view moves it to the end of the list.
  if (auto old = g->view_) old->removeGestureRecognizer(*g);
  g->view_ = this;
  gestures_.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer& g) {
  auto it = std::find_if(gestures_.begin(), gestures_.end(), [&](auto& x) { return x.get() == &g; });
  if (it == gestures_.end()) return;
  (*it)->view_ = nullptr;
  gestures_.erase(it);
}

// ---- First responder

bool View::isFirstResponder() const {
  auto w = window();
  return w && w->firstResponder_.lock().get() == this;
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto w = window();
  if (!w) {
    wantsFirstResponder_ = true;
    return false;
  }
  wantsFirstResponder_ = false;
  if (isFirstResponder()) return true;
  // Asked before the current first responder has to resign, so a refusal here leaves that one in
  // place.
  if (!shouldBecomeFirstResponder()) return false;
  if (auto current = w->firstResponder_.lock())
    if (!current->resignFirstResponder()) return false;
  // Set before the hook, which thus already sees isFirstResponder() answer true.
  w->firstResponder_ = weak_from_this();
  didBecomeFirstResponder();
  return true;
}

// True means the view is not first responder afterwards, including when it was not one to begin
// with.
bool View::resign(bool force) {
  auto w = window();
  if (!w || w->firstResponder_.lock().get() != this) return true;
  if (!force && !shouldResignFirstResponder()) return false;
  // Cleared before the hook, so a further resign called from there returns at once.
  w->firstResponder_.reset();
  didResignFirstResponder();
  return true;
}

// False only when a first responder in this subtree refuses; one elsewhere in the window is left
// alone and the answer is true.
bool View::endEditing(bool force) {
  auto w = window();
  if (!w) return true;
  auto current = w->firstResponder_.lock();
  if (!current || !current->isDescendantOf(*this)) return true;
  return current->resign(force);
}

// ---- Animations

void View::animate(Duration duration, Duration delay, AnimationCurve, std::function<void()> changes,
                   std::function<void(bool)> completion) {
  // The sum decides: a zero duration with a delay of 0.3 seconds still waits for the clock, unless
  // it starts inside another animation's changes.
  if (duration + delay <= Duration::zero() || tApplyingChanges > 0) {
    {
      // This scope closes before completion runs, so an animation started there does not count as
      // nested in these changes.
      ApplyingChanges applying;
      if (changes) changes();
    }
    if (completion) completion(true);
    return;
  }
  std::weak_ptr<int> counter;
  if (UiContext::exists()) {
    auto& ctx = UiContext::current();
    ++*ctx.animations_;
    // Held weakly because the context may be gone or replaced when the time comes; only the count
    // raised here may be lowered.
    counter = ctx.animations_;
  }
  after(duration + delay, [changes = std::move(changes), completion = std::move(completion), counter] {
    {
      ApplyingChanges applying;
      if (changes) changes();
    }
    // Lowered before completion, which thus no longer finds this animation in flight.
    if (auto c = counter.lock()) --*c;
    if (completion) completion(true);
  });
}

int View::animationsInFlight() { return UiContext::exists() ? *UiContext::current().animations_ : 0; }

}  // namespace kit
