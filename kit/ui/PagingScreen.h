#pragma once
// A paging screen: shows one page (a child screen) at a time and turns to the page
// before or after it, which a data source supplies, when the user swipes. Pages
// turned from code tell the delegate nothing; a swipe tells it when the turn starts
// and when it has finished. Animated turns end on the clock.
#include "kit/ui/Screen.h"
#include "kit/ui/Transition.h"

namespace kit {

class PagingScreen;

enum class PageDirection { Forward, Reverse };

class PagingDataSource {
public:
  virtual ~PagingDataSource() = default;
  // Nothing: there is no page that way.
  virtual std::shared_ptr<Screen> pageBefore(PagingScreen&, Screen& page) = 0;
  virtual std::shared_ptr<Screen> pageAfter(PagingScreen&, Screen& page) = 0;
};

class PagingDelegate {
public:
  virtual ~PagingDelegate() = default;
  virtual void pagingWillTurn(PagingScreen&, Screen& /*pending*/) {}
  virtual void pagingDidFinish(PagingScreen&, bool /*finished*/, Screen& /*previous*/, bool /*completed*/) {}
};

class PagingScreen : public Screen {
public:
  enum class Orientation { Horizontal, Vertical };

  explicit PagingScreen(Orientation orientation = Orientation::Horizontal) : orientation_(orientation) {}
  static std::shared_ptr<PagingScreen> make(Orientation orientation = Orientation::Horizontal) {
    return std::make_shared<PagingScreen>(orientation);
  }

  Orientation orientation() const { return orientation_; }
  const std::shared_ptr<Screen>& page() const { return page_; }
  PageDirection lastDirection() const { return direction_; }
  // From code; the completion runs (with true) when the page shows.
  void setPage(std::shared_ptr<Screen> page, PageDirection direction, bool animated,
               std::function<void(bool)> completion = {});
  // What a user's swipe does; false when the data source has no page that way.
  bool swipeForward();
  bool swipeBackward();

  void setDataSource(std::weak_ptr<PagingDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  void setDelegate(std::weak_ptr<PagingDelegate> delegate) { delegate_ = std::move(delegate); }

protected:
  void loadView() override;
  std::vector<std::shared_ptr<Screen>> visibleChildren() const override;

private:
  bool swipe(PageDirection direction);

  Orientation orientation_;
  std::shared_ptr<Screen> page_;
  PageDirection direction_ = PageDirection::Forward;
  std::weak_ptr<PagingDataSource> dataSource_;
  std::weak_ptr<PagingDelegate> delegate_;
  Transition transition_;
};

}  // namespace kit
