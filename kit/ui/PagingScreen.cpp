/*
 * Turns from one child page to another: the new page is adopted, sized to the root view and added
 * to it, and when the transition ends the old page is taken out and released. Swipes go through
 * swipe(), which asks the data source for the neighbour and then uses setPage, with the delegate's
 * calls around it. A turn still under way is finished before a new one starts, so two never
 * overlap.
 */
#include "kit/ui/PagingScreen.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/View.h"

namespace kit {

namespace {
const Duration kTurnDuration = seconds(0.3);
}

void PagingScreen::loadView() {
  auto v = View::make(defaultFrame());
  v->setClipsToBounds(true);
  // The view holds the gestures and this screen holds the view, so a strong capture would keep the
  // screen alive for good.
  std::weak_ptr<Screen> weak = weak_from_this();
  auto turn = [weak](PageDirection d) {
    return [weak, d](SwipeGesture&) {
      if (auto s = std::static_pointer_cast<PagingScreen>(weak.lock())) s->swipe(d);
    };
  };
  bool horizontal = orientation_ == Orientation::Horizontal;
  v->addGestureRecognizer(
      SwipeGesture::make(horizontal ? SwipeDirection::Left : SwipeDirection::Up, turn(PageDirection::Forward)));
  v->addGestureRecognizer(
      SwipeGesture::make(horizontal ? SwipeDirection::Right : SwipeDirection::Down, turn(PageDirection::Reverse)));
  setView(v);
  // A page set before the view was loaded has not been added anywhere yet, as setPage skips that
  // step without a root view.
  if (page_) {
    auto pv = page_->view();
    pv->setFrame(v->bounds());
    v->addSubview(pv);
  }
}

std::vector<std::shared_ptr<Screen>> PagingScreen::visibleChildren() const {
  if (page_) return {page_};
  return {};
}

void PagingScreen::setPage(std::shared_ptr<Screen> page, PageDirection direction, bool animated,
                           std::function<void(bool)> completion) {
  transition_.finishNow();
  // A refused page, such as one that belongs to another parent, leaves the current page in place
  // and does not run the completion.
  if (!page || page.get() == this || (page->parent() && page->parent().get() != this)) return;
  direction_ = direction;
  auto old = page_;
  if (old == page) {
    if (completion) completion(true);
    return;
  }
  adoptChild(page);
  page_ = page;
  auto root = viewIfLoaded();
  // While this screen is hidden the page gets no appearance calls here; they reach it through
  // visibleChildren when the screen appears.
  bool shown = appearance() == Appearance::Shown || appearance() == Appearance::Appearing;
  if (root) {
    auto pv = page->view();
    pv->setFrame(root->bounds());
    root->addSubview(pv);
  }
  if (shown) {
    if (old) beginAppearance(*old, false, animated);
    beginAppearance(*page, true, animated);
  }
  std::weak_ptr<Screen> weak = weak_from_this();
  // Holding both pages keeps them alive until the turn ends, even if this screen is gone by then.
  transition_.start(animated, kTurnDuration, [weak, old, page, shown, completion = std::move(completion)] {
    auto self = std::static_pointer_cast<PagingScreen>(weak.lock());
    if (old) {
      if (auto v = old->viewIfLoaded(); v && self && v->superview() == self->viewIfLoaded()) v->removeFromSuperview();
      // An old page that has become the current one again must keep its parent.
      if (!self || self->page_ != old) releaseChild(*old);
      if (shown) endAppearance(*old);
    }
    if (shown) endAppearance(*page);
    if (completion) completion(true);
  });
}

bool PagingScreen::swipeForward() { return swipe(PageDirection::Forward); }
bool PagingScreen::swipeBackward() { return swipe(PageDirection::Reverse); }

bool PagingScreen::swipe(PageDirection direction) {
  // Finishing the earlier turn runs its completion, which may change page_, so the neighbour is
  // looked up only afterwards.
  transition_.finishNow();
  auto ds = dataSource_.lock();
  if (!ds || !page_) return false;
  auto next = direction == PageDirection::Forward ? ds->pageAfter(*this, *page_) : ds->pageBefore(*this, *page_);
  if (!next || next == page_) return false;
  if (auto d = delegate_.lock()) d->pagingWillTurn(*this, *next);
  auto previous = page_;
  std::weak_ptr<Screen> weak = weak_from_this();
  setPage(next, direction, true, [weak, previous](bool finished) {
    auto self = std::static_pointer_cast<PagingScreen>(weak.lock());
    if (!self) return;
    if (auto d = self->delegate_.lock()) d->pagingDidFinish(*self, finished, *previous, true);
  });
  return true;
}

}  // namespace kit
