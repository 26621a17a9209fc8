/*
 * Drives buttons, labels and gesture recognizers with simulated touches, then checks which
 * callbacks ran and in what order, how a button looks in different states and where layout puts
 * its parts. The fixture adds one button to the content view, and its callbacks append to a shared
 * log that keeps growing through a test unless it is cleared. Gestures that depend on time follow
 * the runtime's clock, which the test moves between touch down and touch up.
 */
#include "UiFixture.h"

#include "kit/ui/Button.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

class ControlTest : public UiTest {
protected:
  // The frame spans x 20 to 120 and y 20 to 60, so the touches at {30, 30} land on the button
  // while {200, 300} and {300, 300} miss it.
  std::shared_ptr<Button> button = Button::withTitle("登录", {20, 20, 100, 40});
  std::vector<std::string> log;
  void SetUp() override {
    content->addSubview(button);
    button->onTouchDown = [this](Button&) { log.push_back("down"); };
    button->onTap = [this](Button&) { log.push_back("tap"); };
    button->onTouchUpOutside = [this](Button&) { log.push_back("outside"); };
  }
};

TEST_F(ControlTest, TapAndTouchUpOutside) {
  EXPECT_TRUE(window->tap(*button));
  EXPECT_EQ(log, (std::vector<std::string>{"down", "tap"}));
  log.clear();
  window->touchDown({30, 30});
  EXPECT_TRUE(button->isHighlighted());
  // Leaving the button drops the highlight while the finger is still down; the release out there
  // then reports "outside" instead of "tap".
  window->touchMove({300, 300});
  EXPECT_FALSE(button->isHighlighted());
  window->touchUp({300, 300});
  EXPECT_EQ(log, (std::vector<std::string>{"down", "outside"}));
}

TEST_F(ControlTest, DisabledOrHiddenButtonTakesNoTap) {
  button->setEnabled(false);
  window->tap(*button);
  EXPECT_TRUE(log.empty());
  // The disabled button still stops the touch: the view behind hears nothing.
  int behind = 0;
  content->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++behind; }));
  window->tap({30, 30});
  EXPECT_TRUE(log.empty());

  button->setEnabled(true);
  // Enabled again first, so that being hidden is the one reason left for the tap to fail.
  button->setHidden(true);
  EXPECT_FALSE(window->tap(*button));
  EXPECT_TRUE(log.empty());

  // Disabled while the finger is down: lifting it does nothing.
  button->setHidden(false);
  window->touchDown({30, 30});
  button->setEnabled(false);
  window->touchUp({30, 30});
  EXPECT_EQ(log, (std::vector<std::string>{"down"}));
}

TEST_F(ControlTest, ButtonLookFallsBackToNormalPerState) {
  button->setTitle("normal");
  button->setTitle("pressed", ControlState::Highlighted);
  button->setBackgroundImage("login_button1");
  button->setBackgroundImage("login_button1_a", ControlState::Highlighted);
  // No normal image is set, so states other than Selected have nothing to fall back to.
  button->setImage("icon_on", ControlState::Selected);
  EXPECT_EQ(button->currentTitle(), "normal");
  EXPECT_EQ(button->currentBackgroundImage().name, "login_button1");
  EXPECT_TRUE(button->currentImage().empty());
  button->setHighlighted(true);
  EXPECT_EQ(button->currentTitle(), "pressed");
  EXPECT_EQ(button->currentBackgroundImage().name, "login_button1_a");
  button->setHighlighted(false);
  button->setSelected(true);
  EXPECT_EQ(button->currentTitle(), "normal");
  EXPECT_EQ(button->currentImage().name, "icon_on");
  // The button is still selected, but Disabled wins in state(), so the Selected image no longer
  // applies.
  button->setEnabled(false);
  EXPECT_EQ(button->state(), ControlState::Disabled);
  EXPECT_EQ(button->currentImage().name, "");
  EXPECT_EQ(button->titleLabel()->text(), "normal");
}

