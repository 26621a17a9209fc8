// The screen base: its own top bar by module, the right-hand menu, back, page views,
// the wait view, and the session-expiry cycle on a real navigation stack.
#include "kit/device/DeviceServices.h"
#include "kit/ui/Ui.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/shell/AppContext.h"

#include "../support/FakeLogin.h"
#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeLogin;
using testing::ScreenApp;
using testing::ScreenAppOptions;

class PlainScreen : public TWLBaseViewController {
public:
  PlainScreen(std::string module, std::string title) {
    setModuleName(std::move(module));
    setTitleText(std::move(title));
  }
  void rightMenuClicked() override { ++menuTaps; }
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.push_back(purpose + " " + reply.value("respCode"));
  }
  bool twlRequestNotSent(const std::string& purpose, const std::string& /*why*/) override {
    notSent.push_back(purpose);
    return true;
  }
  int menuTaps = 0;
  std::vector<std::string> replies;
  std::vector<std::string> notSent;
};

// Asks for the balance each time it appears.
class BalanceScreen final : public PlainScreen {
public:
  BalanceScreen() : PlainScreen("", "余额") {}
  void viewDidAppear(bool animated) override {
    PlainScreen::viewDidAppear(animated);
    interface().fetchKalvoAcct("00");
  }
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override {
    notSent.push_back(purpose + " " + why);
    return true;
  }
};

ScreenAppOptions bare(kit::ScreenProfile profile = kit::ScreenProfile::phone568()) {
  ScreenAppOptions o;
  o.profile = std::move(profile);
  o.installScreens = false;
  return o;
}

struct Bar {
  const char* module;
  const char* version;
  kit::Color background;
  bool hasBar;
  kit::Rect bar, line, back;
};

TEST(TWLBaseViewControllerTest, BuildsItsOwnTopBarByModuleAndSystemVersion) {
  const kit::Color grey = kit::Color::rgb(240, 240, 240), white = kit::Color::white();
  const Bar cases[] = {
      {"", "7.0", white, true, {0, 0, 320, 64}, {0, 63.5, 320, 0.5}, {5, 20, 44, 44}},
      {"Main", "7.0", grey, true, {0, 0, 320, 64}, {0, 63.5, 320, 0.5}, {5, 20, 44, 44}},
      {"Registration", "7.0", grey, true, {0, 0, 320, 64}, {0, 63.5, 320, 0.5}, {5, 20, 44, 44}},
      {"Setting", "6.1", white, true, {0, 0, 320, 44}, {0, 43, 320, 1}, {5, 0, 44, 44}},
      {"login", "7.0", white, false, {}, {}, {5, 20, 44, 44}},
  };
  for (const Bar& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " on " + c.version);
    ScreenApp app(bare(kit::ScreenProfile::phone568(c.version)));
    auto screen = std::make_shared<PlainScreen>(c.module, "标题");
    app.ui.window()->setRootScreen(kit::NavigationStack::make(screen));
    app.settle();

    EXPECT_EQ(screen->view()->backgroundColor(), c.background);
    ASSERT_TRUE(screen->backButton());
    EXPECT_EQ(screen->backButton()->frame(), c.back);
    EXPECT_EQ(screen->backButton()->image().name, "default_nav_back");
    EXPECT_TRUE(screen->navigationStack()->isNavigationBarHidden());
    ASSERT_EQ(screen->topBarView() != nullptr, c.hasBar);
    if (!c.hasBar) {
      EXPECT_FALSE(app.driver.findText("标题"));
      continue;
    }
    EXPECT_EQ(screen->topBarView()->frame(), c.bar);
    EXPECT_EQ(screen->topBarView()->backgroundPattern(), "topBarViewBG");
    EXPECT_EQ(screen->separationTopBarLineView()->frame(), c.line);
    EXPECT_EQ(screen->separationTopBarLineView()->backgroundColor(), kit::Color::rgb(191, 195, 204));
    auto title = app.driver.find<kit::Label>("标题");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), (kit::Rect{50, c.back.origin.y, 220, 44}));
    EXPECT_EQ(title->font(), kit::Font::named("ArialMT", 18));
    EXPECT_EQ(title->textColor(), white);
    EXPECT_EQ(title->superview(), screen->topBarView());
  }
}

