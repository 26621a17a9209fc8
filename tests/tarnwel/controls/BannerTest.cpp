/*
 * Checks a paging picture strip, KKScrollView, on a virtual clock. The fixture puts a strip into
 * the window of its ControlsWorld; a test then advances the clock, swipes or refreshes the strip,
 * and reads back its picture indices, offset and dots. The strip rests on its middle page, so a
 * completed move shows as shifted indices with the offset back at 320, not as a changed offset. A
 * scroll is given 0.3 s of virtual time to finish before its result is checked.
 */
#include "ControlsTestSupport.h"
#include "tarnwel/controls/KKScrollView.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

class BannerTest : public ::testing::Test {
protected:
  // The window holds the strip as well as the caller. Its frame spans y 64 to 214, so the swipes
  // at y 140 land on it.
  std::shared_ptr<KKScrollView> banner(std::optional<std::vector<std::string>> images, bool cycle = true) {
    auto b = KKScrollView::make({0, 64, 320, 150}, std::move(images), cycle, "main_banner_defalut");
    world.window().addSubview(b);
    return b;
  }
  // Left, middle, right: the middle entry is the picture in view while the strip rests.
  static std::vector<unsigned> indices(const KKScrollView& b) {
    return {b.firstImageIndex(), b.secondImageIndex(), b.thirdImageIndex()};
  }
  // A finger across the strip, by dx points.
  void swipe(double dx) { world.window().drag({160 - dx / 2, 140}, {160 + dx / 2, 140}, 6); }

  ControlsWorld world;
};

TEST_F(BannerTest, BuildsThreePagesRestingOnTheMiddleOne) {
  auto b = banner(std::vector<std::string>{"http://a/1.png", "http://a/2.png", "http://a/3.png"});
  EXPECT_EQ(b->pageScrollView()->contentSize(), (kit::Size{960, 150}));
  EXPECT_TRUE(b->pageScrollView()->isPagingEnabled());
  EXPECT_EQ(b->pageScrollView()->contentOffset(), (kit::Point{320, 0}));
  // Picture 0 is in the middle, so the left page wraps to the last one, 2, and the right page
  // holds 1.
  EXPECT_EQ(indices(*b), (std::vector<unsigned>{2, 0, 1}));
  EXPECT_EQ(b->pageControl()->frame(), (kit::Rect{0, 140, 320, 2}));
  EXPECT_EQ(b->pageControl()->numberOfPages(), 3);
  EXPECT_EQ(b->pageControl()->currentPage(), 0);
  EXPECT_TRUE(b->pageControl()->defersCurrentPageDisplay());
  EXPECT_EQ(b->secondImageView()->frame(), (kit::Rect{320, 0, 320, 150}));
  EXPECT_EQ(b->secondImageView()->imageName(), "main_banner_defalut");
  EXPECT_EQ(b->timeInterval(), 3.0);
}

TEST_F(BannerTest, CyclesOnTheClockAndWrapsAround) {
  auto b = banner(std::vector<std::string>{"a", "b", "c"});
  std::vector<unsigned> shown;
  unsigned before = 0;
  for (int i = 0; i < 4; ++i) {
    // Later rounds wait only 2.7 s because 0.3 s of the interval went by during the previous
    // scroll: 0.3 + 2.7 = 3.
    world.advance(i == 0 ? 3.0 : 2.7);  // the timer fires every 3 s and scrolls, animated...
    EXPECT_EQ(b->secondImageIndex(), before);
    world.advance(0.3);  // ...to the right page, then the strip jumps back to the middle one
    EXPECT_EQ(b->pageScrollView()->contentOffset(), (kit::Point{320, 0}));
    EXPECT_EQ(b->pageControl()->currentPage(), static_cast<int>(b->secondImageIndex()));
    before = b->secondImageIndex();
    shown.push_back(before);
  }
  EXPECT_EQ(shown, (std::vector<unsigned>{1, 2, 0, 1}));
}

