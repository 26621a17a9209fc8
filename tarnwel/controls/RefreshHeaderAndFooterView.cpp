/*
 * Loads more when a list is pulled past its end: RefreshFooterView shows the state and
 * RefreshHeaderAndFooterView drives it from the list's scroll events. The list's owner has to pass
 * scrolling, the end of a drag and the end of loading to the three refreshScrollView methods. A
 * pull of more than kTriggerDistance past the end arms the footer, letting go there starts the
 * load through the delegate and opens room at the bottom, and the finished call closes it again.
 * These methods overwrite the list's content insets, so insets set elsewhere do not last.
 */
#include "tarnwel/controls/RefreshHeaderAndFooterView.h"

#include <numbers>

namespace tarnwel {

namespace {
// Shown as they stand: the application ships no string table, so a look-up would give
// back the same text.
constexpr const char* kReleaseText = "松开手指加载更多内容...";
constexpr const char* kPullText = "上拉加载更多内容...";

// A change of the list's insets that ends on the clock.
void animateInsets(kit::ScrollView& scrollView, double seconds, kit::EdgeInsets insets) {
  // The block holds the list weakly, so a list that is gone by then is skipped.
  std::weak_ptr<kit::View> weak = scrollView.weak_from_this();
  kit::View::animate(kit::seconds(seconds), [weak, insets] {
    if (auto view = std::dynamic_pointer_cast<kit::ScrollView>(weak.lock())) view->setContentInset(insets);
  });
}
}  // namespace

// ---- Footer

RefreshFooterView::RefreshFooterView(kit::Rect frame, std::string, kit::Color textColor) : kit::View(frame) {
  const double w = frame.width();
  setAutoresizingMask(kit::FlexibleWidth);
  setBackgroundColor(kit::Color::clear());

  statusLabel_ = kit::Label::make({0, 27, w, 20});
  statusLabel_->setAutoresizingMask(kit::FlexibleWidth);
  statusLabel_->setFont(kit::Font::boldSystem(13));
  statusLabel_->setTextColor(textColor);
  statusLabel_->setShadowColor(kit::Color::white(0.9));
  statusLabel_->setShadowOffset({0, 1});
  statusLabel_->setBackgroundColor(kit::Color::clear());
  statusLabel_->setTextAlignment(kit::TextAlignment::Center);
  addSubview(statusLabel_);

  arrowLayer_ = kit::ImageView::make({25, 0, 30, 55});
  arrowLayer_->setContentMode(kit::ContentMode::AspectFit);
  addSubview(arrowLayer_);

  activityView_ = kit::ActivityIndicator::make(kit::ActivityIndicator::Style::Gray);
  activityView_->setFrame({25, 27, 20, 20});
  addSubview(activityView_);

  // setState ignores an unchanged state, so this fills in the text only if state_ starts out as
  // something other than Normal.
  setState(Normal);
}

RefreshFooterView::RefreshFooterView(kit::Rect frame) : RefreshFooterView(frame, {}, kit::Color::rgb(87, 108, 137)) {}

void RefreshFooterView::setState(int state) {
  if (state == state_) return;
  switch (state) {
    case ReleaseToLoad: {
      statusLabel_->setText(kReleaseText);
      std::weak_ptr<kit::View> arrow = arrowLayer_;
      kit::View::animate(kit::seconds(0.18), [arrow] {
        if (auto a = arrow.lock()) a->setTransform(kit::Transform::rotation(std::numbers::pi));
      });
      break;
    }
    case Normal:
      statusLabel_->setText(kPullText);
      activityView_->stopAnimating();
      arrowLayer_->setHidden(false);
      arrowLayer_->setTransform(kit::Transform::identity());
      break;
    case Loading:
      statusLabel_->setText(kPullText);
      activityView_->startAnimating();
      // The hidden arrow keeps its half turn; Normal sets it upright again.
      arrowLayer_->setHidden(true);
      break;
    default: break;
  }
  state_ = state;
}

// ---- Footer holder

RefreshHeaderAndFooterView::RefreshHeaderAndFooterView(kit::Rect frame) : kit::View(frame) {
  // The footer starts at the holder's full height, so it lies just below the holder's bounds.
  refreshFooterView_ = std::make_shared<RefreshFooterView>(kit::Rect{0, frame.height(), frame.width(), frame.height()});
  addSubview(refreshFooterView_);
}

void RefreshHeaderAndFooterView::layoutSubviews() {
  const kit::Rect b = bounds();
  refreshFooterView_->setFrame({0, b.height(), b.width(), b.height()});
}

bool RefreshHeaderAndFooterView::isLoading() {
  auto d = delegate_.lock();
  return d && d->refreshHeaderAndFooterDataSourceIsLoading(*this);
}

void RefreshHeaderAndFooterView::refreshScrollViewDidScroll(kit::ScrollView& scrollView) {
  // Only the user's own drag counts; scrolling from code, or coasting after release, neither
  // changes the state nor removes the room opened for loading.
  if (!scrollView.isDragging()) return;
  const double y = scrollView.contentOffset().y;
  const double h = scrollView.frame().height();
  const double c = scrollView.contentSize().height;
  const bool loading = isLoading();
  kit::EdgeInsets insets = scrollView.contentInset();
  if (insets.top != 0) {
    insets.top = 0;
    scrollView.setContentInset(insets);
  }
  const int state = refreshFooterView_->state();
  // With content 1000 high and 400 visible the limit is y = 600 + kTriggerDistance: beyond it the
  // footer is armed, short of it disarmed, and exactly on it nothing changes. A footer in Loading
  // matches neither branch and keeps its state.
  if (state == RefreshFooterView::ReleaseToLoad && y + h < c + kTriggerDistance && !loading && y > 0)
    refreshFooterView_->setState(RefreshFooterView::Normal);
  else if (state == RefreshFooterView::Normal && !loading && y + h > c + kTriggerDistance)
    refreshFooterView_->setState(RefreshFooterView::ReleaseToLoad);
  insets = scrollView.contentInset();
  if (insets.bottom != 0) {
    insets.bottom = 0;
    scrollView.setContentInset(insets);
  }
}

void RefreshHeaderAndFooterView::refreshScrollViewDidEndDragging(kit::ScrollView& scrollView) {
  const double y = scrollView.contentOffset().y;
  const double h = scrollView.frame().height();
  const double c = scrollView.contentSize().height;
  if (y + h <= c + kTriggerDistance) return;
  // The delegate may release this view during the call; keep holds it until the method ends.
  auto keep = shared_from_this();
  // Loading is set before the delegate is told, so a delegate that finishes within the call finds
  // that state and can return it to Normal.
  refreshFooterView_->setState(RefreshFooterView::Loading);
  if (auto d = delegate_.lock()) d->refreshHeaderAndFooterDidTriggerRefresh(*this);
  animateInsets(scrollView, 0.2, {0, 0, kTriggerDistance, 0});
}

void RefreshHeaderAndFooterView::refreshScrollViewDataSourceDidFinishedLoading(kit::ScrollView& scrollView) {
  // A footer that is only armed by a pull keeps its state here; the insets go back to zero either
  // way.
  if (refreshFooterView_->state() == RefreshFooterView::Loading)
    refreshFooterView_->setState(RefreshFooterView::Normal);
  animateInsets(scrollView, 0.3, {});
}

}  // namespace tarnwel
