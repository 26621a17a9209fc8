// The red-envelope entrance: the home tile behind the service's flag, the home's and
// the send choice's buttons, and the rules page presented and dismissed.
#include "kit/core/Defaults.h"
#include "kit/gfx/RecordingCanvas.h"
#include "kit/testing/ScreenDump.h"
#include "kit/ui/Ui.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Rule.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolState.h"

#include "../support/HomeScreenApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tarnwel {
namespace {

using RehHomeApp = testing::HomeScreenApp<TWLConvenienceMainViewController>;

// The red-envelope home over the main home, reached by its page tag.
struct RehApp : RehHomeApp {
  // The flag and the help list are in place before start(), and the sign-in comes before the page
  // is opened. Only "gift.info" gets an address, so the rules page has something to load while the
  // questions page finds none.
  RehApp() {
    AppContext::current().toolState().redPacketsFlag = true;
    defaults().setDictionary("kTWLHelpInfoList", {{"gift.info", "https://help.test/gift"}});
    start();
    TWLTool::hasLogin(true);
    home()->navigateToPage(1045);
    settle();
  }
  std::shared_ptr<TWLRedEnvelope_Scene_HomePage> envelopeHome() { return topAs<TWLRedEnvelope_Scene_HomePage>(); }
  // The screen's own button of the tag (the top bar's back button, also tagged 0, is not one).
  std::shared_ptr<kit::Button> button(const TWLBaseViewController& screen, int tag) {
    // A depth-first walk that keeps the first match: once found is set, later buttons no longer
    // replace it, though the walk runs on. The lambda is held in a std::function so that it can
    // call itself. A hidden button is passed over, but its subviews are still searched.
    std::shared_ptr<kit::Button> found;
    std::function<void(const std::shared_ptr<kit::View>&)> walk = [&](const std::shared_ptr<kit::View>& v) {
      if (auto b = std::dynamic_pointer_cast<kit::Button>(v);
          b && b->tag() == tag && b != screen.backButton() && !b->isHidden() && !found)
        found = b;
      for (auto& child : v->subviews()) walk(child);
    };
    // The screen's view must be loaded by now, since the walk reads the subviews of whatever it is
    // given.
    walk(screen.viewIfLoaded());
    return found;
  }
};

TEST(RedEnvelopeHomeTest, TheTileOpensTheHomeOnlyWithTheFlagSet) {
  // Each value gets an app of its own, so the stack and notice left by one turn cannot decide the
  // other.
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    RehHomeApp app;
    AppContext::current().toolState().redPacketsFlag = flag;
    app.start();
    TWLTool::hasLogin(true);
    app.home()->navigateToPage(1045);
    // Read before settle(), straight after the navigation: with the flag off, the notice stands in
    // for the home.
    EXPECT_EQ(app.developingShown(), !flag);
    app.settle();
    auto envelopes = app.topAs<TWLRedEnvelope_Scene_HomePage>();
    EXPECT_EQ(envelopes != nullptr, flag);
    if (flag) {
      EXPECT_FALSE(app.stack().lastOperation().animated);
      EXPECT_EQ(envelopes->titleText(), "红包");
      EXPECT_TRUE(envelopes->bottomMenuView()->isHidden());
    }
  }
}

TEST(RedEnvelopeHomeTest, HomeButtonsOpenTheirScreens) {
  // One row for each button tag. The predicate recognises the screen that came up, and presented
  // picks where to look for it and how to close it again.
  struct Case {
    int tag;
    // Presented in a stack of its own (its root checked), or pushed.
    std::function<bool(const std::shared_ptr<kit::Screen>&)> opened;
    bool presented;
  };
  // Takes a null typed pointer only to learn T, since a lambda parameter is the simplest way to
  // name the class in the table; the pointer is never read. The predicate returned wants a
  // navigation stack with a T at its root, so a bare T fails.
  auto root = [](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    return [](const std::shared_ptr<kit::Screen>& s) {
      auto stack = std::dynamic_pointer_cast<kit::NavigationStack>(s);
      return stack && std::dynamic_pointer_cast<T>(stack->rootScreen()) != nullptr;
    };
  };
  // The counterpart for a screen that comes without a stack of its own.
  auto is = [](auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    return [](const std::shared_ptr<kit::Screen>& s) { return std::dynamic_pointer_cast<T>(s) != nullptr; };
  };
  // The rules and questions buttons share one screen class, so this table cannot tell their pages
  // apart; the test of the rules pages does so by title and address.
  const Case cases[] = {
      {TWLRedEnvelope_Scene_HomePage::kReceived, root(static_cast<TWLRedEnvelope_Scene_Receive*>(nullptr)), true},
      {TWLRedEnvelope_Scene_HomePage::kSent, root(static_cast<TWLRedEnvelope_Scene_Send*>(nullptr)), true},
      {TWLRedEnvelope_Scene_HomePage::kRecharge, root(static_cast<TWLRedEnvelope_Scene_Recharge*>(nullptr)), true},
      {TWLRedEnvelope_Scene_HomePage::kSend, is(static_cast<TWLRedEnvelope_Scene_WantSend*>(nullptr)), false},
      {TWLRedEnvelope_Scene_HomePage::kExchange, is(static_cast<TWLRedEnvelope_Scene_WantExchange*>(nullptr)), false},
      {TWLRedEnvelope_Scene_HomePage::kRules, is(static_cast<TWLRedEnvelope_Scene_Rule*>(nullptr)), true},
      {TWLRedEnvelope_Scene_HomePage::kQuestions, is(static_cast<TWLRedEnvelope_Scene_Rule*>(nullptr)), true},
  };
  // One app serves all the cases, so each turn must end on the red-envelope home, or the next
  // button would be looked up and tapped on a covered screen. The last check of the loop holds it
  // to that.
  RehApp app;
  auto envelopes = app.envelopeHome();
  ASSERT_TRUE(envelopes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    auto button = app.button(*envelopes, c.tag);
    ASSERT_TRUE(button);
    auto tapped = app.driver.tap(*button);
    ASSERT_TRUE(tapped) << tapped.reason;
    app.settle();
    if (c.presented) {
      auto shown = app.stack().presentedScreen();
      ASSERT_TRUE(shown);
      EXPECT_TRUE(c.opened(shown));
      // Back closes what was presented and returns to the red-envelope home.
      auto stack = std::dynamic_pointer_cast<kit::NavigationStack>(shown);
      // The back button belongs to the root when a stack was presented, and to the presented
      // screen itself otherwise. Both kinds have to be a TWLBaseViewController for the button to
      // be reached.
      auto screen = std::dynamic_pointer_cast<TWLBaseViewController>(stack ? stack->rootScreen() : shown);
      ASSERT_TRUE(screen);
      ASSERT_TRUE(app.driver.tap(*screen->backButton()));
      app.settle();
      EXPECT_FALSE(app.stack().presentedScreen());
    } else {
      EXPECT_TRUE(c.opened(app.top()));
      // Checked before the popTo below, which is a stack operation too and is not animated.
      EXPECT_TRUE(app.stack().lastOperation().animated);
      app.stack().popTo(*envelopes, false);
      app.settle();
    }
    EXPECT_EQ(app.top(), envelopes);
  }
}

