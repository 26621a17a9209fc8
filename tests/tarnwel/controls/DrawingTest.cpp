/*
 * Tests the hand-drawn controls at three levels: the pixels of the signature picture, the drawing
 * commands a control issues, and a rendered picture of the whole window. Signature strokes go in
 * as window touches; the pad gathers them in a path while the finger is down and holds them as a
 * picture once it lifts. The circle and the ring need no window for their own tests, since they
 * draw straight into a RecordingCanvas. Sizes are in points, while pictures are read in pixels at
 * scale 2, hence the doubling of coordinates throughout.
 */
#include "ControlsTestSupport.h"
#include "kit/gfx/ImageCodec.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/testing/ScreenDump.h"
#include "tarnwel/controls/RZGoalBarPercentLayer.h"
#include "tarnwel/controls/TWLCircleView.h"
#include "tarnwel/controls/TWLSignatureView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace tarnwel {
namespace {

using testing::ControlsWorld;

class SignatureViewTest : public ::testing::Test {
protected:
  // The pad at (10, 100), 300 x 150 points, on a phone of scale 2.
  SignatureViewTest() { world.window().addSubview(pad); }

  // A stroke in the pad's coordinates, moving in `steps` touch moves.
  void stroke(kit::Point from, kit::Point to, int steps) {
    // Adds the pad's origin, as the window takes its own coordinates: pad point (30, 50) is
    // touched at (40, 150).
    world.window().drag({from.x + 10, from.y + 100}, {to.x + 10, to.y + 100}, steps);
  }

