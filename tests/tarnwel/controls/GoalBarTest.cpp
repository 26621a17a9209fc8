#include "ControlsTestSupport.h"
#include "tarnwel/controls/RZBarGraph.h"
#include "tarnwel/controls/RZGoalBar.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

class GoalBarTest : public ::testing::Test {
protected:
  GoalBarTest() { world.window().addSubview(bar); }

  // The centre's numbers, one per millisecond, until the count stops (or a limit).
  std::vector<std::string> countDown(int limit = 200) {
    std::vector<std::string> shown;
    for (int i = 0; i < limit; ++i) {
      world.advance(0.001);
      shown.push_back(bar->percentLabel()->text());
      if (!bar->isAnimating()) break;
    }
    return shown;
  }
  static std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    for (int n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1) out.push_back(std::to_string(n));
    return out;
  }

  ControlsWorld world;
  std::shared_ptr<RZGoalBar> bar = RZGoalBar::make({0, 100, 177, 177});
};

TEST_F(GoalBarTest, AnimatesOnePercentPerStepAndStopsAtTheGoal) {
  bar->setPercent(35, true);
  EXPECT_EQ(countDown(), numbers(99, 65));  // the ring counts 1..35 while the centre counts down
  EXPECT_FALSE(bar->isAnimating());
  EXPECT_DOUBLE_EQ(bar->percentLayer()->percent(), 0.35);
  world.advance(1);
  EXPECT_EQ(bar->percentLabel()->text(), "65");
}

TEST_F(GoalBarTest, GoalsAreHeldToZeroToAHundred) {
  bar->setPercent(120, true);
  auto shown = countDown(300);
  EXPECT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.back(), "0");
  EXPECT_EQ(bar->finalPercent(), 100);

  bar->setPercent(-20, false);
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->percentLabel()->text(), "100");
}

TEST_F(GoalBarTest, AGoalEqualToTheStartStepsAwayAndBack) {
  bar->setPercent(0, true);
  EXPECT_EQ(countDown(), (std::vector<std::string>{"101", "100"}));
  EXPECT_FALSE(bar->isAnimating());
  EXPECT_DOUBLE_EQ(bar->percentLayer()->percent(), 0);
}

// A later count starts from the ring's percent cut to a whole number: 0.29 held as a
// double is a little under 29, so the count starts from 28 and its first step shows 29.
TEST_F(GoalBarTest, ALaterCountStartsFromTheRingsPercentCutToAWholeNumber) {
  bar->setPercent(29, false);
  bar->setPercent(31, true);
  EXPECT_EQ(countDown(), (std::vector<std::string>{"71", "70", "69"}));
}

// A second count runs beside the first; both step toward the one goal and end there.
TEST_F(GoalBarTest, ASecondCountRunsBesideTheFirst) {
  bar->setPercent(50, true);
  world.advance(0.0295);  // the first count has drawn 29 (read back as 28, see above)
  bar->setPercent(50, true);
  world.advance(0.0018);
  // The first count stepped on to 31 at 31 ms; the second drew 29 at 30.5 ms.
  EXPECT_EQ(bar->percentLabel()->text(), "69");
  world.advance(0.1);
  EXPECT_EQ(bar->percentLabel()->text(), "50");
  EXPECT_FALSE(bar->isAnimating());
}

TEST_F(GoalBarTest, TheCentreShowsWhatIsOpenWithTheSignAtItsDigits) {
  struct Case {
    int sold;
    const char* open;
    double signX;
  };
  const Case cases[] = {{53, "47", 78}, {91, "9", 70}, {0, "100", 86}, {100, "0", 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sold);
    bar->setPercent(c.sold, false);
    EXPECT_EQ(bar->percentLabel()->text(), c.open);
    EXPECT_EQ(bar->symbolLable()->frame(), (kit::Rect{c.signX, 55, 30, 25}));
    // The number keeps its 125-point box, centred a little above the middle.
    EXPECT_EQ(bar->percentLabel()->frame(), (kit::Rect{88.5 - 62.5, 88.5 - 50, 125, 125}));
  }
}

