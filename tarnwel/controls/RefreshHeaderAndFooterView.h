#pragma once
// Pull-up-to-load-more for lists. RefreshHeaderAndFooterView sits under a list and
// holds RefreshFooterView just below its own frame. The list's screen forwards its
// scroll events: while the user drags past the end of the list by more than 65
// points the footer reads "松开手指加载更多内容..."; letting go there asks the
// delegate to load the next page and keeps a 65-point space under the list until the
// screen reports that the page has arrived. (Despite the name there is no header.)
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

#include <memory>
#include <string>

namespace tarnwel {

class RefreshHeaderAndFooterView;

class RefreshHeaderAndFooterViewDelegate {
public:
  virtual ~RefreshHeaderAndFooterViewDelegate() = default;
  // Load the next page.
  virtual void refreshHeaderAndFooterDidTriggerRefresh(RefreshHeaderAndFooterView& view) = 0;
  // True while a page is loading.
  virtual bool refreshHeaderAndFooterDataSourceIsLoading(RefreshHeaderAndFooterView& /*view*/) { return false; }
};

class RefreshFooterView final : public kit::View {
public:
  enum State { ReleaseToLoad = 0, Normal = 1, Loading = 2 };

  // The arrow picture's name is not used: the arrow shows nothing.
  RefreshFooterView(kit::Rect frame, std::string arrowImageName, kit::Color textColor);
  explicit RefreshFooterView(kit::Rect frame = {});

  const std::shared_ptr<kit::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<kit::ActivityIndicator>& activityView() const { return activityView_; }
  const std::shared_ptr<kit::ImageView>& arrowLayer() const { return arrowLayer_; }
  int state() const { return state_; }
  // Setting the current state again does nothing.
  void setState(int state);

private:
  int state_ = -1;
  std::shared_ptr<kit::Label> statusLabel_;
  std::shared_ptr<kit::ActivityIndicator> activityView_;
  std::shared_ptr<kit::ImageView> arrowLayer_;
};

class RefreshHeaderAndFooterView final : public kit::View {
public:
  static constexpr double kTriggerDistance = 65;

  explicit RefreshHeaderAndFooterView(kit::Rect frame = {});
  static std::shared_ptr<RefreshHeaderAndFooterView> make(kit::Rect frame = {}) {
    return std::make_shared<RefreshHeaderAndFooterView>(frame);
  }

  const std::shared_ptr<RefreshFooterView>& refreshFooterView() const { return refreshFooterView_; }
  void setDelegate(std::weak_ptr<RefreshHeaderAndFooterViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The list's events, forwarded by its screen.
  void refreshScrollViewDidScroll(kit::ScrollView& scrollView);
  void refreshScrollViewDidEndDragging(kit::ScrollView& scrollView);
  void refreshScrollViewDataSourceDidFinishedLoading(kit::ScrollView& scrollView);

  void layoutSubviews() override;

private:
  bool isLoading();

  std::shared_ptr<RefreshFooterView> refreshFooterView_;
  std::weak_ptr<RefreshHeaderAndFooterViewDelegate> delegate_;
};

}  // namespace tarnwel
