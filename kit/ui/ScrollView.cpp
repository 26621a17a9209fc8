/*
 * Scrolls by moving the origin of the bounds, and passes each change through applyOffset, which
 * tells the subclass hook, the header, the footer and the delegate in that order. A finger's drag
 * runs from beginUserDrag through userDragTo to endUserDrag, which works out a resting offset and
 * hands it to the deceleration transition. Scrolling from code goes through setContentOffset and a
 * second transition. Both transitions are finished before a new drag begins, so a drag starts from
 * a settled offset.
 */
#include "kit/ui/ScrollView.h"

#include "kit/ui/RefreshControl.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
const Duration kScrollAnimation = seconds(0.3);
const Duration kDeceleration = seconds(0.3);
}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(Size size) {
  if (contentSize_ == size) return;
  contentSize_ = size;
  if (footer_) footer_->place(*this);
}

void ScrollView::setContentInset(EdgeInsets inset) { inset_ = inset; }

Point ScrollView::minimumOffset() const { return {-inset_.left, -inset_.top}; }

// Content 1000 high in a view 500 high with a bottom inset of 50 gives 550. Content that fits
// gives the minimum offset instead, which keeps the upper limit from falling below the lower one,
// as std::clamp requires.
Point ScrollView::maximumOffset() const {
  Point lo = minimumOffset();
  return {std::max(lo.x, contentSize_.width + inset_.right - bounds().width()),
          std::max(lo.y, contentSize_.height + inset_.bottom - bounds().height())};
}

Point ScrollView::clamped(Point p) const {
  Point lo = minimumOffset(), hi = maximumOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

// The offset is taken as given, without clamping. An unfinished deceleration is ended first, so
// that its resting offset cannot replace the one asked for here.
void ScrollView::setContentOffset(Point offset, bool animated) {
  deceleration_.finishNow();
  if (!animated) {
    animation_.finishNow();
    applyOffset(offset);
    return;
  }
  animation_.start(true, kScrollAnimation, [this, offset] {
    // Delegate calls may drop the last outside reference to this view; the local one keeps it
    // alive until the callback returns.
    auto keep = weak_from_this().lock();
    applyOffset(offset);
    if (auto d = scrollDelegate_.lock()) d->scrollViewDidEndScrollingAnimation(*this);
  });
}

void ScrollView::applyOffset(Point p) {
  // An unchanged offset sends no notice, so a delegate that sets the same offset again from
  // scrollViewDidScroll does not loop.
  if (p == contentOffset()) return;
  auto keep = weak_from_this().lock();
  Rect b = bounds();
  b.origin = p;
  setBounds(b);
  contentOffsetChanged();
  if (header_) header_->scrolled(*this);
  if (footer_) footer_->scrolled(*this);
  if (auto d = scrollDelegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  Rect visible = bounds();
  Point o = visible.origin;
  if (rect.maxX() > visible.maxX()) o.x += rect.maxX() - visible.maxX();
  // Checking the near edge second lets it win when the rectangle is larger than the view: with 0
  // to 500 visible, a rectangle from 600 to 1200 first gives 700, then 600, which shows its top.
  if (rect.minX() < o.x) o.x = rect.minX();
  if (rect.maxY() > visible.maxY()) o.y += rect.maxY() - visible.maxY();
  if (rect.minY() < o.y) o.y = rect.minY();
  setContentOffset(clamped(o), animated);
}

// ---- Dragging

bool ScrollView::scrollsHorizontally() const {
  return bounceHorizontal_ || contentSize_.width + inset_.left + inset_.right > bounds().width();
}

bool ScrollView::scrollsVertically() const {
  return bounceVertical_ || contentSize_.height + inset_.top + inset_.bottom > bounds().height();
}

bool ScrollView::canScrollAlong(Point d) const {
  if (!scrollEnabled_) return false;
  return std::abs(d.x) > std::abs(d.y) ? scrollsHorizontally() : scrollsVertically();
}

void ScrollView::beginUserDrag() {
  animation_.finishNow();
  deceleration_.finishNow();
  dragStart_ = contentOffset();
  dragging_ = true;
  if (auto d = scrollDelegate_.lock()) d->scrollViewWillBeginDragging(*this);
}

// The translation counts from the start of the drag, not from the last move: starting at 100, a
// finger 30 points further up gives 130. An axis that cannot scroll keeps its starting offset.
void ScrollView::userDragTo(Point t) {
  if (!dragging_) return;
  Point p = dragStart_;
  if (scrollsHorizontally()) p.x -= t.x;
  if (scrollsVertically()) p.y -= t.y;
  if (!bounces_) p = clamped(p);
  applyOffset(p);
}

// Projects the offset 0.3 of the velocity onward. With paging the velocity only picks the
// direction: at 400 with pages of 320, moving forward rests at 640, moving back at 320, and no
// velocity rounds to the nearest page, 320.
Point ScrollView::restingOffset(Point p, Point v) const {
  Point t{p.x + v.x * 0.3, p.y + v.y * 0.3};
  if (paging_) {
    double w = bounds().width(), h = bounds().height();
    auto page = [](double at, double size, double velocity) {
      if (size <= 0) return at;
      double n = at / size;
      return (velocity > 0 ? std::ceil(n) : velocity < 0 ? std::floor(n) : std::round(n)) * size;
    };
    t = {page(p.x, w, v.x), page(p.y, h, v.y)};
  }
  return clamped(t);
}

void ScrollView::endUserDrag(Point velocity) {
  if (!dragging_) return;
  auto keep = weak_from_this().lock();
  // A header pulled far enough starts refreshing (and widens the inset) before the
  // resting offset is worked out.
  if (header_) header_->dragEnded(*this);
  Point target = restingOffset(contentOffset(), velocity);
  // Kept so that the landing can tell whether the delegate moved the target.
  const Point worked = target;
  auto d = scrollDelegate_.lock();
  if (d) d->scrollViewWillEndDragging(*this, velocity, target);
  bool decelerate = target != contentOffset();
  // Cleared before the delegate hears of the end, so isDragging() is already false inside that
  // call.
  dragging_ = false;
  const EdgeInsets insetAtRelease = inset_;
  if (d) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  const Point released = contentOffset();
  deceleration_.start(true, kDeceleration, [this, target, worked, released, velocity, insetAtRelease] {
    auto keep = weak_from_this().lock();
    // The list bounces back to the edge in force when it comes to rest: an inset that
    // changed on the way (a footer's space kept under the list while its next page
    // loads) moves where it rests, unless the delegate chose the resting place.
    Point rest = target;
    // With content 1000 high in a view of 500, a release at 560 without velocity aims for 500; if
    // the bottom inset grows from 0 to 44 meanwhile, it rests at 544.
    if (inset_ != insetAtRelease && target == worked) rest = restingOffset(released, velocity);
    applyOffset(rest);
    decelerating_ = false;
    if (auto d = scrollDelegate_.lock()) d->scrollViewDidEndDecelerating(*this);
  });
}

// ---- Refresh header and footer

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
  // The old header is detached while this view still holds it; passing null just removes it.
  if (header_) header_->detach(*this);
  header_ = std::move(header);
  if (header_) header_->attach(*this);
}

void ScrollView::setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer) {
  if (footer_) footer_->detach(*this);
  footer_ = std::move(footer);
  if (footer_) footer_->attach(*this);
}

}  // namespace kit
