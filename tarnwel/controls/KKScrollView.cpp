/*
 * Keeps three image views in step with a list of addresses of any length. A drag and the timer
 * share one path: both only move the strip, and scrollViewDidScroll notices when a side page is
 * reached and has refreshScrollViewImages load the new neighbours and jump back to the middle. The
 * list positions of the three pages are kept together, and the middle one is the current picture.
 * The strip, the dots and the timer come from setUp, which needs the banner to be owned by a
 * shared pointer already.
 */
#include "tarnwel/controls/KKScrollView.h"

#include "kit/core/Log.h"
#include "kit/core/Runtime.h"

#include <chrono>

namespace tarnwel {

namespace {
// A fire date the timer never reaches while the user holds the strip.
kit::TimePoint distantFuture() { return kit::Runtime::current().now() + std::chrono::hours(24 * 365 * 100); }
}  // namespace

KKScrollView::KKScrollView(kit::Rect frame) : kit::View(frame) {}

KKScrollView::~KKScrollView() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<KKScrollView> KKScrollView::make(kit::Rect frame, std::optional<std::vector<std::string>> images,
                                                 bool autoCycle, std::string defaultImageName) {
  // Built in two steps because setUp hands out weak and shared pointers to the banner, which do
  // not exist yet while the constructor runs.
  auto banner = std::make_shared<KKScrollView>(frame);
  banner->setUp(std::move(images), autoCycle, std::move(defaultImageName));
  return banner;
}

void KKScrollView::setUp(std::optional<std::vector<std::string>> images, bool autoCycle, std::string defaultImageName) {
  const double w = frame().width(), h = frame().height();
  setBackgroundColor(kit::Color::clear());
  // With no list at all, one empty address stands in, so the pages still load and show the
  // placeholder.
  imagesArray_ = images ? std::move(*images) : std::vector<std::string>{""};

  pageScrollView_ = kit::ScrollView::make({0, 0, w, h});
  pageScrollView_->setDelegate(weakAs<kit::ScrollDelegate>());
  pageScrollView_->setShowsHorizontalScrollIndicator(false);
  pageScrollView_->setShowsVerticalScrollIndicator(false);
  pageScrollView_->setBackgroundColor(kit::Color::clear());
  pageScrollView_->setPagingEnabled(true);
  // Three pages side by side: with a width of 320 the offsets 0, 320 and 640 show the left, middle
  // and right page.
  pageScrollView_->setContentSize({3 * w, h});
  addSubview(pageScrollView_);

  for (int page = 0; page < 3; ++page) {
    imageViews_[page] = kit::ImageView::make({page * w, 0, w, h});
    pageScrollView_->addSubview(imageViews_[page]);
  }

  // These values must be set before the calls at the end: loading a page reads the placeholder's
  // name, and initTimer reads the flag and the interval.
  needAutoCycle_ = autoCycle;
  timeInterval_ = 3.0;
  defaultImageName_ = std::move(defaultImageName);

  const kit::Rect strip = pageScrollView_->frame();
  // The dots must exist before refreshScrollView runs, because loading the pages and handling a
  // scroll both use them without a null check.
  pageControl_ = kit::PageControl::make({0, strip.height() - 10, strip.width(), 2});
  pageControl_->setNumberOfPages(static_cast<int>(imagesArray_.size()));
  pageControl_->setPageIndicatorTintColor(kit::Color::white(2.0 / 3));
  pageControl_->setCurrentPageIndicatorTintColor(kit::Color::white(1.0 / 3));
  pageControl_->setDefersCurrentPageDisplay(true);
  insertSubviewAbove(pageControl_, *pageScrollView_);

  refreshScrollView();
  initTimer();
}

void KKScrollView::refreshScrollView() {
  if (pageControl_) pageControl_->setNumberOfPages(static_cast<int>(imagesArray_.size()));
  if (imagesArray_.empty()) {
    imagesArray_ = {""};
    return;
  }
  refreshScrollViewImages(0);
}

void KKScrollView::refreshScrollViewImages(unsigned index) {
  if (imagesArray_.empty() || !pageScrollView_) return;
  // Of four pictures, index 0 gives 3, 0 and 1; a single picture fills all three pages. The
  // positions are stored before the strip moves, since the scroll callback reads the middle one.
  indices_ = {previous(index), index, next(index)};
  for (int page = 0; page < 3; ++page) loadPageWithId(indices_[page], page);
  pageControl_->setCurrentPage(static_cast<int>(indices_[1]));
  // Not animated, so the jump goes unseen: the middle page now holds the picture that the side
  // page was showing.
  pageScrollView_->setContentOffset({pageScrollView_->frame().width(), 0}, false);
}

void KKScrollView::loadPageWithId(unsigned index, int page) {
  if (page < 0 || page > 2 || !imageViews_[page]) return;
  kit::ImageView& view = *imageViews_[page];
  // A position beyond the list gives an empty address instead of reading out of bounds.
  const std::string address = index < imagesArray_.size() ? imagesArray_[index] : std::string{};
  // Set before the loader runs, so the reused page drops its former picture at once and a picture
  // the loader sets immediately is not covered again.
  view.setImage(defaultImageName_);
  if (imageLoader) imageLoader(view, address);
}

// Of an empty list both give 0: the wrap-around arithmetic would run below zero.
unsigned KKScrollView::getNextIndexOfArray(const std::vector<std::string>& list, unsigned index) {
  return list.size() > 1 && index < list.size() - 1 ? index + 1 : 0;
}

unsigned KKScrollView::getPreviousIndexOfArray(const std::vector<std::string>& list, unsigned index) {
  if (list.empty()) return 0;
  // Going back from the first picture leads to the last: of four, index 0 gives 3.
  return index > 0 ? index - 1 : static_cast<unsigned>(list.size() - 1);
}

void KKScrollView::initTimer() {
  if (!needAutoCycle_) return;
  // Without this the old timer would go on beside the new one and the strip would advance twice as
  // often.
  if (timer_) timer_->invalidate();
  // The interval is read when the timer is made, so after setTimeInterval the regular pace changes
  // only with another call of initTimer.
  timer_ = kit::Timer::repeating<KKScrollView>(kit::seconds(timeInterval_),
                                               std::static_pointer_cast<KKScrollView>(shared_from_this()),
                                               [](KKScrollView& banner) { banner.autoCycleScrollView(); });
}

void KKScrollView::autoCycleScrollView() {
  // A single picture has nothing to move on to, so the strip stays at rest.
  if (imagesArray_.size() < 2 || !pageScrollView_) return;
  const kit::Point offset = pageScrollView_->contentOffset();
  // The target is the start of the last page: 960 - 320 = 640 for pages 320 wide. Reaching it is
  // what makes scrollViewDidScroll move on by one picture.
  pageScrollView_->setContentOffset({pageScrollView_->contentSize().width - pageScrollView_->frame().width(), offset.y},
                                    true);
}

void KKScrollView::pageControlValueDidChanged() { kit::logLine("1"); }

void KKScrollView::updateCurrentPageDisplay() { kit::logLine("2"); }

void KKScrollView::scrollViewDidScroll(kit::ScrollView& scrollView) {
  // Cut to whole points, so an offset of 0.4 already counts as having reached the left page.
  const int x = static_cast<int>(scrollView.contentOffset().x);
  const double w = scrollView.frame().width();
  const unsigned current = indices_[1];
  // The dots change at the halfway point, before the pictures do: with a width of 320, beyond 480
  // they show the next picture and below 160 the previous one. Dragging back restores the current
  // dot, as the positions have not changed yet.
  if (x > 1.5 * w)
    pageControl_->setCurrentPage(static_cast<int>(next(current)));
  else if (x < w / 2)
    pageControl_->setCurrentPage(static_cast<int>(previous(current)));
  else
    pageControl_->setCurrentPage(static_cast<int>(current));

  // The pages are reloaded only once a side page is fully reached. The reload rests the strip at
  // one page width, which meets neither condition, so a scroll event caused by that jump does not
  // start another reload.
  if (x >= 2 * w)
    refreshScrollViewImages(next(current));
  else if (x <= 0)
    refreshScrollViewImages(previous(current));
}

void KKScrollView::scrollViewWillBeginDragging(kit::ScrollView&) {
  // Only the fire date moves; the timer itself is kept, so the end of the drag can set it going
  // again without making a new one.
  if (timer_) timer_->setFireDate(distantFuture());
}

void KKScrollView::scrollViewDidEndDragging(kit::ScrollView&, bool) {
  if (timer_) timer_->setFireDate(kit::Runtime::current().now() + kit::seconds(timeInterval_));
}

}  // namespace tarnwel
