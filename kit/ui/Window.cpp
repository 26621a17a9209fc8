/*
 * Turns one simulated finger into calls on gesture recognisers, scroll views and the touched view,
 * and keeps the root screen and overlay in place. touchDown() fixes who may take part in the touch
 * and stores it in touch_; deliver() then offers each event to the recognisers, next to the scroll
 * views and last to the target. Once a scroll view takes over, it gets the rest of the touch
 * alone. Callbacks may end or replace the touch, so the code copies what it needs from touch_ and
 * often clears it before calling out.
 */
#include "kit/ui/Window.h"

#include "kit/core/Runtime.h"
#include "kit/core/UserAction.h"
#include "kit/ui/Control.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/UiContext.h"

#include <cmath>

namespace kit {

namespace {

// The overlay: takes touches only where it holds a view that takes them.
class OverlayView final : public View {
public:
  using View::View;
  std::string_view kind() const override { return "Overlay"; }
  std::shared_ptr<View> hitTest(Point p) override {
    auto hit = View::hitTest(p);
    // Answering nothing for the overlay itself lets the search go on to the screens beneath it.
    return hit.get() == this ? nullptr : hit;
  }
};

TimePoint now() { return Runtime::exists() ? Runtime::current().now() : TimePoint{}; }

}  // namespace

Window::Window(Rect frame) : View(frame) { setBackgroundColor(Color::black()); }

const std::shared_ptr<View>& Window::overlay() {
  if (!overlay_) {
    // overlay_ is set before addSubview(), so didAddSubview() recognises the overlay and does not
    // try to reorder it.
    overlay_ = std::make_shared<OverlayView>(bounds());
    addSubview(overlay_);
  }
  return overlay_;
}

void Window::didAddSubview(View& view) {
  if (overlay_ && &view != overlay_.get()) bringSubviewToFront(*overlay_);
}

void Window::layoutSubviews() {
  if (overlay_) overlay_->setFrame(bounds());
  Rect area = screenFrame();
  // Walks from the root along the presented screens, and sizes only the views that sit directly in
  // this window.
  for (auto s = root_; s; s = s->presented_)
    if (s->view_ && s->view_->superview().get() == this) s->view_->setFrame(area);
}

Rect Window::screenFrame() const {
  // Without a ui context the window behaves as on system 7 or later. Otherwise a window 480 high
  // with a shown bar of 20 gives an area at y 20, 460 high.
  bool atLeast7 = !UiContext::exists() || UiContext::current().profile().isAtLeast7();
  Rect b{0, 0, bounds().width(), bounds().height()};
  if (atLeast7 || statusBarHidden_) return b;
  double bar = ScreenProfile::statusBarHeight;
  return {0, bar, b.width(), b.height() - bar};
}

void Window::setStatusBarHidden(bool hidden) {
  if (statusBarHidden_ == hidden) return;
  statusBarHidden_ = hidden;
  setNeedsLayout();
}

void Window::makeKeyAndVisible() {
  setHidden(false);
  if (UiContext::exists()) UiContext::current().setKeyWindow(std::static_pointer_cast<Window>(shared_from_this()));
}

bool Window::isKey() const {
  return UiContext::exists() && UiContext::current().keyWindow().get() == this;
}

void Window::setRootScreen(std::shared_ptr<Screen> screen) {
  if (screen == root_) return;
  // A screen that has a parent, or is part of a presentation, is refused and the old root stays.
  if (screen && (screen->parent() || screen->presenting_.lock() || screen->presented_)) return;
  // The move leaves root_ empty, so callbacks during the teardown find no root screen.
  if (auto old = std::move(root_)) {
    old->modal_.finishNow();
    std::vector<std::shared_ptr<Screen>> chain{old};
    for (auto s = old->presented_; s; s = s->presented_) chain.push_back(s);
    // Only the last screen of the chain is told that it disappears, as the ones it was presented
    // over are beneath it.
    Screen::beginAppearance(*chain.back(), false, false);
    for (auto& s : chain)
      if (s->view_) s->view_->removeFromSuperview();
    Screen::endAppearance(*chain.back());
    // The chain vector owns the screens, so cutting presented_ here does not destroy the next one
    // in mid-loop.
    for (auto& s : chain) {
      s->presenting_.reset();
      s->presented_.reset();
    }
  }
  root_ = std::move(screen);
  if (!root_) return;
  auto view = root_->view();
  view->setFrame(screenFrame());
  // Index 0 puts the screen's view behind the overlay and anything else the window holds.
  insertSubview(view, 0);
  if (!isHidden()) {
    Screen::beginAppearance(*root_, true, false);
    Screen::endAppearance(*root_);
  }
}

std::shared_ptr<Screen> Window::topScreen() const {
  auto s = root_;
  if (!s) return nullptr;
  while (s->presented_) s = s->presented_;
  for (;;) {
    auto children = s->visibleChildren();
    if (children.empty() || !children.back()) return s;
    s = children.back();
  }
}

void Window::shake() {
  auto responder = firstResponder();
  if (responder && responder->onShake) {
    responder->onShake(*responder);
    return;
  }
  if (auto s = topScreen()) s->shaken();
}

// ---- Touches

std::shared_ptr<View> Window::touchDown(Point p) {
  // There is one finger, so a touch still active is cancelled before the new one begins.
  touchCancel();
  auto hit = hitTest(p);
  if (!hit) return nullptr;
  TimePoint t = now();
  touch_ = {};
  touch_.active = true;
  touch_.touch = {Touch::Phase::Began, p, p, t, t};
  touch_.target = hit;
  bool controlTaken = false;
  // Climbs from the hit view to the window, so both lists run from the innermost view outwards. An
  // enabled control's own recognisers are collected before controlTaken is set, and only those of
  // its ancestors are left out. Scroll views are collected even above a control, so a drag that
  // starts on a button can still scroll.
  for (auto v = hit; v; v = v->superview()) {
    if (!controlTaken)
      for (auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled()) continue;
        if (auto d = g->delegate_.lock(); d && !d->gestureShouldReceiveTouch(*g, touch_.touch)) continue;
        g->reset();
        touch_.recognizers.push_back(g);
      }
    // Above an enabled control, the control takes the touch from ancestors' recognisers.
    if (auto c = dynamic_cast<Control*>(v.get()); c && c->isEnabled()) controlTaken = true;
    if (auto sv = std::dynamic_pointer_cast<ScrollView>(v); sv && sv->isScrollEnabled()) touch_.scrollers.push_back(sv);
  }
  deliver(Touch::Phase::Began, p);
  return hit;
}

