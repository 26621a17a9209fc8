/*
 * Drives a paging scroll view with finger drags and calls from code, and compares offsets and
 * delegate calls before and after the clock moves. A drag shifts the offset at once, while
 * settling on a page and animated moves need the clock to run. The delegate logs each phase and
 * can change where the content comes to rest. A last test reads a pan gesture's translation on a
 * plain view.
 */
#include "UiFixture.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/ScrollView.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

struct Events : ScrollDelegate {
  std::vector<std::string> log;
  std::function<void(Point&)> moveTarget;
  int scrolls = 0;
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  // The dragging flag goes into the log to pin down its timing: already set when dragging begins,
  // already cleared when its end is reported.
  void scrollViewWillBeginDragging(ScrollView& s) override {
    log.push_back(std::string("will-begin") + (s.isDragging() ? " dragging" : ""));
  }
  void scrollViewWillEndDragging(ScrollView&, Point, Point& target) override {
    // Logged before moveTarget runs, so the entry shows the offset the scroll view proposed, not
    // the one the test puts in its place.
    log.push_back("will-end " + std::to_string(static_cast<int>(target.x)));
    if (moveTarget) moveTarget(target);
  }
  void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
    log.push_back(std::string("did-end") + (decelerate ? " decelerate" : "") + (s.isDragging() ? " dragging" : ""));
  }
  void scrollViewDidEndDecelerating(ScrollView& s) override {
    log.push_back("rest " + std::to_string(static_cast<int>(s.contentOffset().x)));
  }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("animation-end"); }
};

class ScrollViewTest : public UiTest {
protected:
  std::shared_ptr<ScrollView> pager = ScrollView::make({0, 100, 320, 200});
  std::shared_ptr<Events> events = std::make_shared<Events>();
  void SetUp() override {
    // Three pages of 320 in a window of 320 leave offsets from 0 to 640. The content is exactly as
    // high as the view, so there is nothing to scroll vertically.
    pager->setContentSize({3 * 320, 200});
    pager->setPagingEnabled(true);
    pager->setDelegate(events);
    content->addSubview(pager);
  }
};

TEST_F(ScrollViewTest, PagingDragSettlesOnTheNearestPageOnTheClock) {
  window->drag({300, 200}, {100, 200});
  // The finger moved 200 to the left and the clock has not run yet. 200 lies nearer to 320 than to
  // 0, so the second page is the target.
  EXPECT_EQ(pager->contentOffset().x, 200);
  EXPECT_TRUE(pager->isDecelerating());
  EXPECT_EQ(events->log, (std::vector<std::string>{"will-begin dragging", "will-end 320", "did-end decelerate"}));
  runtime.advance(1s);
  EXPECT_EQ(pager->contentOffset().x, 320);
  EXPECT_FALSE(pager->isDecelerating());
  EXPECT_EQ(events->log.back(), "rest 320");
  // Several scroll calls show that the offset travelled in steps instead of jumping to the page.
  EXPECT_GT(events->scrolls, 5);
}

TEST_F(ScrollViewTest, DelegateMovesTheRestingOffset) {
  // As a row that opens only past its catch width does: short drags close again.
  events->moveTarget = [](Point& target) { target = {0, 0}; };
  window->drag({300, 200}, {100, 200});
  runtime.advance(1s);
  EXPECT_EQ(pager->contentOffset().x, 0);
  EXPECT_EQ(events->log.back(), "rest 0");
}

TEST_F(ScrollViewTest, WithoutBouncingTheContentStopsAtItsEdges) {
  pager->setBounces(false);
  window->drag({100, 200}, {300, 200});
  EXPECT_EQ(pager->contentOffset().x, 0);
  // The content never left offset 0, so there is nothing to settle and the end comes without
  // deceleration.
  EXPECT_EQ(events->log, (std::vector<std::string>{"will-begin dragging", "will-end 0", "did-end"}));
  pager->setScrollEnabled(false);
  window->drag({300, 200}, {100, 200});
  EXPECT_EQ(pager->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, DragOverAButtonScrollsInsteadOfTapping) {
  int taps = 0;
  auto button = Button::withTitle("x", {0, 0, 320, 200});
  button->onTap = [&](Button&) { ++taps; };
  pager->addSubview(button);
  window->drag({300, 150}, {100, 150});
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->isHighlighted());
  EXPECT_EQ(pager->contentOffset().x, 200);
  // Vertically the pager cannot scroll: the finger stays with the button, which
  // counts a lift inside it as a tap.
  window->drag({100, 150}, {100, 170});
  // At offset 200 the button reaches from -200 to 120 across the window, so a finger at 100 is
  // still on it.
  EXPECT_EQ(taps, 1);
}

TEST_F(ScrollViewTest, AnimatedOffsetsAndScrollingToARect) {
  pager->setContentOffset({640, 0}, true);
  EXPECT_EQ(pager->contentOffset().x, 0);
  runtime.advance(1s);
  EXPECT_EQ(pager->contentOffset().x, 640);
  EXPECT_EQ(events->log, (std::vector<std::string>{"animation-end"}));
  pager->scrollRectToVisible({100, 0, 50, 50}, false);
  // The window showed 640 to 960 and the rect lies to its left, so the rect's left edge becomes
  // the offset.
  EXPECT_EQ(pager->contentOffset().x, 100);
  pager->scrollRectToVisible({500, 0, 100, 50}, false);
  // The window showed 100 to 420 and the rect ends at 600, so the offset moves just far enough:
  // 600 - 320 = 280.
  EXPECT_EQ(pager->contentOffset().x, 280);
  pager->setContentInset({0, 10, 0, 20});
  EXPECT_EQ(pager->minimumOffset(), (Point{-10, 0}));
  // The right inset extends the end: 960 - 320 + 20 = 660.
  EXPECT_EQ(pager->maximumOffset(), (Point{660, 0}));
}

TEST_F(ScrollViewTest, PanReportsItsTranslation) {
  auto pad = View::make({0, 320, 320, 200});
  content->addSubview(pad);
  std::vector<std::string> seen;
  pad->addGestureRecognizer(PanGesture::make([&](PanGesture& g) {
    auto s = g.state();
    seen.push_back((s == GestureRecognizer::State::Began     ? "began "
                    : s == GestureRecognizer::State::Changed ? "changed "
                                                             : "ended ") +
                   std::to_string(static_cast<int>(g.translation().y)));
  }));
  window->drag({100, 400}, {100, 440}, 2);
  // Two steps of 20 make up the drag. The first already begins the gesture, and lifting the finger
  // adds no distance.
  EXPECT_EQ(seen, (std::vector<std::string>{"began 20", "changed 40", "ended 40"}));
}

}  // namespace
}  // namespace kit::testing