TEST(RedEnvelopeHomeTest, RulesPagesShowTheirHelpPageOrAnEmptyOne) {
  RehApp app;
  auto envelopes = app.envelopeHome();
  ASSERT_TRUE(envelopes);
  // The handler is called directly here; that a tap on the button reaches the page is covered by
  // the test above.
  envelopes->buttonClicked(TWLRedEnvelope_Scene_HomePage::kRules);
  app.settle();
  auto rules = std::dynamic_pointer_cast<TWLRedEnvelope_Scene_Rule>(app.stack().presentedScreen());
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->titleText(), "玩法规则");
  EXPECT_EQ(rules->moduleName(), "AccountPay");
  // Exactly one load, asserted so that reading the first entry below is valid.
  ASSERT_EQ(rules->webview()->loads().size(), 1u);
  EXPECT_EQ(rules->webview()->loads()[0].request.url, "https://help.test/gift");
  // The first page has to be gone before the second is asked for, otherwise presentedScreen()
  // could still hand back the rules page.
  rules->backToParent();
  app.settle();
  // No address kept for the questions page: its title and an empty page, nothing reported.
  envelopes->buttonClicked(TWLRedEnvelope_Scene_HomePage::kQuestions);
  app.settle();
  rules = std::dynamic_pointer_cast<TWLRedEnvelope_Scene_Rule>(app.stack().presentedScreen());
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->titleText(), "常见问题");
  EXPECT_TRUE(rules->webview()->loads().empty());
}

// A person tells the two envelopes apart by the words drawn on their pictures.
TEST(RedEnvelopeHomeTest, SendChoiceOpensTheFormNamedOnEachPicture) {
  RehApp app;
  auto envelopes = app.envelopeHome();
  ASSERT_TRUE(envelopes);
  envelopes->buttonClicked(TWLRedEnvelope_Scene_HomePage::kSend);
  app.settle();
  auto choice = app.topAs<TWLRedEnvelope_Scene_WantSend>();
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->titleText(), "我要发红包");
  struct Case {
    std::string words;
    int tag;
    // Looks at the top screen when it is called, not when the table is built, so it has meaning
    // only after the tap. It holds app by reference.
    std::function<bool()> opened;
  };
  const Case cases[] = {
      {"普通红包", TWLRedEnvelope_Scene_WantSend::kNormal,
       [&] { return app.topAs<TWLRedEnvelope_Scene_NormalPackage>() != nullptr; }},
      {"拼手气红包", TWLRedEnvelope_Scene_WantSend::kLucky,
       [&] { return app.topAs<TWLRedEnvelope_Scene_LuckyPackage>() != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const auto picture = app.button(*choice, c.tag);
    ASSERT_TRUE(picture);
    // Draws the button into a recording and collects the texts drawn. Comparing the whole list,
    // not searching it, means that swapped pictures fail, and so does a picture with a second text
    // on it.
    kit::RecordingCanvas canvas;
    kit::drawView(*picture, canvas);
    std::vector<std::string> drawn;
    for (const auto& text : canvas.all<kit::draw::DrawText>()) drawn.push_back(text.text);
    EXPECT_EQ(drawn, std::vector<std::string>{c.words});
    auto tapped = app.driver.tap(*picture);
    ASSERT_TRUE(tapped) << tapped.reason;
    app.settle();
    EXPECT_TRUE(c.opened());
    // Brings the choice back to the top, where the next turn looks for its picture.
    app.stack().pop(false);
    app.settle();
  }
}

}  // namespace
}  // namespace tarnwel
