/*
 * Checks views as a tree and as geometry: who takes a touch, how points pass through bounds and
 * transforms, subview order, layout passes, animations, autoresizing and text measuring. Views
 * that need a window, touches or display passes go into the fixture's content; the others stay
 * detached. Layout and animation tests move the runtime by draining or advancing it, so their
 * results do not depend on real time. The table tests build a fresh view for each case, and where
 * a parent is shared it is set back before the next one.
 */
#include "UiFixture.h"

#include "kit/ui/Label.h"

#include <chrono>
#include <cmath>
#include <numbers>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

class ViewTest : public UiTest {};

struct HitCase {
  const char* name;
  // Runs after both views are in the tree and just before the touch, so a case states only how it
  // differs from the plain setup.
  std::function<void(View& panel, View& child)> setup;
  Point at;  // window coordinates
  const char* expected;  // "child", "panel", "content"
};

TEST_F(ViewTest, HitTestingFollowsWhatUsersExpect) {
  // The panel covers 0 to 200 and the child 40 to 80 on both axes. Transforms work about the
  // view's centre: scaled by 2, the child covers 20 to 100, so {25, 25} hits it; moved by 100, it
  // covers 140 to 180 across, so {60, 60} falls through to the panel. An alpha of 0.01 is still
  // enough to take touches, 0.009 is not.
  const HitCase cases[] = {
      {"plain child", [](View&, View&) {}, {60, 60}, "child"},
      {"panel beside the child", [](View&, View&) {}, {150, 150}, "panel"},
      {"hidden child", [](View&, View& c) { c.setHidden(true); }, {60, 60}, "panel"},
      {"nearly transparent child", [](View&, View& c) { c.setAlpha(0.009); }, {60, 60}, "panel"},
      {"child at 0.01 alpha", [](View&, View& c) { c.setAlpha(0.01); }, {60, 60}, "child"},
      {"child without interaction", [](View&, View& c) { c.setUserInteractionEnabled(false); }, {60, 60}, "panel"},
      {"panel without interaction hides its child", [](View& p, View&) { p.setUserInteractionEnabled(false); },
       {60, 60}, "content"},
      {"hidden panel hides its child", [](View& p, View&) { p.setHidden(true); }, {60, 60}, "content"},
      // The child reaches out of the panel: the part outside takes no touch.
      {"child outside its panel", [](View&, View& c) { c.setFrame({150, 150, 100, 100}); }, {230, 230}, "content"},
      {"child inside, near its panel's edge", [](View&, View& c) { c.setFrame({150, 150, 100, 100}); },
       {190, 190}, "child"},
      {"scaled child", [](View&, View& c) { c.setTransform(Transform::scale(2, 2)); }, {25, 25}, "child"},
      {"translated child", [](View&, View& c) { c.setTransform(Transform::translation(100, 0)); }, {60, 60},
       "panel"},
      {"translated child at its new place", [](View&, View& c) { c.setTransform(Transform::translation(100, 0)); },
       {160, 60}, "child"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto panel = View::make({0, 0, 200, 200});
    auto child = View::make({40, 40, 40, 40});
    panel->addSubview(child);
    content->addSubview(panel);
    c.setup(*panel, *child);
    auto hit = window->hitTest(c.at);
    // Naming the view makes a failure readable; "other" also covers a hit on nothing.
    std::string got = hit == child ? "child" : hit == panel ? "panel" : hit == content ? "content" : "other";
    EXPECT_EQ(got, c.expected);
    // Left in place, this panel would stay in content beneath the next case's and could take
    // touches meant for content.
    panel->removeFromSuperview();
  }
}

TEST_F(ViewTest, ConvertsPointsThroughBoundsOriginsAndTransforms) {
  auto scroller = View::make({10, 20, 100, 100});
  scroller->setBounds({0, 50, 100, 100});  // scrolled down by 50
  auto inner = View::make({5, 60, 20, 20});
  scroller->addSubview(inner);
  content->addSubview(scroller);
  // Null stands for the window. Going up, the bounds origin is taken off and the frame's origin
  // added: 5 + 10 = 15 across, 60 - 50 + 20 = 30 down.
  EXPECT_EQ(inner->convertTo(Point{0, 0}, nullptr), (Point{15, 30}));
  EXPECT_EQ(inner->convertFrom(Point{15, 30}, nullptr), (Point{0, 0}));
  // Stops in the scroller's own bounds coordinates, so its scroll offset is not taken off: (5 + 1,
  // 60 + 1).
  EXPECT_EQ(inner->convertTo(Point{1, 1}, scroller.get()), (Point{6, 61}));

  auto turned = View::make({100, 100, 40, 20});
  turned->setTransform(Transform::rotation(std::numbers::pi / 2));
  content->addSubview(turned);
  // The centre is (120, 110) and the point lies 20 to its right. With y growing downwards, a
  // quarter turn puts it 20 below: (120, 130).
  Point p = turned->convertTo(Point{40, 10}, nullptr);  // the right edge's middle turns to the bottom
  EXPECT_NEAR(p.x, 120, 1e-9);
  EXPECT_NEAR(p.y, 130, 1e-9);
  Rect f = turned->frame();
  // The frame is the box around the turned view, so 40 x 20 reads as 20 x 40. The checks allow a
  // tolerance because the cosine of pi / 2 is not exactly zero in floating point.
  EXPECT_NEAR(f.width(), 20, 1e-9);
  EXPECT_NEAR(f.height(), 40, 1e-9);
}

// Under a transform, setFrame and frame() agree: what is set is what is read back, and
// setting the frame a view already has changes nothing (its bounds keep their size).
TEST_F(ViewTest, SetFrameUnderATransformGivesThatFrameBack) {
  struct Case {
    const char* name;
    Transform transform;
    Rect frame;
  };
  const Case cases[] = {
      {"shrunk to 0.8", Transform::scale(0.8, 0.8), {0, 0, 320, 568}},
      {"stretched unevenly", Transform::scale(2, 0.5), {10, 20, 100, 40}},
      {"turned a quarter", Transform::rotation(std::numbers::pi / 2), {100, 100, 20, 40}},
      {"turned a little", Transform::rotation(0.3), {50, 50, 120, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = View::make({0, 0, 200, 100});
    v->setTransform(c.transform);
    // The transform is already set, so the bounds have to be worked back from the frame: at 0.8, a
    // frame of 320 x 568 needs bounds of 400 x 710.
    v->setFrame(c.frame);
    Rect f = v->frame();
    EXPECT_NEAR(f.x(), c.frame.x(), 1e-9);
    EXPECT_NEAR(f.y(), c.frame.y(), 1e-9);
    EXPECT_NEAR(f.width(), c.frame.width(), 1e-9);
    EXPECT_NEAR(f.height(), c.frame.height(), 1e-9);
    // Catches a setFrame that copies the frame's size into the bounds: at 0.8 the width would drop
    // from 400 to 320.
    Size before = v->bounds().size;
    v->setFrame(v->frame());
    EXPECT_NEAR(v->bounds().width(), before.width, 1e-9);
    EXPECT_NEAR(v->bounds().height(), before.height, 1e-9);
  }
  // A screen shrunk to 0.8 with its bounds moved aside keeps both when it is framed again
  // at the full screen (as a navigation stack does when the screen is shown again).
  auto shrunk = View::make({0, 0, 320, 568});
  shrunk->setTransform(Transform::scale(0.8, 0.8));
  // 400 x 710 at 0.8 is 320 x 568, so the frame set next is the one the view already has; neither
  // the moved origin nor the centre may change.
  shrunk->setBounds({262.4, -56.8, 400, 710});
  shrunk->setFrame({0, 0, 320, 568});
  EXPECT_EQ(shrunk->bounds().origin, (Point{262.4, -56.8}));
  EXPECT_NEAR(shrunk->bounds().width(), 400, 1e-9);
  EXPECT_NEAR(shrunk->bounds().height(), 710, 1e-9);
  EXPECT_EQ(shrunk->center(), (Point{160, 284}));
}

TEST_F(ViewTest, SubviewOrderOperations) {
  auto parent = View::make();
  auto a = View::make(), b = View::make(), c = View::make(), d = View::make();
  a->setTag(1), b->setTag(2), c->setTag(3), d->setTag(4);
  parent->addSubview(a);
  parent->addSubview(b);
  parent->addSubview(c);
  // Reads the order from back to front, afresh at each call.
  auto tags = [&] {
    std::string s;
    for (auto& v : parent->subviews()) s += std::to_string(v->tag());
    return s;
  };
  parent->insertSubview(d, 1);
  EXPECT_EQ(tags(), "1423");
  // a is already a subview, so it moves rather than appearing twice: taken out of 1423 it leaves
  // 423, then goes in after 3.
  parent->insertSubviewAbove(a, *c);
  EXPECT_EQ(tags(), "4231");
  parent->insertSubviewBelow(a, *d);
  EXPECT_EQ(tags(), "1423");
  parent->bringSubviewToFront(*a);
  EXPECT_EQ(tags(), "4231");
  parent->sendSubviewToBack(*c);
  EXPECT_EQ(tags(), "3421");
  b->removeFromSuperview();
  EXPECT_EQ(tags(), "341");
  EXPECT_EQ(b->superview(), nullptr);

  // Moving a view to another parent takes it from the first.
  auto other = View::make();
  other->addSubview(c);
  EXPECT_EQ(tags(), "41");
  EXPECT_EQ(c->superview(), other);
  // No cycles.
  c->addSubview(other);
  EXPECT_EQ(other->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirst) {
  auto top = View::make();
  auto branch = View::make();
  auto deep = View::make();
  auto shallow = View::make();
  deep->setTag(7);
  shallow->setTag(7);
  branch->addSubview(deep);
  top->addSubview(branch);
  top->addSubview(shallow);
  // The whole of branch is searched before its sibling, so deep wins although shallow is nearer to
  // the top.
  EXPECT_EQ(top->viewWithTag(7), deep);
  EXPECT_EQ(top->viewWithTag(8), nullptr);
  top->setTag(7);
  // The view itself is looked at before its subviews.
  EXPECT_EQ(top->viewWithTag(7), top);
}

class CountingView : public View {
public:
  using View::View;
  int layouts = 0;
  // Counts the passes and arranges nothing.
  void layoutSubviews() override { ++layouts; }
};

TEST_F(ViewTest, LayoutRunsInTheDisplayPassOrWhenAskedAndOnlyWhenMarked) {
  auto v = std::make_shared<CountingView>(Rect{0, 0, 50, 50});
  content->addSubview(v);
  runtime.drain();
  EXPECT_EQ(v->layouts, 1);
  v->setFrame({10, 10, 50, 50});  // moved, not resized
  runtime.drain();
  EXPECT_EQ(v->layouts, 1);
  // The size changes here (width 50 to 60), which marks the view for layout; the move before it
  // did not.
  v->setFrame({10, 10, 60, 50});
  runtime.drain();
  EXPECT_EQ(v->layouts, 2);
  v->setNeedsLayout();
  // The first call lays out and clears the mark, so the second finds nothing to do: one more pass,
  // not two.
  v->layoutIfNeeded();
  v->layoutIfNeeded();
  EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewTest, SizeToFitUsesTheTextMetrics) {
  auto label = Label::make({5, 5, 0, 0}, "余额12ab");
  label->setFont(Font::system(10));
  label->sizeToFit();
  // 2 CJK at 10, 2 digits at 5.5, 2 letters at 5 (the kit's text metrics).
  EXPECT_EQ(label->frame(), (Rect{5, 5, 41, 12}));
  label->setNumberOfLines(0);
  // Zero lines means no limit. At width 20, 余额 fills the first line and 12ab needs 11 + 10 = 21,
  // so it breaks once more: three lines of 12.
  EXPECT_EQ(label->sizeThatFits({20, 0}), (Size{20, 36}));
  label->setFrame({0, 0, 20, 100});
  EXPECT_EQ(label->lineCount(), 3);
}

TEST_F(ViewTest, AnimationsApplyTheirChangesWhenTheyEndOnTheClock) {
  auto v = View::make({0, 0, 10, 10});
  content->addSubview(v);
  std::vector<std::string> log;
  // The two times add up to 400 ms. Nothing is interpolated on the way: alpha reads 1 until 399 ms
  // and jumps to 0.5 at 400. The closures hold references to locals, so the animation has to end
  // within the test.
  View::animate(300ms, 100ms, AnimationCurve::Linear, [&] { v->setAlpha(0.5); },
                [&](bool finished) { log.push_back(finished ? "done" : "cut"); });
  EXPECT_EQ(v->alpha(), 1);
  EXPECT_EQ(View::animationsInFlight(), 1);
  runtime.advance(399ms);
  EXPECT_EQ(v->alpha(), 1);
  EXPECT_TRUE(log.empty());
  runtime.advance(1ms);
  EXPECT_EQ(v->alpha(), 0.5);
  EXPECT_EQ(log, std::vector<std::string>{"done"});
  EXPECT_EQ(View::animationsInFlight(), 0);
}

TEST_F(ViewTest, ZeroLengthAndNestedAnimationsApplyAtOnce) {
  auto v = View::make({0, 0, 10, 10});
  bool done = false;
  // With no length, both the changes and the completion run before animate returns.
  View::animate(0ms, [&] { v->setTag(1); }, [&](bool) { done = true; });
  EXPECT_EQ(v->tag(), 1);
  EXPECT_TRUE(done);

  int innerAt = -1;
  View::animate(200ms, [&] {
    v->setTag(2);
    // This runs inside the outer changes, at 200 ms, and takes effect there and then instead of
    // 500 ms later. The completion reads tag 2, so it ran after the outer tag was set; -1 would
    // mean it never ran.
    View::animate(500ms, [&] { v->setAlpha(0.2); }, [&](bool) { innerAt = v->tag(); });
  });
  runtime.advance(200ms);
  EXPECT_EQ(v->alpha(), 0.2);
  EXPECT_EQ(innerAt, 2);
  runtime.advance(1s);
  EXPECT_EQ(View::animationsInFlight(), 0);
}

}  // namespace
}  // namespace kit::testing

namespace kit::testing {
namespace {

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
  auto parent = View::make({0, 0, 300, 200});
  struct Case {
    unsigned mask;
    Rect expected;
  };
  // The parent grows by 100 each way. Across, the child has 50 to its left, 100 of width and 150
  // to its right, and the flexible parts share the growth in proportion: margins of 50 and 150 get
  // 25 and 75, so x becomes 75. A part flexible alone takes it all: 50 + 100 = 150.
  const Case cases[] = {
      {AutoresizeNone, {50, 50, 100, 100}},
      {FlexibleSize, {50, 50, 200, 200}},  // pinned to all edges
      {FlexibleLeftMargin | FlexibleTopMargin, {150, 150, 100, 100}},
      {FlexibleLeftMargin | FlexibleRightMargin, {75, 50, 100, 100}},  // margins 50 and 150 share 100
      {FlexibleWidth | FlexibleRightMargin, {50, 50, 140, 100}},  // width 100 to margin 150: 40 of 100
  };
  for (const auto& c : cases) {
    // Shrinks the parent back while it has no child, so that the new child sees only the growth
    // below.
    parent->setFrame({0, 0, 300, 200});
    auto child = View::make({50, 50, 100, 100});
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame({0, 0, 400, 300});
    EXPECT_EQ(child->frame(), c.expected) << c.mask;
    child->removeFromSuperview();
  }
}

TEST_F(ViewTest, AttributedTextMeasuresEachRunInItsFont) {
  auto label = Label::make();
  label->setFont(Font::system(10));
  AttributedText text;
  text.append("共").append("12", Color::rgb(255, 0, 0), Font::boldSystem(20)).append("笔");
  label->setAttributedText(text);
  EXPECT_EQ(label->text(), "共12笔");
  // The bold run is 5 % wider: 10 + 2 x 11 x 1.05 + 10.
  EXPECT_EQ(label->sizeThatFits({}), (Size{44, 24}));
  text.lineSpacing = 6;
  text.append("\n第二行");
  label->setAttributedText(text);
  label->setNumberOfLines(0);
  // The second line has only the label's font of size 10 but is counted at 24 too, with the
  // spacing once between the two.
  EXPECT_EQ(label->sizeThatFits({}).height, 24 + 6 + 24);
  label->setText("plain");
  // Setting plain text drops the attributed text, so the two never disagree.
  EXPECT_FALSE(label->attributedText());
}

}  // namespace
}  // namespace kit::testing