TEST_F(GoalBarTest, ATapOnTheRingRunsItToTheTappedAngle) {
  bar->setPercent(35, true);
  countDown();
  // Three o'clock on the ring: a quarter turn.
  world.window().tap({88.5 + 52, 100 + 88.5});
  EXPECT_EQ(bar->finalPercent(), 25);
  world.advance(0.1);
  EXPECT_EQ(bar->percentLabel()->text(), "75");
  EXPECT_FALSE(bar->isAnimating());
}

TEST_F(GoalBarTest, AnglesRunClockwiseFromTwelveOClock) {
  const double pi = 3.14159265358979323846;
  EXPECT_NEAR(bar->angleBetweenCenterAndPoint({88.5, 10}), 0, 1e-9);
  EXPECT_NEAR(bar->angleBetweenCenterAndPoint({170, 88.5}), pi / 2, 1e-9);
  EXPECT_NEAR(bar->angleBetweenCenterAndPoint({88.5, 170}), pi, 1e-9);
  EXPECT_NEAR(bar->angleBetweenCenterAndPoint({10, 88.5}), 3 * pi / 2, 1e-9);
}

TEST_F(GoalBarTest, LooksAsItShould) {
  EXPECT_EQ(bar->percentLabel()->textColor(), kit::Color::rgb(255, 127, 0));
  EXPECT_EQ(bar->percentLabel()->font(), kit::Font::named("ArialMT", 32));
  EXPECT_EQ(bar->percentLabel()->minimumFontSize(), 10);  // shrinks to fit its width
  EXPECT_EQ(bar->symbolLable()->text(), "%");
  EXPECT_EQ(bar->imageLayer()->imageName(), "circle_outline");
  EXPECT_TRUE(bar->thumbLayer()->isHidden());
  EXPECT_EQ(bar->percentLayer()->frame(), bar->bounds());
  bool caption = false;
  for (auto& v : bar->subviews())
    if (auto label = std::dynamic_pointer_cast<kit::Label>(v); label && label->text() == "还剩") {
      caption = true;
      EXPECT_EQ(label->frame(), (kit::Rect{43, 32, 55, 25}));
    }
  EXPECT_TRUE(caption);
  bar->setCustomText("售罄");
  EXPECT_EQ(bar->percentLabel()->text(), "售罄");
  EXPECT_EQ(bar->percentLabel()->font(), kit::Font::named("Futura-CondensedMedium", 30));
}

TEST(BarGraphTest, BarsFollowTheLargestValueWithTheirValuesBelow) {
  ControlsWorld world;
  auto graph = RZBarGraph::make({5, 6, 100, 100});
  EXPECT_EQ(graph->frame(), (kit::Rect{5, 6, 320, 170}));
  graph->setMode(RZBarGraph::Week);
  EXPECT_EQ(graph->graphLayer()->subviews().size(), 7u);
  graph->setValues({0, 0});
  EXPECT_TRUE(graph->barLayer()->subviews().empty());
  graph->setValues({10, 5, 20});
  ASSERT_EQ(graph->labels().size(), 3u);
  EXPECT_EQ(graph->labels()[1]->text(), "5");
  EXPECT_EQ(graph->labels()[1]->frame().y(), 150);
  EXPECT_EQ(graph->labels()[1]->font(), kit::Font::named("Futura-CondensedMedium", 16));
  EXPECT_EQ(graph->barLayer()->subviews().size(), 3u);
  EXPECT_EQ(graph->barLayer()->subviews()[0]->backgroundColor(), (kit::Color{0.387, 0.715, 0.273, 0.5}));
  // The column pictures stay in front of the bars.
  auto& subviews = graph->subviews();
  auto at = [&](const std::shared_ptr<kit::View>& v) { return std::find(subviews.begin(), subviews.end(), v); };
  EXPECT_LT(at(graph->barLayer()), at(graph->graphLayer()));

  graph->setMode(RZBarGraph::Year);
  EXPECT_EQ(graph->graphLayer()->subviews().size(), 12u);
}

}  // namespace
}  // namespace tarnwel