void Window::touchMove(Point p) { deliver(Touch::Phase::Moved, p); }

void Window::touchUp(Point p) { deliver(Touch::Phase::Ended, p); }

void Window::touchCancel() {
  if (!touch_.active) return;
  ActiveTouch state = touch_;
  // Cleared before the callbacks, so they see no active touch and cannot cancel it twice.
  touch_ = {};
  state.touch.phase = Touch::Phase::Cancelled;
  state.touch.time = now();
  // The recognisers and target were already cancelled when the drag began, so only the drag is
  // left to end.
  if (auto sv = state.dragging.lock()) {
    sv->endUserDrag({});
    return;
  }
  for (auto& w : state.recognizers)
    if (auto g = w.lock()) g->cancel();
  if (!state.viewCancelled)
    if (auto t = state.target.lock()) t->touchCancelled(state.touch);
}

void Window::settleRecognizers() {
  std::shared_ptr<GestureRecognizer> winner;
  // The first recogniser in the list that has recognised wins, which favours the innermost view.
  // Others still waiting are failed, but one that is already recognising is left alone.
  for (auto& w : touch_.recognizers) {
    auto g = w.lock();
    if (g && (g->isRecognizing() || g->state() == GestureRecognizer::State::Ended)) {
      winner = g;
      break;
    }
  }
  if (!winner) return;
  for (auto& w : touch_.recognizers)
    if (auto g = w.lock(); g && g != winner && g->state() == GestureRecognizer::State::Possible) g->fail();
  if (winner->cancelsTouchesInView()) cancelTarget();
}