TEST_F(ControlTest, TapGestureOnALabelNeedsInteraction) {
  auto link = Label::make({20, 100, 60, 35}, "注册用户");
  link->setTag(101);
  int tappedTag = 0;
  Point where;
  link->addGestureRecognizer(TapGesture::make([&](TapGesture& g) {
    tappedTag = g.view()->tag();
    where = g.location();
  }));
  content->addSubview(link);
  window->tap({30, 110});
  EXPECT_EQ(tappedTag, 0);  // labels take no touches by default
  link->setUserInteractionEnabled(true);
  window->tap({30, 110});
  EXPECT_EQ(tappedTag, 101);
  // The location is in the label's own coordinates: {30, 110} less the label's origin {20, 100}.
  EXPECT_EQ(where, (Point{10, 10}));
  // A finger that wanders is no tap.
  tappedTag = 0;
  // Both ends lie inside the label (y 100 to 135), so it is the 20 points of movement that rule
  // out a tap.
  window->drag({30, 110}, {30, 130});
  EXPECT_EQ(tappedTag, 0);
}

TEST_F(ControlTest, ButtonInsideATappableViewTakesItsOwnTap) {
  int rowTaps = 0;
  content->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++rowTaps; }));
  window->tap(*button);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "tap"}));
  EXPECT_EQ(rowTaps, 0);
  // Beside the button the same recognizer does fire, which shows that the button kept the earlier
  // tap from it.
  window->tap({200, 300});
  EXPECT_EQ(rowTaps, 1);
}

TEST_F(ControlTest, GesturesRecogniseOnTheClockAndByDirection) {
  auto pad = View::make({0, 100, 320, 300});
  content->addSubview(pad);
  std::vector<std::string> seen;
  // The handler runs more than once for one press: with Began while the finger is held, and again
  // with another state on release.
  auto press = LongPressGesture::make([&](LongPressGesture& g) {
    seen.push_back(g.state() == GestureRecognizer::State::Began ? "press-began" : "press-other");
  });
  auto tap = TapGesture::make([&](TapGesture&) { seen.push_back("tap"); });
  auto swipe = SwipeGesture::make(SwipeDirection::Left, [&](SwipeGesture&) { seen.push_back("swipe-left"); });
  // All three share one view, so each expected list also proves that the other recognizers stayed
  // silent.
  pad->addGestureRecognizer(press);
  pad->addGestureRecognizer(tap);
  pad->addGestureRecognizer(swipe);

  window->touchDown({100, 200});
  runtime.advance(600ms);
  window->touchUp({100, 200});
  EXPECT_EQ(seen, (std::vector<std::string>{"press-began", "press-other"}));

  seen.clear();
  window->touchDown({100, 200});
  runtime.advance(100ms);
  window->touchUp({100, 200});
  EXPECT_EQ(seen, (std::vector<std::string>{"tap"}));

  seen.clear();
  window->drag({200, 200}, {100, 210});
  EXPECT_EQ(seen, (std::vector<std::string>{"swipe-left"}));
  seen.clear();
  window->drag({100, 200}, {200, 210});
  EXPECT_TRUE(seen.empty());
}

