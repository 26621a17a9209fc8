/*
 * Two status views that live inside a scroll view and run a small state machine fed by its
 * scrolling. The header arms while dragged past its height, starts when the drag ends, and holds
 * itself in view by enlarging the top inset until the refresh ends. The footer starts loading as
 * soon as scrolling passes the end of the content, and its bottom inset lasts as long as it is
 * attached. Each setState also rewrites the label, so state and text change together.
 */
#include "kit/ui/RefreshControl.h"

#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace kit {

namespace {
std::shared_ptr<Label> makeStatusLabel(View& parent) {
  auto label = std::make_shared<Label>(parent.bounds());
  label->setAutoresizingMask(FlexibleWidth);
  label->setFont(Font::boldSystem(13));
  label->setTextColor(Color::rgb(90, 90, 90));
  label->setTextAlignment(TextAlignment::Center);
  parent.addSubview(label);
  return label;
}
}  // namespace

// ---- Header

RefreshHeader::RefreshHeader(Rect frame) : View(frame) {
  setAutoresizingMask(FlexibleWidth);
  // The label has to exist before setState, which writes its text.
  label_ = makeStatusLabel(*this);
  setState(State::Idle);
}

std::shared_ptr<RefreshHeader> RefreshHeader::make(std::function<void()> onRefresh) {
  auto h = std::make_shared<RefreshHeader>();
  h->onRefresh = std::move(onRefresh);
  return h;
}

ScrollView* RefreshHeader::scrollView() const { return dynamic_cast<ScrollView*>(superview().get()); }

void RefreshHeader::setState(State s) {
  state_ = s;
  label_->setText(s == State::Idle ? "下拉刷新" : s == State::Pulling ? "松开立即刷新" : "正在刷新...");
}

void RefreshHeader::attach(ScrollView& sv) {
  // The negative y puts the header just above the content's origin, out of sight until the content
  // is pulled down.
  setFrame({0, -kHeight, sv.bounds().width(), kHeight});
  label_->setFrame(bounds());
  // Lets content shorter than the scroll view be pulled as well.
  sv.setAlwaysBounceVertical(true);
  sv.addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void RefreshHeader::detach(ScrollView& sv) {
  // Non-zero only during a refresh that enlarged the inset; removing the header midway must give
  // that room back.
  if (addedInset_ != 0) {
    EdgeInsets in = sv.contentInset();
    in.top -= addedInset_;
    sv.setContentInset(in);
    addedInset_ = 0;
  }
  removeFromSuperview();
}

void RefreshHeader::scrolled(ScrollView& sv) {
  if (state_ == State::Refreshing || !sv.isDragging()) return;
  // With a top inset of 0 the header arms at an offset of -54, with 64 at -118. Dragging back
  // above the line before letting go disarms it.
  double threshold = -(sv.contentInset().top + kHeight);
  setState(sv.contentOffset().y <= threshold ? State::Pulling : State::Idle);
}

void RefreshHeader::dragEnded(ScrollView&) {
  if (state_ == State::Pulling) beginRefreshing();
}

void RefreshHeader::beginRefreshing() {
  if (state_ == State::Refreshing) return;
  // onRefresh may remove the header and drop its last reference.
  auto keep = shared_from_this();
  // The state changes before the inset and offset do, so a scrolled() call they bring about
  // returns at once.
  setState(State::Refreshing);
  if (auto sv = scrollView()) {
    EdgeInsets in = sv->contentInset();
    in.top += kHeight;
    addedInset_ = kHeight;
    sv->setContentInset(in);
    // While a finger lets go the deceleration takes the content there.
    if (!sv->isDragging()) sv->setContentOffset({sv->contentOffset().x, -in.top});
  }
  if (onRefresh) onRefresh();
}

void RefreshHeader::endRefreshing() {
  if (state_ != State::Refreshing) return;
  setState(State::Idle);
  if (auto sv = scrollView()) {
    EdgeInsets in = sv->contentInset();
    // Takes back just what beginRefreshing added, which is 0 if there was no scroll view then.
    in.top -= addedInset_;
    addedInset_ = 0;
    sv->setContentInset(in);
    // Content resting at -54 under an inset that is back to 0 would leave a gap, so it moves to 0.
    // Content scrolled further down stays where it is.
    if (sv->contentOffset().y < -in.top) sv->setContentOffset({sv->contentOffset().x, -in.top});
  }
}

// ---- Footer

LoadMoreFooter::LoadMoreFooter(Rect frame) : View(frame) {
  setAutoresizingMask(FlexibleWidth);
  label_ = makeStatusLabel(*this);
  setState(State::Idle);
}

std::shared_ptr<LoadMoreFooter> LoadMoreFooter::make(std::function<void()> onLoadMore) {
  auto f = std::make_shared<LoadMoreFooter>();
  f->onLoadMore = std::move(onLoadMore);
  return f;
}

void LoadMoreFooter::setState(State s) {
  state_ = s;
  label_->setText(s == State::Idle ? "上拉加载更多" : s == State::Loading ? "正在加载..." : "没有更多数据了");
}

void LoadMoreFooter::attach(ScrollView& sv) {
  // The inset leaves room to scroll the footer into view.
  EdgeInsets in = sv.contentInset();
  in.bottom += kHeight;
  sv.setContentInset(in);
  sv.addSubview(std::static_pointer_cast<View>(shared_from_this()));
  place(sv);
}

void LoadMoreFooter::detach(ScrollView& sv) {
  EdgeInsets in = sv.contentInset();
  in.bottom -= kHeight;
  sv.setContentInset(in);
  removeFromSuperview();
}

void LoadMoreFooter::place(ScrollView& sv) {
  // The position is taken from the content size at this moment, so place() has to run again
  // whenever that size changes.
  setFrame({0, sv.contentSize().height, sv.bounds().width(), kHeight});
  label_->setFrame(bounds());
  setHidden(sv.contentSize().height <= 0);
}

void LoadMoreFooter::scrolled(ScrollView& sv) {
  if (state_ != State::Idle || sv.contentSize().height <= 0) return;
  // Offsets set from code do not start a load; only a drag or the deceleration after it does.
  if (!sv.isDragging() && !sv.isDecelerating()) return;
  // With content 1000 high in a view of 600, loading starts once the offset passes 400.
  if (sv.contentOffset().y + sv.bounds().height() > sv.contentSize().height) beginLoading();
}

void LoadMoreFooter::beginLoading() {
  // This also keeps loading off after the data has run out, until resetNoMoreData.
  if (state_ != State::Idle) return;
  auto keep = shared_from_this();
  setState(State::Loading);
  if (onLoadMore) onLoadMore();
}

void LoadMoreFooter::endLoading() {
  // The NoMoreData state survives a later endLoading call.
  if (state_ == State::Loading) setState(State::Idle);
}

void LoadMoreFooter::endLoadingWithNoMoreData() { setState(State::NoMoreData); }

void LoadMoreFooter::resetNoMoreData() {
  if (state_ == State::NoMoreData) setState(State::Idle);
}

}  // namespace kit