  // Members are built in the order declared, so the world is in place before the pad is made.
  ControlsWorld world;
  std::shared_ptr<TWLSignatureView> pad = TWLSignatureView::make({10, 100, 300, 150});
};

// Distance in points from p to the segment a-b.
double distanceToSegment(kit::Point p, kit::Point a, kit::Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  // t is where p projects onto the line, 0 at a and 1 at b, clamped so that points beyond an end
  // measure to that end. From (30, 50) to (250, 70), the point (20, 50) gives a negative t, which
  // becomes 0, and a distance of 10. The ends must differ, or this divides by zero.
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST_F(SignatureViewTest, StrokesBecomeAPngWithInkWhereTheyWent) {
  const kit::Point a{30, 50}, b{250, 70};
  stroke(a, b, 40);
  ASSERT_TRUE(pad->hasSignature());
  // Lifting the finger moves the ink to the picture and empties the path.
  EXPECT_TRUE(pad->path().isEmpty());

  auto png = pad->pngData();
  auto decoded = kit::decodePng(png, 2);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width(), 600);
  ASSERT_EQ(decoded->height(), 300);

  // Ink along the middle of the stroke...
  for (double x : {60.0, 140.0, 220.0}) {
    // The stroke's height at x by linear interpolation: x 140 gives 50 + 20 * 110 / 220 = 60,
    // which is pixel row 120. The loop below then accepts ink in rows 118 to 122.
    const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    int inked = 0;
    for (int dy = -2; dy <= 2; ++dy)
      inked += decoded->pixel(static_cast<int>(x * 2), static_cast<int>(std::lround(y * 2)) + dy).alpha > 0;
    EXPECT_GT(inked, 0) << "at x " << x;
  }
  // ...black, and nowhere else: every inked pixel lies within the 2-point line's reach.
  int inked = 0;
  for (int py = 0; py < decoded->height(); ++py)
    for (int px = 0; px < decoded->width(); ++px) {
      kit::Pixel p = decoded->pixel(px, py);
      if (p.alpha == 0) continue;
      ++inked;
      // The channels cannot be negative, so a zero sum means each of them is zero. Partly
      // transparent edge pixels must be black too.
      EXPECT_EQ(p.red + p.green + p.blue, 0);
      // Adding 0.5 takes the pixel's centre, and halving turns pixels into points. The limit is
      // half the line's width, 1 point, plus one pixel of slack. ASSERT ends the test at the first
      // stray pixel instead of reporting up to 180,000 of them.
      ASSERT_LE(distanceToSegment({(px + 0.5) / 2, (py + 0.5) / 2}, a, b), 1.5) << px << "," << py;
    }
  // Keeps the loop above from passing on an almost empty picture.
  EXPECT_GT(inked, 300);
  EXPECT_EQ(decoded->pixel(0, 0).alpha, 0);
  EXPECT_EQ(decoded->pixel(599, 299).alpha, 0);
}

TEST_F(SignatureViewTest, LaterStrokesKeepTheEarlierInk) {
  stroke({30, 30}, {250, 30}, 20);
  stroke({30, 120}, {250, 120}, 20);
  const kit::Image& image = *pad->incrementalImage();
  // Pixel (280, 60) is point (140, 30), the middle of the first stroke; the next check reads the
  // middle of the second.
  EXPECT_GT(image.pixel(280, 60).alpha, 0);
  EXPECT_GT(image.pixel(280, 240).alpha, 0);
}

// A touch that draws nothing still leaves the pad's picture: transparent, the pad's
// size at the screen's scale, which the screens take as the signature given.
TEST_F(SignatureViewTest, ATouchThatDrawsNothingLeavesATransparentPicture) {
  const auto transparent = [&] {
    // A missing picture does not count as a transparent one.
    if (!pad->incrementalImage()) return false;
    const kit::Image& image = *pad->incrementalImage();
    const auto pixels = image.pixels();
    return image.width() == 600 && image.height() == 300 &&
           std::all_of(pixels.begin(), pixels.end(), [](const kit::Pixel& p) { return p.alpha == 0; });
  };
  // Three moves make four points with the touch down, one fewer than the five that complete a
  // curve in EachCurveEndsHalfwayToTheNextPoint.
  const std::pair<const char*, std::function<void()>> touches[] = {
      {"a tap", [&] { world.window().tap({100, 150}); }},
      {"a stroke too short for a curve", [&] { stroke({30, 50}, {60, 50}, 3); }},
      {"a finger that never moves",
       [&] {
         auto& window = world.window();
         window.touchDown({100, 150});
         // More moves than a curve needs, so it is the lack of movement, not of points, that
         // leaves this picture blank.
         for (int i = 0; i < 8; ++i) window.touchMove({100, 150});
         window.touchUp({100, 150});
       }},
      {"a stroke while drawing is stopped",
       [&] {
         pad->setStopDrawing(true);
         stroke({30, 50}, {250, 70}, 40);
         // The pad is shared with the stroke after the loop, which must be able to draw again.
         pad->setStopDrawing(false);
       }},
  };
  for (const auto& [what, touch] : touches) {
    SCOPED_TRACE(what);
    // Drops the picture the previous case left, so that each touch has to produce its own.
    pad->setIncrementalImage(std::nullopt);  // how screens clear a signature
    EXPECT_FALSE(pad->hasSignature());
    EXPECT_TRUE(pad->pngData().empty());
    touch();
    EXPECT_TRUE(pad->hasSignature());
    EXPECT_TRUE(transparent());
    EXPECT_FALSE(pad->pngData().empty());
    EXPECT_TRUE(pad->path().isEmpty());
  }
  // Ink drawn after a blank touch lands on the same picture.
  stroke({30, 50}, {250, 70}, 40);
  EXPECT_FALSE(transparent());
}

TEST_F(SignatureViewTest, EachCurveEndsHalfwayToTheNextPoint) {
  // Down at 0, then moves to 10, 20, 30, 40 (x in the pad): one curve from 0 to 35.
  auto& window = world.window();
  // Window (10, 150) is (0, 50) in the pad.
  window.touchDown({10, 150});
  for (int x : {10, 20, 30, 40}) window.touchMove({10.0 + x, 150});
  kit::RecordingCanvas canvas;
  // Drawn before the finger lifts, because lifting empties the path.
  pad->draw(canvas);
  auto strokes = canvas.all<kit::draw::StrokePath>();
  ASSERT_EQ(strokes.size(), 1u);
  ASSERT_EQ(strokes[0].path.size(), 2u);
  EXPECT_EQ(std::get<kit::path::Move>(strokes[0].path[0]).to, (kit::Point{0, 50}));
  auto curve = std::get<kit::path::Curve>(strokes[0].path[1]);
  EXPECT_EQ(curve.control1, (kit::Point{10, 50}));
  EXPECT_EQ(curve.control2, (kit::Point{20, 50}));
  // The curve ends at 30, halfway between the third point, 20, and the fifth, 40.
  EXPECT_EQ(curve.to, (kit::Point{30, 50}));
  EXPECT_EQ(canvas.commands()[0].state.lineWidth, 2);
  window.touchUp({50, 150});
}

TEST(CircleViewTest, FillsTheInscribedEllipseWhiteUnlessColoured) {
  auto circle = TWLCircleView::make({5, 5, 20, 10});
  kit::RecordingCanvas canvas;
  circle->draw(canvas);
  auto fills = canvas.all<kit::draw::FillPath>();
  ASSERT_EQ(fills.size(), 1u);
  const kit::CanvasState& state = canvas.commands()[0].state;
  EXPECT_EQ(state.fillColor, kit::Color::white());
  // The transform carries the unit circle onto the ellipse in the view's own 20 by 10 bounds, so
  // the frame's origin (5, 5) does not appear.
  EXPECT_EQ(state.transform.apply({1, 0}), (kit::Point{20, 5}));   // the right edge
  EXPECT_EQ(state.transform.apply({0, -1}), (kit::Point{10, 0}));  // the top

  circle->setFillColor(kit::Color::rgb(255, 0, 0));
  // Without this, commands()[0] would still be the white fill of the first drawing.
  canvas.clear();
  circle->draw(canvas);
  EXPECT_EQ(canvas.commands()[0].state.fillColor, kit::Color::rgb(255, 0, 0));
}

TEST(GoalBarRingTest, IsABandBetweenTheTwoRadiiFromTwelveOClock) {
  auto ring = RZGoalBarPercentLayer::make({0, 0, 177, 177});
  ring->setPercent(0.25);
  kit::RecordingCanvas canvas;
  ring->drawInContext(canvas);
  auto fills = canvas.all<kit::draw::FillPath>();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(canvas.commands()[0].state.fillColor, kit::Color::rgb(255, 127, 0));
  const auto& path = fills[0].path;
  ASSERT_EQ(path.size(), 4u);
  const double top = -std::numbers::pi / 2;
  // A quarter of the ring runs from -pi/2 at the top to -pi/2 + 0.25 * 2 pi = 0 at three o'clock.
  // The inner arc goes out, the outer arc comes back with the opposite direction flag, and the
  // line drops to the inner arc's start: 88.5 - 46.5 = 42.
  EXPECT_EQ(std::get<kit::path::Arc>(path[0]), (kit::path::Arc{{88.5, 88.5}, 46.5, top, 0, true}));
  EXPECT_EQ(std::get<kit::path::Arc>(path[1]), (kit::path::Arc{{88.5, 88.5}, 58.5, 0, top, false}));
  EXPECT_EQ(std::get<kit::path::Line>(path[2]).to, (kit::Point{88.5, 42}));

  ring->setColor(kit::Color::rgb(0, 128, 0));
  canvas.clear();
  ring->drawInContext(canvas);
  EXPECT_EQ(canvas.commands()[0].state.fillColor, kit::Color::rgb(0, 128, 0));
}

// The drawn controls as a picture of the screen shows them: each one's own drawing is
// in the picture where the control is.
TEST(DrawnControlsTest, ScreenPicturesShowWhatTheControlsDraw) {
  testing::ControlsWorld world;
  auto ring = RZGoalBarPercentLayer::make({20, 100, 117, 117});
  ring->setPercent(0.5);
  auto dot = TWLCircleView::make({200, 100, 40, 40});
  dot->setFillColor(kit::Color::rgb(0, 0, 255));
  auto pad = TWLLinearInterpView::make({20, 300, 280, 100});
  // The list's type is spelled out because the three pointers have different types and none could
  // be deduced.
  for (auto v : std::initializer_list<std::shared_ptr<kit::View>>{ring, dot, pad}) world.window().addSubview(v);
  // Height 350 is 50 in the pad, so the line passes through the sampled point (140, 50).
  world.window().drag({40, 350}, {280, 350}, 10);

  const kit::Image shot = kit::renderWindow(world.window(), 2);
  auto at = [&](const kit::View& v, kit::Point p) {
    // Converts from the view to the window, then to pixels: the dot's (20, 20) becomes (220, 120)
    // and is read at pixel (440, 240).
    const kit::Point w = v.convertTo(p, nullptr);
    return shot.pixel(static_cast<int>(w.x * 2), static_cast<int>(w.y * 2));
  };
  // Points are in each view's own coordinates. For the ring, 52.5 is midway between the radii 46.5
  // and 58.5, and an offset of 37 both ways is about 52.3 from the centre, so both samples fall
  // well inside the band.
  const struct {
    const kit::View* view;
    kit::Point point;
    kit::Pixel expected;
    const char* what;
  } cases[] = {
      {ring.get(), {58.5 + 52.5, 58.5}, kit::Pixel::from(kit::Color::rgb(255, 127, 0)), "the band at three o'clock"},
      {ring.get(), {58.5 + 37, 58.5 + 37}, kit::Pixel::from(kit::Color::rgb(255, 127, 0)), "the band below three"},
      {dot.get(), {20, 20}, kit::Pixel::from(kit::Color::rgb(0, 0, 255)), "the circle's middle"},
      {pad.get(), {140, 50}, kit::Pixel::from(kit::Color::black()), "the pad's line"},
  };
  for (const auto& c : cases) EXPECT_EQ(at(*c.view, c.point), c.expected) << c.what;
  // Half the ring runs from twelve through three to six o'clock, so nine o'clock stays unpainted.
  EXPECT_NE(at(*ring, {58.5 - 52.5, 58.5}), kit::Pixel::from(kit::Color::rgb(255, 127, 0))) << "only half the band";
}

}  // namespace
}  // namespace tarnwel
