/*
 * Runs a navigation stack as the window's root and checks the order of life-cycle calls, the
 * screens left in the stack, the bar, modal presentation, keyboard focus and frames. The logging
 * screens write to one log owned by the fixture, and take() empties it, so a comparison covers
 * just the calls since the last take(). An operation without animation delivers its calls before
 * it returns; an animated one delivers the "will" calls at once and the "did" calls after the
 * runtime has advanced.
 */
#include "UiFixture.h"

#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <chrono>

using namespace std::chrono_literals;

namespace kit::testing {
namespace {

using Log = std::vector<std::string>;

// A screen that writes its life-cycle calls into a shared log.
class LoggingScreen : public Screen {
public:
  // The title comes from name_ because the parameter has already been moved from. The log is kept
  // by reference, so it must outlive any call made to the screen.
  LoggingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) { setTitle(name_); }
  const std::string& name() const { return name_; }

protected:
  void viewDidLoad() override { log_.push_back(name_ + ".load"); }
  // A trailing "~" marks an animated call, so the expected lists check the flag along with the
  // order.
  void viewWillAppear(bool a) override { log_.push_back(name_ + ".willAppear" + (a ? "~" : "")); }
  void viewDidAppear(bool a) override { log_.push_back(name_ + ".didAppear" + (a ? "~" : "")); }
  void viewWillDisappear(bool a) override { log_.push_back(name_ + ".willDisappear" + (a ? "~" : "")); }
  void viewDidDisappear(bool a) override { log_.push_back(name_ + ".didDisappear" + (a ? "~" : "")); }

private:
  std::string name_;
  Log& log_;
};

// Adds no behaviour; it is a separate type for firstOfType to find, and still counts as a
// LoggingScreen.
class OtherScreen : public LoggingScreen {
  using LoggingScreen::LoggingScreen;
};

class NavigationTest : public UiTest {
protected:
  // Must stay declared above a and nav: members are initialised in order, screen() binds a
  // reference to log, and nav is built from a.
  Log log;
  std::shared_ptr<LoggingScreen> screen(const std::string& name) { return std::make_shared<LoggingScreen>(name, log); }
  std::shared_ptr<LoggingScreen> a = screen("A");
  std::shared_ptr<NavigationStack> nav = NavigationStack::make(a);
  // The root appears during set-up, so A's load and appear calls are already in the log when a
  // test body starts; tests that don't want them call take() first.
  void SetUp() override { window->setRootScreen(nav); }
  Log take() { return std::exchange(log, {}); }
};

TEST_F(NavigationTest, RootAppearsWithTheWindow) {
  EXPECT_EQ(take(), (Log{"A.load", "A.willAppear", "A.didAppear"}));
  EXPECT_EQ(a->navigationStack(), nav);
  EXPECT_EQ(window->topScreen(), a);
  EXPECT_TRUE(a->view()->isDescendantOf(*window));
}

TEST_F(NavigationTest, PushAndPopDeliverTheLifeCycleInOrder) {
  take();
  auto b = screen("B");
  nav->push(b, false);
  EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_FALSE(nav->lastOperation().animated);
  // A stays in the stack, but its view has left the window.
  EXPECT_FALSE(a->view()->window());

  auto c = screen("C");
  nav->push(c, true);
  EXPECT_TRUE(nav->lastOperation().animated);
  EXPECT_EQ(take(), (Log{"C.load", "B.willDisappear~", "C.willAppear~"}));
  // The stack already holds the new screen while the animation is still running; only the "did"
  // calls wait for its end.
  EXPECT_EQ(nav->screens().size(), 3u);
  runtime.advance(1s);
  EXPECT_EQ(take(), (Log{"B.didDisappear~", "C.didAppear~"}));

  auto popped = nav->pop(true);
  EXPECT_EQ(popped, c);
  EXPECT_EQ(take(), (Log{"C.willDisappear~", "B.willAppear~"}));
  EXPECT_EQ(c->navigationStack(), nav);  // until the pop has finished
  runtime.advance(1s);
  EXPECT_EQ(take(), (Log{"C.didDisappear~", "B.didAppear~"}));
  EXPECT_EQ(c->navigationStack(), nullptr);
  EXPECT_EQ(nav->topScreen(), b);
  EXPECT_EQ(nav->pop(false), b);
  EXPECT_EQ(nav->pop(false), nullptr);  // never below the root
  EXPECT_EQ(nav->screens().size(), 1u);
}

TEST_F(NavigationTest, PopToScreenRootAndReplace) {
  auto b = screen("B"), c = screen("C"), d = screen("D");
  nav->push(b, false);
  nav->push(c, false);
  nav->push(d, false);
  take();
  // The removed screens come back in stack order, lowest first.
  auto popped = nav->popTo(*b, false);
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<Screen>>{c, d}));
  // The screens between get no calls.
  EXPECT_EQ(take(), (Log{"D.willDisappear", "B.willAppear", "D.didDisappear", "B.didAppear"}));
  // D is no longer in the stack, so nothing is popped and the result is empty.
  EXPECT_TRUE(nav->popTo(*d, false).empty());

  nav->push(c, false);
  take();
  EXPECT_EQ(nav->popToRoot(false).size(), 2u);
  EXPECT_EQ(take(), (Log{"C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear"}));

  auto e = screen("E");
  // The null entry and the second E are dropped. B goes underneath without appearing, so it gets
  // no calls, and A loses its parent because it is not in the new list.
  nav->setScreens({b, e, nullptr, e}, false);
  EXPECT_EQ(nav->screens(), (std::vector<std::shared_ptr<Screen>>{b, e}));
  EXPECT_EQ(take(), (Log{"E.load", "A.willDisappear", "E.willAppear", "A.didDisappear", "E.didAppear"}));
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(nav->lastOperation().kind, NavigationStack::Operation::Kind::Set);
}

