#pragma once
// Pull-to-refresh and load-more for scroll views (and tables). The header sits above
// the content: pulled down past its height and let go, it starts refreshing, stays
// in view and runs onRefresh until endRefreshing(). The footer sits below the
// content: once the user scrolls it into view it starts loading and runs onLoadMore
// until endLoading(); after endLoadingWithNoMoreData() it stays quiet until reset.
#include "kit/ui/View.h"

#include <functional>

namespace kit {

class Label;
class ScrollView;

class RefreshHeader final : public View {
public:
  enum class State { Idle, Pulling, Refreshing };
  static constexpr double kHeight = 54;

  explicit RefreshHeader(Rect frame = {0, -kHeight, 320, kHeight});
  static std::shared_ptr<RefreshHeader> make(std::function<void()> onRefresh);
  std::string_view kind() const override { return "RefreshHeader"; }

  State state() const { return state_; }
  bool isRefreshing() const { return state_ == State::Refreshing; }
  // As a long enough pull does: shows the header and runs onRefresh.
  void beginRefreshing();
  void endRefreshing();
  const std::shared_ptr<Label>& statusLabel() const { return label_; }

  std::function<void()> onRefresh;

private:
  friend class ScrollView;
  void attach(ScrollView& sv);
  void detach(ScrollView& sv);
  void scrolled(ScrollView& sv);
  void dragEnded(ScrollView& sv);
  void setState(State s);
  ScrollView* scrollView() const;

  State state_ = State::Idle;
  double addedInset_ = 0;
  std::shared_ptr<Label> label_;
};

class LoadMoreFooter final : public View {
public:
  enum class State { Idle, Loading, NoMoreData };
  static constexpr double kHeight = 44;

  explicit LoadMoreFooter(Rect frame = {0, 0, 320, kHeight});
  static std::shared_ptr<LoadMoreFooter> make(std::function<void()> onLoadMore);
  std::string_view kind() const override { return "LoadMoreFooter"; }

  State state() const { return state_; }
  bool isLoading() const { return state_ == State::Loading; }
  void beginLoading();
  void endLoading();
  void endLoadingWithNoMoreData();
  void resetNoMoreData();
  const std::shared_ptr<Label>& statusLabel() const { return label_; }

  std::function<void()> onLoadMore;

private:
  friend class ScrollView;
  void attach(ScrollView& sv);
  void detach(ScrollView& sv);
  void place(ScrollView& sv);
  void scrolled(ScrollView& sv);
  void setState(State s);

  State state_ = State::Idle;
  std::shared_ptr<Label> label_;
};

}  // namespace kit