TEST(TWLBaseViewControllerTest, NoneNavigationBarLeavesOutBarBackAndMenu) {
  ScreenApp app(bare());
  auto screen = std::make_shared<PlainScreen>("login", "x");
  screen->setHasNoneNavigationBar(true);
  screen->setRightMenuText("完成");
  app.ui.window()->setRootScreen(kit::NavigationStack::make(screen));
  app.settle();
  EXPECT_FALSE(screen->topBarView());
  EXPECT_FALSE(screen->backButton());
  EXPECT_FALSE(app.driver.findText("完成"));
}

TEST(TWLBaseViewControllerTest, RightMenuIconWinsOverTextAndTapsReachTheScreen) {
  ScreenApp app(bare());
  auto iconScreen = std::make_shared<PlainScreen>("Setting", "设置");
  iconScreen->setRightMenuImageName("nav_more");
  iconScreen->setRightMenuText("更多");
  auto stack = kit::NavigationStack::make(iconScreen);
  app.ui.window()->setRootScreen(stack);
  app.settle();
  ASSERT_TRUE(iconScreen->rightMenuImageView());
  EXPECT_EQ(iconScreen->rightMenuImageView()->frame(), (kit::Rect{271, 20, 44, 44}));
  EXPECT_FALSE(app.driver.findText("更多"));
  EXPECT_TRUE(app.driver.tap(*iconScreen->rightMenuImageView()));
  EXPECT_EQ(iconScreen->menuTaps, 1);

  auto textScreen = std::make_shared<PlainScreen>("Setting", "关于");
  textScreen->setRightMenuText("完成");
  stack->push(textScreen, false);
  app.settle();
  auto label = app.driver.find<kit::Label>("完成");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->frame(), (kit::Rect{265, 20, 45, 44}));
  EXPECT_EQ(label->textColor(), kit::Color::rgb(100, 192, 252));
  EXPECT_TRUE(app.driver.tap(*label));
  EXPECT_EQ(textScreen->menuTaps, 1);

  // Back pops the screen; the title set after loading names the page view only.
  textScreen->setTitleText("新标题");
  EXPECT_TRUE(app.driver.tap(*textScreen->backButton()));
  app.settle();
  EXPECT_EQ(stack->topScreen(), iconScreen);
  const auto& pages = app.device.analytics().entries();
  ASSERT_GE(pages.size(), 4u);
  EXPECT_EQ(pages[2].name, "关于");
  EXPECT_EQ(pages[2].kind, kit::AnalyticsEntry::Kind::PageBegin);
  EXPECT_EQ(pages.back().name, "设置");
}

TEST(TWLBaseViewControllerTest, WaitViewKeepsItsFirstTitleAndGoesWhenTheScreenLeaves) {
  ScreenApp app(bare());
  auto first = std::make_shared<PlainScreen>("", "a");
  auto stack = kit::NavigationStack::make(first);
  app.ui.window()->setRootScreen(stack);
  app.settle();
  first->showWaitView("正在登录...");
  first->showWaitView();
  ASSERT_TRUE(first->isShowWaitView());
  EXPECT_EQ(first->tkloading()->text(), "正在登录...");
  stack->push(std::make_shared<PlainScreen>("", "b"), false);
  app.settle();
  EXPECT_FALSE(first->isShowWaitView());
  EXPECT_FALSE(first->tkloading());
}

// A plain screen at the root of a stack, the login screen registered for a session
// expiry to bring up.
struct LoginReadyApp {
  LoginReadyApp() {
    app.screens().add<FakeLogin>(kTWLScreenLogin);
    app.ui.window()->setRootScreen(stack);
    app.settle();
  }
  ScreenApp app{bare()};
  std::shared_ptr<PlainScreen> screen = std::make_shared<PlainScreen>("", "账户");
  std::shared_ptr<kit::NavigationStack> stack = kit::NavigationStack::make(screen);
};