TEST_F(NavigationTest, FindsScreensByTypeAndRefusesScreensOfOthers) {
  auto other = std::make_shared<OtherScreen>("O", log);
  nav->push(screen("B"), false);
  nav->push(other, false);
  EXPECT_EQ(nav->firstOfType<OtherScreen>(), other);
  // The stack is A, B, O and all three match this type; the search returns the lowest one.
  EXPECT_EQ(nav->firstOfType<LoggingScreen>(), a);
  EXPECT_EQ(nav->firstOfType<NavigationStack>(), nullptr);

  auto second = NavigationStack::make();
  // A refused push leaves the stack as it was and the screen with its present owner.
  second->push(other, false);  // already in a stack
  EXPECT_TRUE(second->screens().empty());
  nav->push(other, false);  // already here
  EXPECT_EQ(nav->screens().size(), 3u);
}

TEST_F(NavigationTest, BarShowsTitlesAndTheBackButtonPops) {
  auto b = screen("B");
  nav->push(b, false);
  auto bar = nav->navigationBar();
  runtime.drain();
  EXPECT_EQ(bar->titleLabel()->text(), "B");
  ASSERT_NE(bar->backButton(), nullptr);
  EXPECT_EQ(bar->backButton()->currentTitle(), "A");
  int taps = 0;
  // The item is changed while B is already on show; the bar has picked up both changes once the
  // runtime is drained, and the item's title then takes precedence over the screen's own "B".
  b->navigationItem().rightItems.push_back(BarItem::titled("编辑", [&] { ++taps; }));
  b->navigationItem().title = "卡片";
  runtime.drain();
  EXPECT_EQ(bar->titleLabel()->text(), "卡片");
  ASSERT_EQ(bar->rightItemViews().size(), 1u);
  window->tap(*bar->rightItemViews()[0]);
  EXPECT_EQ(taps, 1);
  window->tap(*bar->backButton());
  runtime.advance(1s);
  EXPECT_EQ(nav->topScreen(), a);
  nav->setNavigationBarHidden(true);
  EXPECT_TRUE(bar->isHidden());
}

