// The login screen: its checks and toasts, the login request, what a successful login
// stores and remembers, routing by page id after login and on back, a failed login,
// the links, and the whole session-expiry cycle with the real login screen.
#include "kit/ui/Ui.h"
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"
#include "tarnwel/shell/AppContext.h"
#include "tarnwel/tools/TWLTool.h"

#include "../support/ScreenApp.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::ScreenApp;

// A screen with a name that records the replies it gets.
class NamedScreen : public TWLBaseViewController {
public:
  explicit NamedScreen(std::string name) : name(std::move(name)) { setTitleText(this->name); }
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.push_back(purpose + " " + reply.value("respCode"));
  }
  std::string name;
  std::vector<std::string> replies;
};

// A screen that dispatches page tags: it records each and opens a screen for it.
class DispatchingScreen final : public NamedScreen, public TWLPageNavigation {
public:
  using NamedScreen::NamedScreen;
  void navigateToPage(int page) override {
    pages.push_back(page);
    if (auto stack = navigationStack()) stack->push(std::make_shared<NamedScreen>("page " + std::to_string(page)), false);
  }
  std::vector<int> pages;
};

const std::string kA = "13800000001", kB = "13800000002", kC = "13800000003", kD = "13800000004";

class LoginTest : public ::testing::Test {
protected:
  void SetUp() override {
    app.screens().add(kTWLScreenHome, [this] { return home; });
    ASSERT_TRUE(app.launch());
  }

  std::shared_ptr<TWLUserLoginViewController> openLogin(int pageId = 0,
                                                        std::shared_ptr<TWLInterfaceViewController> opener = nullptr) {
    auto login = std::make_shared<TWLUserLoginViewController>();
    login->setLoginPageId(pageId);
    if (opener) login->setDelegate(opener);
    app.stack().push(login, false);
    app.settle();
    return login;
  }

  void typeAndLogin(TWLUserLoginViewController& login, const std::string& number, const std::string& password) {
    ASSERT_TRUE(app.driver.clear(*login.userNameTextField()));
    if (!number.empty()) {
      ASSERT_TRUE(app.driver.type(*login.userNameTextField(), number));
    }
    ASSERT_TRUE(app.driver.clear(*login.userPasswordTextField()));
    if (!password.empty()) {
      ASSERT_TRUE(app.driver.type(*login.userPasswordTextField(), password));
    }
    ASSERT_TRUE(app.driver.tap(*login.loginButton()));
    app.settle();
  }

  std::vector<std::string> stackNames() {
    std::vector<std::string> names;
    for (const auto& screen : app.stack().screens()) {
      if (auto named = std::dynamic_pointer_cast<NamedScreen>(screen))
        names.push_back(named->name);
      else if (std::dynamic_pointer_cast<TWLUserLoginViewController>(screen))
        names.push_back("login");
      else
        names.push_back("?");
    }
    return names;
  }

  void signIn() {
    TWLTool::hasLogin(true);
    TWLTool::userInfo(Dictionary{{"mobileNo", kA}, {"token", "T1"}, {"customerId", "C1"}});
  }

  ScreenApp app;
  std::shared_ptr<DispatchingScreen> home = std::make_shared<DispatchingScreen>("home");
};

struct Check {
  const char* what;
  bool online;
  std::string number, password;
  // The toast the user sees ("" for none).
  std::string toast;
  // The checks passed: the login was sent and refused by the service.
  bool passes;
  bool reachesService;
  // The password is one the login block cannot carry: it goes empty, and the service's
  // refusal is told.
  bool emptyBlock = false;
};