TEST(TWLBaseViewControllerTest, SessionExpiryBringsUpOneLoginAndReplaysThroughTheOpener) {
  LoginReadyApp ready;
  ScreenApp& app = ready.app;
  const auto& screen = ready.screen;
  const auto& stack = ready.stack;

  app.app.service->answer("UserInfoQuery", Answer::code("0001", "会话超时"));
  app.app.service->answer("UserInfoQuery", Answer::code("0002", "会话超时"));
  screen->showWaitView();
  screen->interface().userInfoQuery();
  screen->interface().userInfoQuery();
  app.settle();
  EXPECT_FALSE(screen->isShowWaitView());
  EXPECT_TRUE(screen->replies.empty());
  ASSERT_EQ(stack->screens().size(), 2u);
  auto login = std::dynamic_pointer_cast<FakeLogin>(stack->topScreen());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->delegate(), screen);

  app.app.service->answer("UserLogin", Answer::ok({{"userName", "张三"}}));
  app.app.service->answerAlways("UserInfoQuery", Answer::ok());
  login->interface().userLogin("13800138000", "123456", "13800138000");
  app.settle();
  EXPECT_EQ(stack->topScreen(), screen);
  // Each refused request is sent again once, and its reply reaches the screen.
  EXPECT_EQ(screen->replies, (std::vector<std::string>{"UserInfoQuery 0000", "UserInfoQuery 0000"}));
  EXPECT_TRUE(login->replies.empty());
  EXPECT_TRUE(app.app.context->service().login().hasLogin);
}

// A request that will get no reply is told to its screen, once: not sent for want of
// a network (before the call returns), or kept for a login that the person left.
TEST(TWLBaseViewControllerTest, ARequestThatWillGetNoReplyIsToldToItsScreen) {
  LoginReadyApp ready;
  ScreenApp& app = ready.app;
  const auto& screen = ready.screen;
  const auto& stack = ready.stack;

  app.app.network->setStatus(kit::ReachabilityStatus::None);
  EXPECT_FALSE(screen->interface().userInfoQuery());
  EXPECT_EQ(screen->notSent, (std::vector<std::string>{"UserInfoQuery"}));
  app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  screen->notSent.clear();

  app.app.service->answer("UserInfoQuery", Answer::code("0001", "会话超时"));
  app.app.service->answer("BankCardUnBind", Answer::code("0002", "会话超时"));
  screen->interface().userInfoQuery();
  screen->interface().unbindBankCard("3");
  app.settle();
  ASSERT_EQ(stack->screens().size(), 2u);
  EXPECT_TRUE(screen->notSent.empty());
  // The person leaves the login screen: nothing of the kept requests is ever sent.
  stack->pop(false);
  app.settle();
  EXPECT_EQ(screen->notSent, (std::vector<std::string>{"UserInfoQuery", "BankCardUnBind"}));
  EXPECT_TRUE(screen->replies.empty());
  EXPECT_EQ(app.app.service->requestsFor("UserInfoQuery").size(), 1u);
  EXPECT_FALSE(app.app.context->service().sessionExpiry().timeoutLogin());
}

// The person goes back from the login that an expired session brought up over a screen
// that asks for something each time it appears: the screen appears again and asks
// again, and the login does not come back; the new request's refusal is the one word
// the screen hears (not its held request's "not sent" too). The person can go back from
// the screen too, and no screen on the way back brings the login up.
TEST(TWLBaseViewControllerTest, ALoginThePersonLeavesDoesNotComeBackWhenTheScreenAppearsAgain) {
  LoginReadyApp ready;
  ScreenApp& app = ready.app;
  app.app.service->answerAlways("KalvoAcctEnquiry", Answer::code("0001", "会话超时，请重新登录"));
  auto balance = std::make_shared<BalanceScreen>();
  ready.stack->push(balance, true);
  app.settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<FakeLogin>(ready.stack->topScreen()));

  ASSERT_TRUE(app.driver.tap(*std::dynamic_pointer_cast<FakeLogin>(ready.stack->topScreen())->backButton()));
  app.settle();
  EXPECT_EQ(ready.stack->topScreen(), balance);
  EXPECT_TRUE(balance->notSent.empty());
  // Asked again on appearing, refused again: told as a refusal, no login.
  EXPECT_EQ(app.app.service->requestsFor("KalvoAcctEnquiry").size(), 2u);
  EXPECT_EQ(balance->replies, (std::vector<std::string>{"KalvoAcctEnquiry 0001"}));

  ASSERT_TRUE(app.driver.tap(*balance->backButton()));
  app.settle();
  EXPECT_EQ(ready.stack->topScreen(), ready.screen);
  // The screen under it, on the same road back, does not bring the login up either.
  app.app.service->answer("UserInfoQuery", Answer::code("0001", "会话超时，请重新登录"));
  ready.screen->interface().userInfoQuery();
  app.settle();
  EXPECT_EQ(ready.stack->topScreen(), ready.screen);
  EXPECT_EQ(ready.screen->replies, (std::vector<std::string>{"UserInfoQuery 0001"}));
}

}  // namespace
}  // namespace tarnwel
