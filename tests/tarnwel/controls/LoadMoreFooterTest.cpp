#include "ControlsTestSupport.h"
#include "tarnwel/controls/RefreshHeaderAndFooterView.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

// A list screen: forwards the list's scroll events to the footer and loads pages.
class ListScreen final : public kit::ScrollDelegate, public RefreshHeaderAndFooterViewDelegate {
public:
  void scrollViewDidScroll(kit::ScrollView& list) override { footer->refreshScrollViewDidScroll(list); }
  void scrollViewDidEndDragging(kit::ScrollView& list, bool) override { footer->refreshScrollViewDidEndDragging(list); }
  void refreshHeaderAndFooterDidTriggerRefresh(RefreshHeaderAndFooterView&) override {
    ++loads;
    loading = true;
  }
  bool refreshHeaderAndFooterDataSourceIsLoading(RefreshHeaderAndFooterView&) override { return loading; }

  std::shared_ptr<RefreshHeaderAndFooterView> footer;
  int loads = 0;
  bool loading = false;
};

class LoadMoreFooterTest : public ::testing::Test {
protected:
  LoadMoreFooterTest() {
    list->setContentSize({320, 1000});
    world.window().addSubview(list);
    screen->footer = RefreshHeaderAndFooterView::make({0, 1000, 320, 65});
    list->addSubview(screen->footer);
    screen->footer->setDelegate(screen);
    list->setDelegate(screen);
    list->setContentOffset({0, 600});  // at the end of the list
  }

  // A finger moving the list up by `distance` points past its end, then lifting.
  void pullUp(double distance) {
    world.window().drag({160, 350}, {160, 350 - distance}, 8);
    world.advance(0.3);
  }
  RefreshFooterView& footer() { return *screen->footer->refreshFooterView(); }

  ControlsWorld world;
  std::shared_ptr<kit::ScrollView> list = kit::ScrollView::make({0, 0, 320, 400});
  std::shared_ptr<ListScreen> screen = std::make_shared<ListScreen>();
};

TEST_F(LoadMoreFooterTest, ANewFooterIsNormalAndSitsBelowItsHolder) {
  screen->footer->layoutIfNeeded();
  EXPECT_EQ(footer().state(), RefreshFooterView::Normal);
  EXPECT_EQ(footer().frame(), (kit::Rect{0, 65, 320, 65}));
  EXPECT_EQ(footer().statusLabel()->text(), "上拉加载更多内容...");
  EXPECT_EQ(footer().statusLabel()->frame(), (kit::Rect{0, 27, 320, 20}));
  EXPECT_EQ(footer().statusLabel()->font(), kit::Font::boldSystem(13));
  EXPECT_EQ(footer().statusLabel()->textColor(), kit::Color::rgb(87, 108, 137));
  EXPECT_EQ(footer().statusLabel()->shadowColor(), kit::Color::white(0.9));
  EXPECT_EQ(footer().statusLabel()->shadowOffset(), (kit::Size{0, 1}));
  EXPECT_EQ(footer().activityView()->frame(), (kit::Rect{25, 27, 20, 20}));
  EXPECT_FALSE(footer().activityView()->isAnimating());
}

TEST_F(LoadMoreFooterTest, SixtyFourPointsLoadNothingSixtySixLoadOnePage) {
  pullUp(64);
  EXPECT_EQ(screen->loads, 0);
  EXPECT_EQ(footer().state(), RefreshFooterView::Normal);
  EXPECT_EQ(list->contentOffset().y, 600);

  pullUp(66);
  EXPECT_EQ(screen->loads, 1);
  EXPECT_EQ(footer().state(), RefreshFooterView::Loading);
  EXPECT_TRUE(footer().activityView()->isAnimating());
  EXPECT_TRUE(footer().arrowLayer()->isHidden());
  // The space arrives 0.2 s after the finger lifts, before the list has come back to its
  // end, so the list rests with the space (and the loading footer in it) in view.
  EXPECT_EQ(list->contentInset().bottom, 65);
  EXPECT_EQ(list->contentOffset().y, 665);
  world.advance(5);
  EXPECT_EQ(list->contentInset().bottom, 65);  // the space stays while the page loads
  EXPECT_EQ(list->contentOffset().y, 665);

  // The page comes: the rows it adds fill the place where the space was.
  list->setContentSize({320, 1400});
  screen->loading = false;
  screen->footer->refreshScrollViewDataSourceDidFinishedLoading(*list);
  EXPECT_EQ(footer().state(), RefreshFooterView::Normal);
  EXPECT_EQ(footer().statusLabel()->text(), "上拉加载更多内容...");
  world.advance(0.3);
  EXPECT_EQ(list->contentInset(), kit::EdgeInsets{});
  EXPECT_EQ(list->contentOffset().y, 665);
}

// The moments of the space: not yet there as the finger lifts, there at 0.2 s while the
// list is still on its way back, and the list at rest above it at 0.3 s.
TEST_F(LoadMoreFooterTest, TheSpaceArrivesBeforeTheListComesToRest) {
  auto& window = world.window();
  window.touchDown({160, 350});
  for (double y = 340; y >= 270; y -= 10) window.touchMove({160, y});  // 80 past the end
  window.touchUp({160, 270});
  EXPECT_EQ(screen->loads, 1);
  EXPECT_EQ(list->contentInset().bottom, 0);
  world.advance(0.2);
  EXPECT_EQ(list->contentInset().bottom, 65);
  EXPECT_GT(list->contentOffset().y, 665) << "still past the end";
  world.advance(0.1);
  EXPECT_EQ(list->contentOffset().y, 665);
  EXPECT_FALSE(list->isDecelerating());
}

TEST_F(LoadMoreFooterTest, TheTextFollowsTheFingerPastTheEndAndBack) {
  auto& window = world.window();
  window.touchDown({160, 350});
  window.touchMove({160, 330});
  window.touchMove({160, 280});  // 70 past the end
  EXPECT_EQ(footer().state(), RefreshFooterView::ReleaseToLoad);
  EXPECT_EQ(footer().statusLabel()->text(), "松开手指加载更多内容...");
  world.advance(0.18);
  EXPECT_EQ(footer().arrowLayer()->transform(), kit::Transform::rotation(3.14159265358979323846));
  window.touchMove({160, 300});  // back to 50 past the end
  EXPECT_EQ(footer().state(), RefreshFooterView::Normal);
  EXPECT_EQ(footer().statusLabel()->text(), "上拉加载更多内容...");
  EXPECT_TRUE(footer().arrowLayer()->transform().isIdentity());
  window.touchUp({160, 300});
  EXPECT_EQ(screen->loads, 0);
}

TEST_F(LoadMoreFooterTest, NoReleaseTextWhileAPageIsLoading) {
  screen->loading = true;
  auto& window = world.window();
  window.touchDown({160, 350});
  window.touchMove({160, 330});
  window.touchMove({160, 270});
  EXPECT_EQ(footer().state(), RefreshFooterView::Normal);
  window.touchUp({160, 270});
  // Letting go past the end still asks: the screen decides whether to load again.
  EXPECT_EQ(screen->loads, 1);
}

}  // namespace
}  // namespace tarnwel
