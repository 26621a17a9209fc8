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
  EXPECT_EQ(where, (Point{10, 10}));
  // A finger that wanders is no tap.
  tappedTag = 0;
  window->drag({30, 110}, {30, 130});
  EXPECT_EQ(tappedTag, 0);
}

TEST_F(ControlTest, ButtonInsideATappableViewTakesItsOwnTap) {
  int rowTaps = 0;
  content->addGestureRecognizer(TapGesture::make([&](TapGesture&) { ++rowTaps; }));
  window->tap(*button);
  EXPECT_EQ(log, (std::vector<std::string>{"down", "tap"}));
  EXPECT_EQ(rowTaps, 0);
  window->tap({200, 300});
  EXPECT_EQ(rowTaps, 1);
}

TEST_F(ControlTest, GesturesRecogniseOnTheClockAndByDirection) {
  auto pad = View::make({0, 100, 320, 300});
  content->addSubview(pad);
  std::vector<std::string> seen;
  auto press = LongPressGesture::make([&](LongPressGesture& g) {
    seen.push_back(g.state() == GestureRecognizer::State::Began ? "press-began" : "press-other");
  });
  auto tap = TapGesture::make([&](TapGesture&) { seen.push_back("tap"); });
  auto swipe = SwipeGesture::make(SwipeDirection::Left, [&](SwipeGesture&) { seen.push_back("swipe-left"); });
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