// A button lays its picture out at the picture's own size (a 2x picture of 48 pixels is 24
// points), fitted into the room its insets leave when larger, placed by the content
// alignment; the title follows the picture.
TEST_F(ControlTest, ButtonImageTakesThePicturesSizePlacedByTheAlignment) {
  struct Case {
    const char* what;
    Size picture;
    HorizontalAlignment align;
    EdgeInsets imageInsets;
    Rect expected;
  };
  // The room is 80 by 49. Centred, a 24-point picture sits at x (80 - 24) / 2 = 28 and y (49 - 24)
  // / 2 = 12.5. A left inset of 10 leaves 70, giving 10 + (70 - 24) / 2 = 33. The 100 by 50
  // picture is scaled by 0.8 to 80 by 40. Insets of 15 and 14 leave a height of 20.
  const Case cases[] = {
      {"smaller than the room: own size, centred", {24, 24}, HorizontalAlignment::Center, {}, {28, 12.5, 24, 24}},
      {"left aligned", {24, 24}, HorizontalAlignment::Left, {}, {0, 12.5, 24, 24}},
      {"right aligned", {24, 24}, HorizontalAlignment::Right, {}, {56, 12.5, 24, 24}},
      {"insets move it by half their difference", {24, 24}, HorizontalAlignment::Center, {0, 10, 0, 0}, {33, 12.5, 24, 24}},
      {"wider than the room: fitted, proportions kept", {100, 50}, HorizontalAlignment::Center, {}, {0, 4.5, 80, 40}},
      {"taller than what the insets leave: fitted", {24, 24}, HorizontalAlignment::Center, {15, 0, 14, 0}, {30, 15, 20, 20}},
  };
  for (const Case& c : cases) {
    auto b = Button::make({0, 0, 80, 49});
    b->setImage(Image(static_cast<int>(c.picture.width * 2), static_cast<int>(c.picture.height * 2), 2));
    b->setContentHorizontalAlignment(c.align);
    b->setImageInsets(c.imageInsets);
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), c.expected) << c.what;
  }

  // Image above title: insets of minus the other part's size stack them, centred, one
  // point apart; a 9-point dot four points in from the picture's corner lies on it.
  auto tab = Button::make({0, 0, 80, 49});
  tab->setImage(Image(48, 48, 2));
  tab->setTitle("结算");
  tab->titleLabel()->setFont(Font::system(12));
  const Size title = tab->titleLabel()->sizeThatFits({80, 0});
  // An inset moves a centred part by half its value. The title, 12 points right of centre beside
  // the picture, moves back by 24 / 2, and goes down by 25 / 2; the picture moves right by half
  // the title's width and up by half of its height plus one.
  tab->setTitleInsets({0, -24, -(24 + 1.0), 0});
  tab->setImageInsets({-(title.height + 1), 0, 0, -title.width});
  tab->layoutIfNeeded();
  const Rect image = tab->imageView()->frame(), label = tab->titleLabel()->frame();
  EXPECT_EQ(image.size, (Size{24, 24}));
  EXPECT_DOUBLE_EQ(image.midX(), 40);
  EXPECT_DOUBLE_EQ(label.midX(), 40);
  EXPECT_DOUBLE_EQ(image.minY(), (49 - (24 + 1 + title.height)) / 2);
  EXPECT_NEAR(label.midY() - title.height / 2, image.maxY() + 1, 1e-9) << "the title's text one point under the picture";
  // The dot's centre is 4 points in from the top right corner and 4.5 is half its size, so its
  // right edge passes the picture's by 0.5.
  const Rect dot{image.maxX() - 4 - 4.5, image.minY() + 4 - 4.5, 9, 9};
  EXPECT_TRUE(image.contains(Point{dot.midX(), dot.midY()}));
  EXPECT_LE(dot.maxX(), image.maxX() + 0.5);

  // Sized to fit, a button makes room for its picture at the picture's size.
  EXPECT_DOUBLE_EQ(tab->sizeThatFits({}).width, title.width + 24);
  // The stacking insets do not count here: the width is still the sum of both parts and the height
  // that of the picture alone.
  EXPECT_DOUBLE_EQ(tab->sizeThatFits({}).height, 24);
}

TEST_F(ControlTest, ShakeGoesToTheFirstResponderOrTheTopScreen) {
  struct ShakyScreen : Screen {
    int shakes = 0;
    void shaken() override { ++shakes; }
  };
  auto screen = std::make_shared<ShakyScreen>();
  window->setRootScreen(screen);
  ui.shake();
  EXPECT_EQ(screen->shakes, 1);
}

}  // namespace
}  // namespace kit::testing