TEST_F(LoginTest, ChecksRunInOrderAndOnlyTheFirstFailureIsTold) {
  const Check checks[] = {
      {"offline, nothing else looked at", false, "123", "", "", false, false},
      {"ten digits, before the empty password", true, "1380013800", "", "请输入有效的11位手机号！", false, false},
      {"a space inside", true, "13800 38000", "123456", "请输入有效的11位手机号！", false, false},
      {"a leading 0", true, "03800138000", "123456", "请输入有效的11位手机号！", false, false},
      {"empty password", true, kA, "", "密码不能为空！", false, false},
      {"5 characters", true, kA, "12345", "请输入6到16位密码!", false, false},
      {"17 characters", true, kA, "12345678901234567", "请输入6到16位密码!", false, false},
      // Counted in characters, not bytes: the checks pass; the login block takes ASCII
      // only, so the password field goes empty and the service says what is wrong.
      {"6 Chinese characters (18 bytes)", true, kA, "密码密码密码", "登录失败！密码错误", true, true, true},
      {"6 characters", true, kA, "123456", "登录失败！密码错误", true, true},
      {"16 characters", true, kA, "1234567890123456", "登录失败！密码错误", true, true},
  };
  app.app.service->answerAlways("UserLogin", Answer::code("0003", "密码错误"));
  auto login = openLogin();
  size_t sent = 0;
  for (const Check& c : checks) {
    SCOPED_TRACE(c.what);
    signIn();
    app.advance(5);  // the previous toast has gone
    app.app.alerts->shown.clear();
    app.app.network->setStatus(c.online ? kit::ReachabilityStatus::Wifi : kit::ReachabilityStatus::None);
    typeAndLogin(*login, c.number, c.password);

    EXPECT_EQ(app.driver.toastText(), c.toast);
    if (c.reachesService) ++sent;
    EXPECT_EQ(app.app.service->requestsFor("UserLogin").size(), sent);
    if (c.reachesService) {
      EXPECT_EQ(app.app.service->requestsFor("UserLogin").back().field("password").empty(), c.emptyBlock);
    }
    EXPECT_EQ(app.top(), login);
    if (!c.online) {
      ASSERT_EQ(app.app.alerts->shown.size(), 1u);
      EXPECT_EQ(app.app.alerts->shown[0].message, "请检查您的网络是否可用，然后重试！");
    }
    // A refused input leaves the signed-in user as they were; a login sent and
    // refused leaves the user signed out.
    EXPECT_EQ(TWLTool::hasLogin(), !c.passes);
    EXPECT_EQ(TWLTool::fetchUserInfo() != nullptr, !c.passes);
  }
  // What a login sends: the number as user name and phone, token "0000", the password
  // as one login block, and no user information left from the signed-in user.
  const auto request = app.app.service->requestsFor("UserLogin").back();
  EXPECT_EQ(request.field("userName"), kA);
  EXPECT_EQ(request.attribute("phone"), kA);
  EXPECT_EQ(request.attribute("token"), "0000");
  EXPECT_EQ(request.attribute("customerId"), "0000");
  EXPECT_EQ(request.field("password").size(), 256u);
  EXPECT_EQ(request.field("password").find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(LoginTest, ReturnKeyOfThePasswordLogsIn) {
  app.app.service->answer("UserLogin", Answer::ok({{"userName", "张三"}}));
  auto login = openLogin(kTWLLoginPageReturnOnly);
  ASSERT_TRUE(app.driver.type(*login->userNameTextField(), kA));
  ASSERT_TRUE(app.driver.type(*login->userPasswordTextField(), "123456"));
  EXPECT_EQ(login->userPasswordTextField()->returnKeyKind(), kit::ReturnKeyKind::Go);
  ASSERT_TRUE(app.driver.pressReturn(*login->userPasswordTextField()));
  app.settle();
  EXPECT_EQ(app.app.service->requestsFor("UserLogin").size(), 1u);
  EXPECT_TRUE(TWLTool::hasLogin());
}

struct Success {
  const char* what;
  std::vector<std::string> before;
  std::string number;
  Dictionary reply;
  std::vector<std::string> after;
  std::optional<std::string> realName, customerName, openUserAuthKey;
};

TEST_F(LoginTest, SuccessfulLoginStoresTheUserAndPutsTheNumberFirst) {
  const Success cases[] = {
      {"a remembered number moves to the front; empty realName takes userName",
       {kA, kB, kC},
       kB,
       {{"userName", "张三"}, {"realName", ""}, {"AuthKey", "K1"}, {"token", "T2"}},
       {kB, kA, kC},
       "张三",
       "张三",
       "K1"},
      {"a new number pushes out the oldest; a realName is kept",
       {kA, kB, kC},
       kD,
       {{"userName", "李四"}, {"realName", "李小四"}},
       {kD, kA, kB},
       "李小四",
       "李四",
       std::nullopt},
      {"the first number; keys missing from the reply stay missing", {}, kA, {{"realName", ""}}, {kA},
       std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Success& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(TWLTool::saveMobileHistory(c.before));
    TWLTool::hasLogin(false);
    auto login = openLogin(kTWLLoginPageReturnOnly);
    // The most recent number is filled in.
    EXPECT_EQ(login->userNameTextField()->text(), c.before.empty() ? "" : c.before.front());

    app.app.service->answer("UserLogin", Answer::ok(c.reply));
    typeAndLogin(*login, c.number, "abc123");
    EXPECT_EQ(TWLTool::fetchMobileHistory(), c.after);
    EXPECT_TRUE(TWLTool::hasLogin());
    const Dictionary* info = TWLTool::fetchUserInfo();
    ASSERT_TRUE(info);
    auto value = [&](const char* key) -> std::optional<std::string> {
      auto it = info->find(key);
      return it == info->end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    EXPECT_EQ(value("realName"), c.realName);
    EXPECT_EQ(value("customerName"), c.customerName);
    EXPECT_EQ(value("openUserAuthKey"), c.openUserAuthKey);
    EXPECT_EQ(value("respCode"), "0000");
    EXPECT_EQ(app.top(), home);
  }
}

TEST_F(LoginTest, FailedLoginLeavesTheUserSignedOutAndTheHistoryAsItWas) {
  struct Failure {
    const char* what;
    Answer answer;
    std::string toast;
  };
  const Failure failures[] = {
      {"refused", Answer::code("0003", "密码错误"), "登录失败！密码错误"},
      {"no reply", Answer::failure(), "登录失败！"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    ASSERT_TRUE(TWLTool::saveMobileHistory({kA, kB}));
    signIn();
    auto login = openLogin(5, home);
    app.app.service->answer("UserLogin", f.answer);
    typeAndLogin(*login, kC, "abc123");

    EXPECT_EQ(app.driver.toastText(), f.toast);
    EXPECT_FALSE(TWLTool::hasLogin());
    EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);
    EXPECT_EQ(TWLTool::fetchMobileHistory(), (std::vector<std::string>{kA, kB}));
    // The screen stays with the fields as typed; the opener got nothing.
    EXPECT_EQ(app.top(), login);
    EXPECT_EQ(login->userNameTextField()->text(), kC);
    EXPECT_FALSE(login->isShowWaitView());
    EXPECT_TRUE(home->pages.empty());
    app.stack().popToRoot(false);
    app.settle();
  }
}

enum class Opener { PageNavigation, Plain, None };

struct Route {
  int pageId;
  Opener opener;
  std::vector<std::string> afterLogin, afterBack;
};

TEST_F(LoginTest, RoutesByPageIdAfterLoginAndOnBack) {
  using V = std::vector<std::string>;
  const Route routes[] = {
      // An ordinary page tag and a bottom-menu tab index go back to the opener, which
      // opens the page.
      {1003, Opener::PageNavigation, V{"home", "opener", "page 1003"}, V{"home", "opener"}},
      {2, Opener::PageNavigation, V{"home", "opener", "page 2"}, V{"home", "opener"}},
      // An opener that dispatches no pages just stays on top.
      {1003, Opener::Plain, V{"home", "opener"}, V{"home", "opener"}},
      {kTWLLoginPageReturnOnly, Opener::PageNavigation, V{"home", "opener"}, V{"home", "opener"}},
      {kTWLLoginPageLogout, Opener::None, V{"home", "opener"}, V{"home"}},
      {kTWLLoginPageRegistered, Opener::None, V{"home"}, V{"home"}},
      {kTWLLoginPagePasswordChanged, Opener::None, V{"home"}, V{"home"}},
  };
  for (const Route& r : routes) {
    for (bool back : {false, true}) {
      SCOPED_TRACE("page " + std::to_string(r.pageId) + (back ? " back" : " login"));
      std::shared_ptr<NamedScreen> opener = r.opener == Opener::PageNavigation
                                                ? std::make_shared<DispatchingScreen>("opener")
                                                : std::make_shared<NamedScreen>("opener");
      app.stack().push(opener, false);
      auto login = openLogin(r.pageId, r.opener == Opener::None ? nullptr : opener);
      if (back) {
        auto tapped = app.driver.tap(*login->backButton());
        ASSERT_TRUE(tapped) << tapped.reason;
      } else {
        app.app.service->answer("UserLogin", Answer::ok({{"userName", "张三"}}));
        typeAndLogin(*login, kA, "abc123");
        EXPECT_TRUE(TWLTool::hasLogin());
      }
      app.settle();
      EXPECT_EQ(stackNames(), back ? r.afterBack : r.afterLogin);
      EXPECT_TRUE(home->pages.empty());
      app.stack().popToRoot(false);
      app.settle();
    }
  }
}

TEST_F(LoginTest, LinksOpenRegistrationAndPasswordRetrievalOverTheLoginScreen) {
  auto login = openLogin();
  ASSERT_TRUE(app.driver.tapText("注册用户"));
  app.settle();
  EXPECT_TRUE(app.topAs<TWLRegistrationStepForMobileViewController>());
  app.stack().pop(false);
  ASSERT_TRUE(app.driver.tapText("忘记密码"));
  app.settle();
  EXPECT_TRUE(app.topAs<TWLUserPasswordRetrieveStepForMobileViewController>());
  ASSERT_EQ(app.stack().screens().size(), 3u);
  EXPECT_EQ(app.stack().screens()[1], login);
}

TEST_F(LoginTest, HistoryListSelectsAndForgetsNumbers) {
  ASSERT_TRUE(TWLTool::saveMobileHistory({kA, kB, kC}));
  auto login = openLogin();
  // The list's arrow is never on screen: the list stays closed.
  EXPECT_FALSE(app.driver.findText(kB));
  const double passwordY = login->blowView()->frame().y();

  login->navigateToMenu(kTWLLoginMenuExpand);
  app.settle();
  ASSERT_TRUE(app.driver.findText(kB));
  EXPECT_EQ(login->mobilesView()->frame().height(), 38 * 3 + 1);
  EXPECT_EQ(login->blowView()->frame().y(), passwordY + 115);
  // The row equal to the typed number is black.
  ASSERT_TRUE(app.driver.clear(*login->userNameTextField()));
  ASSERT_TRUE(app.driver.type(*login->userNameTextField(), kC));
  EXPECT_EQ(app.driver.find<kit::Label>(kC)->textColor(), kit::Color::black());
  EXPECT_EQ(app.driver.find<kit::Label>(kA)->textColor(), kit::Color::white(0.5));

  // Forget the first number: saved at once, the list one row shorter.
  login->navigateToMobileDelete(0);
  app.settle();
  EXPECT_EQ(TWLTool::fetchMobileHistory(), (std::vector<std::string>{kB, kC}));
  EXPECT_FALSE(app.driver.findText(kA));
  EXPECT_EQ(login->blowView()->frame().y(), passwordY + 77);

  // Take the second: filled in, the list closes.
  login->navigateToMobileSelect(1);
  app.settle();
  EXPECT_EQ(login->userNameTextField()->text(), kC);
  EXPECT_FALSE(app.driver.findText(kB));
  EXPECT_EQ(login->blowView()->frame().y(), passwordY);
  EXPECT_EQ(login->expandOrShrinkImageView()->tag(), kTWLLoginMenuExpand);
}

TEST_F(LoginTest, SessionExpiryBringsUpTheRealLoginAndReplaysTheRefusedRequest) {
  signIn();
  ASSERT_TRUE(TWLTool::saveMobileHistory({kA}));
  app.app.service->answer("UserInfoQuery", Answer::code("0001", "会话超时"));
  home->showWaitView();
  home->interface().userInfoQuery();
  app.settle();
  EXPECT_TRUE(home->replies.empty());
  auto login = app.topAs<TWLUserLoginViewController>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->delegate(), home);
  EXPECT_EQ(login->loginPageId(), 0);
  EXPECT_EQ(login->userNameTextField()->text(), kA);

  // A refused attempt first: told, signed out, and the screen stays for another.
  app.app.service->answer("UserLogin", Answer::code("0003", "密码错误"));
  typeAndLogin(*login, kB, "wrong1");
  EXPECT_EQ(app.driver.toastText(), "登录失败！密码错误");
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_EQ(app.top(), login);

  Dictionary reply{{"userName", "张三"}, {"realName", ""}, {"AuthKey", "K9"}, {"token", "T9"}};
  app.app.service->answer("UserLogin", Answer::ok(reply));
  app.app.service->answer("UserInfoQuery", Answer::ok({{"realName", "张三"}}));
  app.advance(5);
  typeAndLogin(*login, kB, "right1");

  // The login screen closed, the refused request went out again and its reply reached
  // the screen that sent it.
  EXPECT_EQ(app.top(), home);
  EXPECT_EQ(app.stack().screens().size(), 1u);
  EXPECT_EQ(app.app.service->requestsFor("UserInfoQuery").size(), 2u);
  EXPECT_EQ(home->replies, (std::vector<std::string>{"UserInfoQuery 0000"}));
  EXPECT_EQ(login->respCode(), "9999");
  // The request front signed the user in with the reply as it came; the login screen's
  // own handling (fix-ups, history, routing) did not run.
  EXPECT_TRUE(TWLTool::hasLogin());
  ASSERT_TRUE(TWLTool::fetchUserInfo());
  EXPECT_EQ(TWLTool::fetchUserInfo()->at("token"), "T9");
  EXPECT_EQ(TWLTool::fetchUserInfo()->count("customerName"), 0u);
  EXPECT_EQ(TWLTool::fetchMobileHistory(), (std::vector<std::string>{kA}));
  EXPECT_TRUE(home->pages.empty());
  EXPECT_EQ(app.driver.toastText(), "");
}

TEST_F(LoginTest, LaysOutTheScreenAndWritesAScreenshot) {
  ASSERT_TRUE(TWLTool::saveMobileHistory({kA}));
  auto login = openLogin();
  EXPECT_EQ(login->loginView()->frame(), (kit::Rect{40, 260, 240, 102}));
  EXPECT_EQ(login->loginButton()->convertTo(login->loginButton()->bounds(), nullptr), (kit::Rect{95, 422, 141, 44}));
  EXPECT_EQ(login->forgetpasswordLable()->frame(), (kit::Rect{136, 54, 120, 35}));
  EXPECT_FALSE(login->topBarView());
  EXPECT_TRUE(login->backButton());
  EXPECT_TRUE(login->userPasswordTextField()->isSecureTextEntry());
  EXPECT_EQ(login->userNameTextField()->keyboardKind(), kit::KeyboardKind::NumberPad);
  EXPECT_EQ(app.driver.firstResponder(), login->userNameTextField());
  ASSERT_TRUE(app.driver.type(*login->userPasswordTextField(), "abc123"));

  std::filesystem::path dir = std::filesystem::path(TARNWEL_BUILD_DIR) / "screenshots";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(app.driver.saveScreenshot((dir / "login.png").string()));
}

TEST(LoginLayoutTest, BlocksSitHigherOnTheShortScreenAndBeforeVersion7) {
  const std::pair<const char*, double> cases[] = {{"7.0", 40 + 180}, {"6.1", 180}};
  for (const auto& [version, y] : cases) {
    SCOPED_TRACE(version);
    testing::ScreenAppOptions options;
    options.profile = kit::ScreenProfile::phone480(version);
    ScreenApp app(options);
    auto login = std::make_shared<TWLUserLoginViewController>();
    app.ui.window()->setRootScreen(kit::NavigationStack::make(login));
    app.settle();
    EXPECT_EQ(login->loginView()->frame(), (kit::Rect{40, y, 240, 102}));
  }
}

}  // namespace
}  // namespace tarnwel