// A title view stands centred in the bar's row, and one made taller than the row (a
// guess made before the bar could be measured) is fitted to it, never reaching below.
TEST_F(NavigationTest, ATitleViewStaysWithinTheBarsRow) {
  auto b = screen("B");
  auto menu = View::make({0, 0, 80, 64});
  b->navigationItem().titleView = menu;
  nav->push(b, false);
  runtime.drain();
  auto bar = nav->navigationBar();
  ASSERT_EQ(menu->superview(), bar);
  const Rect inBar = menu->frame();
  EXPECT_EQ(inBar.width(), 80);
  // The bar is 64 high and its row is the lower 44, so the 64-point view is cut to 44 and ends at
  // the bar's bottom edge; its width of 80 is kept.
  EXPECT_EQ(inBar.height(), 44);
  EXPECT_EQ(inBar.maxY(), bar->bounds().height());
  EXPECT_NEAR(inBar.midX(), bar->bounds().midX(), 0.5);
}

TEST_F(NavigationTest, SwipeBackAsksTheDelegate) {
  struct Guard : NavigationDelegate {
    bool allow = false;
    std::vector<std::string> shown;
    bool navigationShouldBeginSwipeBack(NavigationStack&) override { return allow; }
    void navigationDidShow(NavigationStack&, Screen& s, bool) override { shown.push_back(s.title()); }
  };
  auto guard = std::make_shared<Guard>();
  nav->setDelegate(guard);
  EXPECT_FALSE(nav->swipeBack());  // nothing to go back to
  nav->push(screen("B"), false);
  // There is a screen to go back to now, so this refusal comes from the delegate.
  EXPECT_FALSE(nav->swipeBack());
  guard->allow = true;
  EXPECT_TRUE(nav->swipeBack());
  EXPECT_TRUE(nav->lastOperation().animated);
  runtime.advance(1s);
  // A's first appearance is missing because the delegate was set after it; the "A" here is the
  // return from B.
  EXPECT_EQ(guard->shown, (std::vector<std::string>{"B", "A"}));
}

TEST_F(NavigationTest, NewPushDuringAnAnimatedOneFinishesItFirst) {
  take();
  auto b = screen("B"), c = screen("C");
  nav->push(b, true);
  nav->push(c, true);
  // The second push completes the first before C even loads, so B gets its didAppear before its
  // willDisappear.
  EXPECT_EQ(take(), (Log{"B.load", "A.willDisappear~", "B.willAppear~", "A.didDisappear~", "B.didAppear~", "C.load",
                         "B.willDisappear~", "C.willAppear~"}));
  runtime.advance(1s);
  EXPECT_EQ(take(), (Log{"B.didDisappear~", "C.didAppear~"}));
}

TEST_F(NavigationTest, ModalPresentationAndDismissalWithCompletion) {
  take();
  auto m = screen("M");
  auto wrapper = NavigationStack::make(m);
  bool presented = false;
  // A is inside nav, so nav becomes the presenting screen, as the checks below show. The wrapper
  // logs nothing itself, but the screen inside it gets the appearance calls.
  ASSERT_TRUE(a->present(wrapper, true, [&] { presented = true; }));
  EXPECT_EQ(take(), (Log{"M.load", "A.willDisappear~", "M.willAppear~"}));
  EXPECT_FALSE(presented);
  runtime.advance(1s);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (Log{"A.didDisappear~", "M.didAppear~"}));
  EXPECT_EQ(window->topScreen(), m);
  EXPECT_EQ(nav->presentedScreen(), wrapper);
  EXPECT_EQ(m->presentingScreen(), nav);
  EXPECT_EQ(m->navigationStack(), wrapper);
  EXPECT_FALSE(a->present(screen("X"), false));  // already presenting

  // A bare screen presented over the wrapper, then both dismissed from the bottom.
  auto top = screen("T");
  ASSERT_TRUE(m->present(top, false));
  take();
  bool dismissed = false;
  // One dismissal removes both the wrapper and T above it. M was already covered by T, so just T
  // and A get calls. Until the animation ends, nav still reports a presented screen.
  a->dismiss(true, [&] { dismissed = true; });
  EXPECT_EQ(take(), (Log{"T.willDisappear~", "A.willAppear~"}));
  EXPECT_NE(nav->presentedScreen(), nullptr);
  runtime.advance(1s);
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(take(), (Log{"T.didDisappear~", "A.didAppear~"}));
  EXPECT_EQ(nav->presentedScreen(), nullptr);
  EXPECT_EQ(top->presentingScreen(), nullptr);
  EXPECT_FALSE(m->view()->window());
  EXPECT_EQ(window->topScreen(), a);
}

