#pragma once
// A scroll view: content of its own size, moved under the view by the content offset
// (the bounds' origin), with insets, paging and bouncing. A finger dragging inside it
// (along an axis it can scroll) scrolls it: will-begin, did-scroll as it moves,
// will-end (the delegate may move the resting offset), did-end, then the
// deceleration to the resting offset on the clock and did-end-decelerating.
#include "kit/ui/Transition.h"
#include "kit/ui/View.h"

namespace kit {

class LoadMoreFooter;
class RefreshHeader;
class ScrollView;

class ScrollDelegate {
public:
  virtual ~ScrollDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  // targetOffset: where the content will come to rest; the delegate may change it.
  virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetOffset*/) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*decelerate*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
public:
  explicit ScrollView(Rect frame = {});
  static std::shared_ptr<ScrollView> make(Rect frame = {}) { return std::make_shared<ScrollView>(frame); }
  ~ScrollView() override;
  std::string_view kind() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Animated: the offset is reached on the clock and the delegate hears of the end.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return inset_; }
  void setContentInset(EdgeInsets inset);
  EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets inset) { indicatorInsets_ = inset; }
  // The range the offset rests in once a finger lets go.
  Point minimumOffset() const;
  Point maximumOffset() const;
  // Scrolls as little as needed to show the rectangle (in content coordinates).
  void scrollRectToVisible(const Rect& rect, bool animated);

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool paging) { paging_ = paging; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceVertical() const { return bounceVertical_; }
  void setAlwaysBounceVertical(bool b) { bounceVertical_ = b; }
  bool alwaysBounceHorizontal() const { return bounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool b) { bounceHorizontal_ = b; }
  bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
  bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }

  void setDelegate(std::weak_ptr<ScrollDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  std::shared_ptr<ScrollDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  // The pull-to-refresh header above the content and the load-more footer below it.
  void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
  const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
  void setLoadMoreFooter(std::shared_ptr<LoadMoreFooter> footer);
  const std::shared_ptr<LoadMoreFooter>& loadMoreFooter() const { return footer_; }

protected:
  // After every change of the offset, before the delegate hears of it.
  virtual void contentOffsetChanged() {}

private:
  friend class Window;
  friend class RefreshHeader;
  friend class LoadMoreFooter;
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;
  bool canScrollAlong(Point delta) const;
  void beginUserDrag();
  void userDragTo(Point translation);
  void endUserDrag(Point velocity);
  Point clamped(Point p) const;
  Point restingOffset(Point p, Point velocity) const;
  void applyOffset(Point p);

  Size contentSize_;
  EdgeInsets inset_;
  EdgeInsets indicatorInsets_;
  bool scrollEnabled_ = true;
  bool paging_ = false;
  bool bounces_ = true;
  bool bounceVertical_ = false;
  bool bounceHorizontal_ = false;
  bool showsHorizontal_ = true;
  bool showsVertical_ = true;
  bool dragging_ = false;
  bool decelerating_ = false;
  Point dragStart_;
  std::weak_ptr<ScrollDelegate> scrollDelegate_;
  std::shared_ptr<RefreshHeader> header_;
  std::shared_ptr<LoadMoreFooter> footer_;
  Transition animation_;
  Transition deceleration_;
};

}  // namespace kit
