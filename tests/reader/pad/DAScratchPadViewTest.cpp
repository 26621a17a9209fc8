// The drawing pad leaves ink where the finger went: a round dot for a tap, a line for a
// stroke, a soft spot that darkens while the airbrush rests.
#include "reader/pad/DAScratchPadView.h"

#include "kit/core/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace reader {
namespace {

struct Pad : ::testing::Test {
  kit::Runtime runtime;
  std::shared_ptr<DAScratchPadView> pad = DAScratchPadView::make({0, 0, 100, 60});

  void touch(kit::Touch::Phase phase, kit::Point at) {
    kit::Touch t;
    t.phase = phase;
    t.location = at;
    t.start = at;
    switch (phase) {
      case kit::Touch::Phase::Began: pad->touchBegan(t); break;
      case kit::Touch::Phase::Moved: pad->touchMoved(t); break;
      case kit::Touch::Phase::Ended: pad->touchEnded(t); break;
      case kit::Touch::Phase::Cancelled: pad->touchCancelled(t); break;
    }
  }
  // Ink in the sketch at a point of the view (y down, as touches come).
  int ink(double x, double y) const { return pad->getSketch().pixel(int(x), int(y)).alpha; }
  int strokeInk(double x, double y) const { return pad->drawImage().pixel(int(x), int(y)).alpha; }
};

TEST_F(Pad, PenTapLeavesARoundDotOfTheDrawWidth) {
  pad->setDrawWidth(10);
  touch(kit::Touch::Phase::Began, {50, 20});
  EXPECT_EQ(ink(50, 20), 0);  // shown as the stroke until the finger lifts
  EXPECT_GT(strokeInk(50, 20), 200);
  touch(kit::Touch::Phase::Ended, {50, 20});
  EXPECT_TRUE(pad->drawImage().isEmpty());
  EXPECT_EQ(pad->getSketch().pixel(50, 20), (kit::Pixel{0, 0, 0, 255}));
  EXPECT_GT(ink(54, 20), 200);  // the pixel from 54 to 55: inside the radius of 5
  EXPECT_EQ(ink(55, 20), 0);    // outside it
  EXPECT_GT(ink(53, 23), 100);  // its centre 4.95 away
  EXPECT_EQ(ink(54, 24), 0);    // round, not square: the corner stays clean
  EXPECT_EQ(ink(50, 40), 0);
}

TEST_F(Pad, PenStrokeInksItsPathOnly) {
  pad->setDrawColor(kit::Color::rgb(200, 0, 0));
  pad->setDrawWidth(4);
  touch(kit::Touch::Phase::Began, {10, 10});
  touch(kit::Touch::Phase::Moved, {50, 10});
  touch(kit::Touch::Phase::Moved, {50, 50});
  touch(kit::Touch::Phase::Cancelled, {50, 50});  // a cancelled touch still commits
  for (auto [x, y] : {std::pair{10.0, 10.0}, {30.0, 10.0}, {50.0, 10.0}, {50.0, 30.0}, {50.0, 49.0}}) {
    EXPECT_GT(ink(x, y), 200) << x << "," << y;
    EXPECT_EQ(pad->getSketch().pixel(int(x), int(y)).red, 200);
  }
  for (auto [x, y] : {std::pair{30.0, 30.0}, {10.0, 50.0}, {80.0, 10.0}, {30.0, 15.0}})
    EXPECT_EQ(ink(x, y), 0) << x << "," << y;
}

TEST_F(Pad, StrokeIsCommittedWithTheDrawOpacity) {
  pad->setDrawWidth(6);
  pad->setDrawOpacity(0.5f);
  touch(kit::Touch::Phase::Began, {20, 20});
  touch(kit::Touch::Phase::Ended, {20, 20});
  EXPECT_NEAR(ink(20, 20), 128, 2);
}

TEST_F(Pad, AirbrushRestingDarkensItsSpotSixtyTimesASecond) {
  pad->setToolType(DAScratchPadView::airBrush);
  pad->setDrawWidth(20);
  pad->setAirBrushFlow(1);
  touch(kit::Touch::Phase::Began, {50, 30});
  runtime.advance(17ms);  // the first tick only notes where the finger is
  EXPECT_TRUE(pad->drawImage().isEmpty() || strokeInk(50, 30) == 0);
  runtime.advance(17ms);
  const int once = strokeInk(50, 30);
  EXPECT_GT(once, 0);
  runtime.advance(100ms);
  const int later = strokeInk(50, 30);
  EXPECT_GT(later, once);
  EXPECT_EQ(strokeInk(50, 45), 0);  // beyond the spot's radius of 10
  touch(kit::Touch::Phase::Ended, {50, 30});
  EXPECT_EQ(ink(50, 30), later);
  // The timer stops with the stroke.
  runtime.advance(1s);
  EXPECT_EQ(ink(50, 30), later);
  EXPECT_TRUE(pad->drawImage().isEmpty());
}

// The stamp's alpha is the flow's strength alone: a draw colour that is itself half
// transparent inks the spot as strongly as an opaque one (the draw opacity applies when
// the stroke is committed).
TEST_F(Pad, AirbrushStampStrengthIgnoresTheDrawColoursAlpha) {
  pad->setToolType(DAScratchPadView::airBrush);
  pad->setDrawWidth(20);
  pad->setAirBrushFlow(1);
  int inked[2] = {};
  const kit::Color colours[] = {kit::Color::rgb(200, 0, 0), kit::Color::rgb(200, 0, 0, 0.25)};
  for (int i = 0; i < 2; ++i) {
    pad->setDrawColor(colours[i]);
    touch(kit::Touch::Phase::Began, {50, 30});
    runtime.advance(34ms);
    inked[i] = strokeInk(50, 30);
    touch(kit::Touch::Phase::Ended, {50, 30});
  }
  EXPECT_GT(inked[0], 0);
  EXPECT_EQ(inked[1], inked[0]);
}

TEST_F(Pad, AirbrushStampsAlongTheMoveButNotForLessThanAPoint) {
  pad->setToolType(DAScratchPadView::airBrush);
  pad->setDrawWidth(6);
  touch(kit::Touch::Phase::Began, {10, 30});
  touch(kit::Touch::Phase::Moved, {10.6, 30});
  EXPECT_TRUE(pad->drawImage().isEmpty());
  touch(kit::Touch::Phase::Moved, {60, 30});
  EXPECT_GT(strokeInk(12, 30), 0);
  EXPECT_GT(strokeInk(40, 30), 0);
  EXPECT_EQ(strokeInk(40, 40), 0);
}

TEST_F(Pad, SettingsAndTheSketch) {
  pad->setAirBrushFlow(2);
  EXPECT_EQ(pad->airBrushFlow(), 1.0f);
  pad->setAirBrushFlow(-1);
  EXPECT_EQ(pad->airBrushFlow(), 0.0f);
  pad->clearToColor(kit::Color::white());
  EXPECT_EQ(pad->getSketch().width(), 100);
  EXPECT_EQ(pad->getSketch().height(), 60);
  EXPECT_EQ(pad->getSketch().pixel(99, 59), (kit::Pixel{255, 255, 255, 255}));
  // Without interaction the pad draws nothing.
  pad->setUserInteractionEnabled(false);
  touch(kit::Touch::Phase::Began, {50, 30});
  touch(kit::Touch::Phase::Ended, {50, 30});
  EXPECT_EQ(pad->getSketch().pixel(50, 30), (kit::Pixel{255, 255, 255, 255}));
}

}  // namespace
}  // namespace reader