TEST_F(NavigationTest, PresentedScreenDismissesItself) {
  auto m = screen("M");
  a->present(m, false);
  take();
  int done = 0;
  // M presents nothing itself, so the call dismisses M. Without animation the completion has run
  // by the time dismiss returns.
  m->dismiss(false, [&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_EQ(take(), (Log{"M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear"}));
  m->dismiss(false, [&] { ++done; });  // nothing left to dismiss
  // The completion is not called when there was nothing to dismiss.
  EXPECT_EQ(done, 1);
}

// A form screen: its field asks for the keyboard while the view loads, and it is the
// field's delegate.
class FormScreen : public Screen, public TextFieldDelegate {
public:
  std::shared_ptr<TextField> field = TextField::make({0, 100, 200, 30});
  int layouts = 0;
  bool returned = false;

protected:
  void viewDidLoad() override {
    view()->addSubview(field);
    field->setDelegate(weakAs<TextFieldDelegate>());
    field->becomeFirstResponder();
  }
  void viewDidLayoutSubviews() override { ++layouts; }
  // The single "=" is intended: it records the call and answers true in one step.
  bool textFieldShouldReturn(TextField&) override { return returned = true; }
};

TEST_F(NavigationTest, FieldAskingForTheKeyboardBeforeItsScreenShowsGetsItWhenShown) {
  auto form = std::make_shared<FormScreen>();
  // Asking for the view loads it, which runs viewDidLoad outside any window. The field's request
  // can't be granted yet, but it is remembered and met by the push.
  form->view();
  EXPECT_FALSE(form->field->isFirstResponder());
  nav->push(form, false);
  EXPECT_TRUE(form->field->isFirstResponder());
  form->field->pressReturn();
  EXPECT_TRUE(form->returned);
  runtime.drain();
  EXPECT_EQ(form->layouts, 1);
  // Each layout request followed by a drain adds exactly one layout pass.
  form->view()->setNeedsLayout();
  runtime.drain();
  EXPECT_EQ(form->layouts, 2);
  // Leaving the window takes the keyboard away.
  nav->pop(false);
  EXPECT_EQ(ui.firstResponder(), nullptr);
}

TEST_F(NavigationTest, ScreensFollowTheProfile) {
  EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(nav->navigationBar()->frame(), (Rect{0, 0, 320, 64}));
  ui.setProfile(ScreenProfile::phone480("6.1"));
  runtime.drain();
  // Before system 7 screens sit below the status bar and the content below the bar.
  EXPECT_EQ(nav->view()->frame(), (Rect{0, 20, 320, 460}));
  // The frame is relative to nav's view, which already starts below the 20-point status bar: 480 -
  // 20 = 460, and 460 - 44 for the bar leaves 416.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 44, 320, 416}));
  EXPECT_FALSE(ui.profile().isAtLeast7());
  EXPECT_TRUE(ScreenProfile::phone736().systemVersionAtLeast("7.1.2"));
  // Pixels are points times the scale: 320 by 568 at 2x.
  EXPECT_EQ(ScreenProfile::phone568().pixelSize(), (Size{640, 1136}));
}

}  // namespace
}  // namespace kit::testing