void Window::cancelTarget() {
  // The target is told of the cancellation at most once, and deliver() sends it nothing
  // afterwards.
  if (touch_.viewCancelled) return;
  touch_.viewCancelled = true;
  Touch t = touch_.touch;
  t.phase = Touch::Phase::Cancelled;
  if (auto target = touch_.target.lock()) target->touchCancelled(t);
}

void Window::deliver(Touch::Phase phase, Point p) {
  if (!touch_.active) return;
  UserAction action;
  auto keep = shared_from_this();
  touch_.touch.phase = phase;
  touch_.touch.location = p;
  touch_.touch.time = now();
  const Touch touch = touch_.touch;
  bool ending = phase == Touch::Phase::Ended;

  if (auto sv = touch_.dragging.lock()) {
    if (ending) {
      touch_ = {};
      sv->endUserDrag({});
    } else {
      sv->userDragTo(touch.translation());
    }
    return;
  }

  // A long press may have begun on the clock since the last event.
  settleRecognizers();
  bool recognized = false;
  // A copy, because an action run by handle() may cancel the touch or start another and so replace
  // the list being walked.
  auto recognizers = touch_.recognizers;
  for (auto& w : recognizers) {
    auto g = w.lock();
    if (!g) continue;
    if (recognized && g->state() == GestureRecognizer::State::Possible) {
      g->fail();
      continue;
    }
    g->handle(touch);
    if (g->isRecognizing() || g->state() == GestureRecognizer::State::Ended) recognized = true;
    if (!touch_.active) return;  // the action ended the touch
  }
  settleRecognizers();

  if (phase == Touch::Phase::Moved && !recognized) {
    Point d = touch.translation();
    // Measured from where the finger went down, not from the last event: (6, 8) is exactly 10 and
    // can scroll, while (6, 7) is about 9.2 and goes to the target as a move.
    if (std::hypot(d.x, d.y) >= 10) {
      for (auto& w : touch_.scrollers) {
        auto sv = w.lock();
        if (!sv || !sv->canScrollAlong(d)) continue;
        cancelTarget();
        for (auto& rw : touch_.recognizers)
          if (auto g = rw.lock()) g->cancel();
        touch_.dragging = sv;
        sv->beginUserDrag();
        // Hands over the distance already travelled, so the content catches up with the finger.
        sv->userDragTo(d);
        return;
      }
    }
  }

  auto target = touch_.target.lock();
  bool cancelled = touch_.viewCancelled;
  // Cleared after target and cancelled are read but before touchEnded(), so a handler can start a
  // new touch without this one being cancelled.
  if (ending) touch_ = {};
  if (!target || cancelled) return;
  if (phase == Touch::Phase::Began) target->touchBegan(touch);
  else if (phase == Touch::Phase::Moved) target->touchMoved(touch);
  else target->touchEnded(touch);
}

std::shared_ptr<View> Window::tap(Point p) {
  auto hit = touchDown(p);
  // If nothing was hit, no touch is active and this does nothing.
  touchUp(p);
  return hit;
}

bool Window::tap(const View& view) {
  if (view.window().get() != this) return false;
  Rect b = view.bounds();
  Point c = view.convertTo(Point{b.midX(), b.midY()}, nullptr);
  auto hit = tap(c);
  // A hit on a subview counts, such as a label inside the tapped view.
  return hit && hit->isDescendantOf(view);
}

void Window::drag(Point from, Point to, int steps) {
  if (!touchDown(from)) return;
  // At least one move is sent. From x 0 to 100 in 5 steps, the moves are at 20, 40, 60, 80 and
  // 100, and then the finger lifts at 100.
  steps = std::max(steps, 1);
  for (int i = 1; i <= steps; ++i)
    touchMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
  touchUp(to);
}

}  // namespace kit