TEST_F(BannerTest, OnePictureFillsAllPagesAndNeverMoves) {
  auto b = banner(std::vector<std::string>{"only"});
  EXPECT_EQ(indices(*b), (std::vector<unsigned>{0, 0, 0}));
  EXPECT_EQ(b->pageControl()->numberOfPages(), 1);
  // Ten seconds would cover three firings of a 3-second timer.
  world.advance(10);
  EXPECT_EQ(b->pageScrollView()->contentOffset(), (kit::Point{320, 0}));
  EXPECT_EQ(indices(*b), (std::vector<unsigned>{0, 0, 0}));
}

TEST_F(BannerTest, SwipesWrapFromTheFirstToTheLastAndBack) {
  // With cycling off, only the swipes can change the picture.
  auto b = banner(std::vector<std::string>{"a", "b", "c", "d"}, false);
  swipe(200);  // to the right: the previous picture
  world.advance(0.3);
  EXPECT_EQ(b->secondImageIndex(), 3u);
  EXPECT_EQ(b->pageControl()->currentPage(), 3);
  EXPECT_EQ(b->pageScrollView()->contentOffset(), (kit::Point{320, 0}));
  swipe(-200);  // to the left: the next one
  world.advance(0.3);
  EXPECT_EQ(b->secondImageIndex(), 0u);
  swipe(100);  // not past half a page: it settles back
  world.advance(0.3);
  EXPECT_EQ(b->secondImageIndex(), 0u);
}

TEST_F(BannerTest, ADragPausesTheTimerUntilThreeSecondsAfterTheFingerLifts) {
  auto b = banner(std::vector<std::string>{"a", "b", "c"});
  // One second short of the first firing. Without the pause the strip would show picture 1 by 3.3
  // s, and the check at 4.3 s would fail.
  world.advance(2.0);
  swipe(-100);  // lifts at 2 s, settles back on the same picture
  world.advance(0.3);
  EXPECT_EQ(b->secondImageIndex(), 0u);
  world.advance(2.0);  // 4.3 s: the 3-second firing did not happen
  EXPECT_EQ(b->secondImageIndex(), 0u);
  world.advance(1.0);  // 5.3 s: fired at 5 s, scrolled by 5.3 s
  EXPECT_EQ(b->secondImageIndex(), 1u);
}

TEST_F(BannerTest, AnEmptyListShowsNoDotsAndKeepsThePages) {
  auto b = banner(std::vector<std::string>{"a", "b", "c"}, false);
  // Puts picture 1 in the middle, giving indices 0, 1, 2. They differ from the starting 2, 0, 1,
  // so the last check can tell kept pages from reset ones.
  b->refreshScrollViewImages(1);
  b->setImagesArray({});
  b->refreshScrollView();
  EXPECT_EQ(b->pageControl()->numberOfPages(), 0);
  EXPECT_EQ(b->imagesArray(), (std::vector<std::string>{""}));
  EXPECT_EQ(indices(*b), (std::vector<unsigned>{0, 1, 2}));
}

TEST_F(BannerTest, PagesHandTheirAddressesToTheLoaderOverThePlaceholder) {
  auto b = banner(std::nullopt, false);
  EXPECT_EQ(b->imagesArray(), (std::vector<std::string>{""}));
  std::vector<std::string> loaded;
  b->imageLoader = [&](kit::ImageView& page, const std::string& address) {
    // Checked inside the callback, as the placeholder must already be on the page when the loader
    // is called.
    EXPECT_EQ(page.imageName(), "main_banner_defalut");
    loaded.push_back(address);
  };
  b->setImagesArray({"u1", "u2"});
  b->refreshScrollView();
  // One call for each page, left to right. With two pictures and 0 in the middle, both neighbours
  // are picture 1, so u2 is asked for twice.
  EXPECT_EQ(loaded, (std::vector<std::string>{"u2", "u1", "u2"}));
  EXPECT_EQ(b->pageControl()->numberOfPages(), 2);
}

TEST_F(BannerTest, NeighbourIndicesWrap) {
  const std::vector<std::string> three{"a", "b", "c"};
  EXPECT_EQ(KKScrollView::getNextIndexOfArray(three, 1), 2u);
  EXPECT_EQ(KKScrollView::getNextIndexOfArray(three, 2), 0u);
  EXPECT_EQ(KKScrollView::getPreviousIndexOfArray(three, 0), 2u);
  EXPECT_EQ(KKScrollView::getPreviousIndexOfArray(three, 1), 0u);
}

}  // namespace
}  // namespace tarnwel
