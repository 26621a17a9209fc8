// The facade against the scripted partner API: configuration, the module-wide toast,
// the close and network notifications.
#include "stock/facade/JQSdkFacade.h"

#include "kit/ui/Toast.h"
#include "kit/ui/Window.h"
#include "stock/foundation/JQAlertLook.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQSession.h"
#include "stock/foundation/JQStockMarketCenter.h"
#include "stock/funds/JQWithdraw.h"
#include "stock/screen/JQNavigationController.h"
#include "stock/shell/JQMainSlotController.h"

#include "../support/StockUiFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::ScriptedTransport;

struct Outcome {
  bool succeeded = false;
  std::string code, message;
};

class FacadeTest : public testing::StockUiTest {
protected:
  FacadeTest() {
    transport->answer("GET", "/trading/day", ScriptedTransport::ok({{"isTradingDay", true}}));
    transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
    transport->answer("GET", "/favourite/stock/list", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  }
  ~FacadeTest() override { JQApi::shutdown(); }

  std::optional<Outcome> configure(int32_t member = 1001, JQSdkFacade::Processing processing = {}) {
    std::optional<Outcome> outcome;
    facade.configSdkWithMemberId(member, "host-token", std::move(processing),
                                 [&outcome](bool ok, const std::string& code, const std::string& message) {
                                   outcome = Outcome{ok, code, message};
                                 });
    runtime.drain();
    return outcome;
  }
  void loginAnswers(kit::HttpResponse reply) { transport->answer("POST", "/refresh/session", std::move(reply)); }
  static kit::HttpResponse welcome() {
    return ScriptedTransport::ok({{"token", "partner-token"}, {"user", {{"memberId", 1001}, {"nickName", "老王"}}}},
                                 "登录成功");
  }

  JQSdkFacade facade;
};

TEST_F(FacadeTest, ConfigurationStartsTheModuleAndLogsTheMemberIn) {
  loginAnswers(welcome());
  size_t loginsBeforeProcessing = 99;
  auto outcome = configure(1001, [&] { loginsBeforeProcessing = transport->count("POST", "/refresh/session"); });
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->succeeded);
  EXPECT_EQ(outcome->code, "success");
  EXPECT_EQ(outcome->message, "登录成功");
  EXPECT_EQ(loginsBeforeProcessing, 0u) << "processing runs before the login goes out";

  auto login = transport->requests("POST", "/refresh/session");
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].data["memberId"], 1001);
  EXPECT_EQ(login[0].data["token"], "host-token");
  EXPECT_EQ(login[0].data["channel"], "sdk_vx");
  EXPECT_EQ(JQSession::sharedInstance().currentToken(), "partner-token");
  EXPECT_EQ(JQSession::sharedInstance().key(), kJQSessionKey);
  EXPECT_EQ(transport->count("GET", "/favourite/stock/list"), 1u);
  EXPECT_EQ(transport->count("GET", "/stocks"), 1u) << "the daily refill of the stock index";
  EXPECT_EQ(transport->count("GET", "/trading/day"), 1u) << "the market centre started";
  EXPECT_FALSE(JQStockMarketCenter::shareInstance().forcedInTradingTime()) << "the short form keeps real hours";
  EXPECT_EQ(facade.toastsShown(), 0);

  // From now on the module's alerts bounce in and show destructive buttons in white.
  auto alert = jqAlert("确认", "是否卖出");
  const auto& look = alert->style();
  ASSERT_TRUE(look);
  EXPECT_EQ(look->transition, kit::AlertTransition::Bounce);
  EXPECT_EQ(look->destructiveButtonColor, kit::Color::white());
}

TEST_F(FacadeTest, FailuresShowTheirMessageAndShutTheClientDown) {
  struct Case {
    kit::HttpResponse reply;
    const char* code;
    const char* toast;
  };
  const Case cases[] = {
      {ScriptedTransport::failure("MEMBER_INVALID", "会员不存在"), "MEMBER_INVALID", "会员不存在"},
      {ScriptedTransport::reply(500, "oops", "text/plain"), "SERVER_ERROR", "服务暂时不可用"},
      // A time-out makes the network count as unreachable; its text is still shown.
      {ScriptedTransport::timedOut(), "CLIENT_ERROR", "网络连接不稳定，请重试"},
  };
  for (const Case& c : cases) {
    loginAnswers(c.reply);
    int shownBefore = facade.toastsShown();
    auto outcome = configure();
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->code, c.code);
    EXPECT_EQ(facade.toastText(), c.toast);
    EXPECT_EQ(facade.toastsShown(), shownBefore + 1) << c.code;
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), c.toast);
    EXPECT_EQ(kit::Toast::shown()->position(), kit::Toast::Position::Bottom);
    EXPECT_EQ(kit::Toast::shown()->duration(), kit::seconds(1.5));

    // The client is off: a later request goes nowhere.
    size_t sent = transport->requests().size();
    JQApi().get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), {});
    EXPECT_EQ(transport->requests().size(), sent);
    runtime.advance(kit::seconds(2));
  }
}

// A transport failure is shown once an outage: the polls that fail after it say nothing
// new until an answer has come again.
TEST_F(FacadeTest, AnOutageIsToldOnceUntilAnAnswerComes) {
  loginAnswers(welcome());
  ASSERT_TRUE(configure());
  runtime.advance(kit::seconds(2));
  const int before = facade.toastsShown();
  auto ask = [&](kit::HttpResponse reply) {
    transport->answer("GET", "/trading/day", reply);
    JQApi().get("/trading/day", JQApiRequest::newBuilder().defaultEnv().build(), {});
    runtime.drain();
    runtime.advance(kit::seconds(2));  // any toast shown has gone
  };
  ask(ScriptedTransport::timedOut());
  ask(ScriptedTransport::timedOut());
  ask(ScriptedTransport::timedOut());
  EXPECT_EQ(facade.toastsShown(), before + 1);
  ask(ScriptedTransport::ok({{"isTradingDay", true}}));
  ask(ScriptedTransport::timedOut());
  EXPECT_EQ(facade.toastsShown(), before + 2);
  EXPECT_EQ(facade.toastText(), "网络连接不稳定，请重试");
}

// The module's toast tells a lost reply only where the screen says nothing of its own:
// a write whose screen looks it up (here an objection) raises no "服务暂时不可用" beside
// what the screen finds; the same lost reply of another request still does.
TEST_F(FacadeTest, ALostReplyTheScreenTellsRaisesNoToast) {
  loginAnswers(welcome());
  ASSERT_TRUE(configure());
  const int shownBefore = facade.toastsShown();
  transport->answer("POST", "/objection", ScriptedTransport::reply(502, "bad gateway", "text/plain"));
  JQApi().post("/objection", JQApiRequest::newBuilder().defaultEnv().build(), {}, JQLostReply::CallerTells);
  runtime.drain();
  EXPECT_EQ(facade.toastsShown(), shownBefore);
  EXPECT_FALSE(kit::Toast::shown());
  JQApi().post("/objection", JQApiRequest::newBuilder().defaultEnv().build(), {});
  runtime.drain();
  EXPECT_EQ(facade.toastsShown(), shownBefore + 1);
  EXPECT_EQ(facade.toastText(), "服务暂时不可用");
}

TEST_F(FacadeTest, ToastIsOnlyTouchedOnTheMainQueueAndNotShownTwice) {
  loginAnswers(welcome());
  ASSERT_TRUE(configure());
  transport->answer("GET", "/user/profile", ScriptedTransport::failure("TOKEN_INVALID", "登录已过期"));
  JQApi().get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), {});
  runtime.mainQueue().drain();  // the transport's answer, handed to the delivering queue
  runtime.globalQueue().drain();
  EXPECT_EQ(facade.toastText(), "") << "the delivering queue leaves the toast alone";
  runtime.drain();
  EXPECT_EQ(facade.toastText(), "登录已过期");
  EXPECT_EQ(facade.toastsShown(), 1);

  // A second failure while the toast shows replaces the text without showing again.
  transport->answer("GET", "/user/profile", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  JQApi().get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), {});
  runtime.drain();
  EXPECT_EQ(facade.toastText(), "系统繁忙");
  EXPECT_EQ(facade.toastsShown(), 1);
}

TEST_F(FacadeTest, RepeatedConfigurationHandlesEachNotificationOnce) {
  loginAnswers(welcome());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(configure()->succeeded);

  // A network loss shows its text at once, also over a toast already showing; a gain
  // shows nothing.
  runtime.notifications().post("jqsdk.networkChanged", nullptr, {{"networkReached", false}});
  runtime.drain();
  EXPECT_EQ(facade.toastsShown(), 1);
  EXPECT_EQ(facade.toastText(), "网络连接不稳定，请重试");
  runtime.notifications().post("jqsdk.networkChanged", nullptr, {{"networkReached", false}});
  runtime.notifications().post("jqsdk.networkChanged", nullptr, {{"networkReached", true}});
  runtime.drain();
  EXPECT_EQ(facade.toastsShown(), 2);

  // One failure, one toast, however often the module was configured.
  runtime.advance(kit::seconds(2));
  transport->answer("GET", "/user/profile", ScriptedTransport::failure("SYSTEM_BUSY", "系统繁忙"));
  JQApi().get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), {});
  runtime.drain();
  EXPECT_EQ(facade.toastsShown(), 3);

  // Closing stops the client and the market centre.
  runtime.notifications().post(JQNoti_SdkWillClose);
  size_t sent = transport->requests().size();
  JQApi().get("/user/profile", JQApiRequest::newBuilder().defaultEnv().build(), {});
  runtime.advance(kit::seconds(10));
  EXPECT_EQ(transport->requests().size(), sent) << "no request, no poll after closing";
}

TEST_F(FacadeTest, PresentationGoesThroughTheMainQueue) {
  auto host = std::make_shared<kit::Screen>();
  ui.window()->setRootScreen(host);
  bool presented = false;
  facade.presentInViewController(host, false, [&] { presented = true; });
  EXPECT_FALSE(host->presentedScreen());
  runtime.advance(kit::seconds(1));
  EXPECT_TRUE(std::dynamic_pointer_cast<JQMainSlotController>(host->presentedScreen()));
  EXPECT_TRUE(presented);
}

// The partner's refusals of a withdrawal reach the module's toast as well as the
// screen's label; a refusal of the member's token is toasted and ends the login, and
// the withdrawal screen no longer shows the balance.
TEST_F(FacadeTest, AWithdrawalsRefusalsAndAnEndedTokenAreToasted) {
  const nlohmann::json user{{"memberId", 1001},
                            {"nickName", "老王"},
                            {"availableBalance", "500.00"},
                            {"bankCardBinded", true},
                            {"bankCard", {{"cardId", 7}, {"cardNo", "6222021234560123"}, {"bankCode", "ICBC"}}}};
  loginAnswers(ScriptedTransport::ok({{"token", "partner-token"}, {"user", user}}, "登录成功"));
  ASSERT_TRUE(configure());
  runtime.advance(kit::seconds(2));
  auto host = std::make_shared<JQMyViewController>();
  auto stack = std::make_shared<JQNavigationController>();
  stack->setScreens({host}, false);
  ui.window()->setRootScreen(stack);
  auto entry = std::make_shared<JQChargeWithdrwaDependences>();
  entry->presnterWithdrawInterfaceFormViewController(*host);
  runtime.advance(kit::seconds(1));
  auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen());
  auto withdraw = presented ? std::dynamic_pointer_cast<JQWithdrawController>(presented->topScreen()) : nullptr;
  ASSERT_TRUE(withdraw);
  EXPECT_EQ(withdraw->availableAmount()->text(), "500.00");
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  const std::pair<const char*, const char*> refusals[] = {{"AMOUNT_INVALID", "提现金额不正确"},
                                                          {"BALANCE_NOT_ENOUGH", "可用余额不足"},
                                                          {"TOKEN_INVALID", "登录已失效，请重新登录"}};
  for (const auto& [code, message] : refusals) {
    SCOPED_TRACE(code);
    transport->answer("POST", "/withdraw", ScriptedTransport::failure(code, message));
    const int before = facade.toastsShown();
    withdraw->amountTextfiled()->setText("600");
    withdraw->confirmWithdraw();
    runtime.advance(kit::seconds(1));
    EXPECT_EQ(withdraw->errorMessage()->message(), message);
    EXPECT_EQ(facade.toastsShown(), before + 1);
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), message);
    runtime.advance(kit::seconds(2));
  }
  EXPECT_EQ(withdraw->availableAmount()->text(), "");
  EXPECT_FALSE(JQSession::sharedInstance().currentToken());
  EXPECT_FALSE(JQUser::currentUser());
}

// A refusal that comes while a toast shows is the toast's words: a second refusal within
// the module toast's time replaces the text on screen (the toast keeps its time), and
// one while another screen's toast shows puts the module's toast up.
TEST_F(FacadeTest, ARefusalWhileAToastShowsIsWhatTheToastSays) {
  const nlohmann::json user{{"memberId", 1001},
                            {"nickName", "老王"},
                            {"availableBalance", "500.00"},
                            {"bankCardBinded", true},
                            {"bankCard", {{"cardId", 7}, {"cardNo", "6222021234560123"}, {"bankCode", "ICBC"}}}};
  loginAnswers(ScriptedTransport::ok({{"token", "partner-token"}, {"user", user}}, "登录成功"));
  ASSERT_TRUE(configure());
  runtime.advance(kit::seconds(2));
  auto host = std::make_shared<JQMyViewController>();
  auto stack = std::make_shared<JQNavigationController>();
  stack->setScreens({host}, false);
  ui.window()->setRootScreen(stack);
  auto entry = std::make_shared<JQChargeWithdrwaDependences>();
  entry->presnterWithdrawInterfaceFormViewController(*host);
  runtime.advance(kit::seconds(1));
  auto presented = std::dynamic_pointer_cast<kit::NavigationStack>(stack->presentedScreen());
  auto withdraw = presented ? std::dynamic_pointer_cast<JQWithdrawController>(presented->topScreen()) : nullptr;
  ASSERT_TRUE(withdraw);
  transport->answer("GET", "/fund/trade/orders", ScriptedTransport::ok({{"items", nlohmann::json::array()}}));
  auto refuse = [&](const char* code, const char* message) {
    transport->answer("POST", "/withdraw", ScriptedTransport::failure(code, message));
    withdraw->amountTextfiled()->setText("600");
    withdraw->confirmWithdraw();
    runtime.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(withdraw->errorMessage()->message(), message);
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // what shows as the refusal comes
  };
  const Case cases[] = {
      {"a refusal a moment ago", [&] { refuse("AMOUNT_INVALID", "提现金额不正确"); }},
      {"another screen's toast", [&] { kit::Toast::show("其他提示", kit::seconds(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    ASSERT_TRUE(kit::Toast::shown());
    refuse("BALANCE_NOT_ENOUGH", "可用余额不足");
    ASSERT_TRUE(kit::Toast::shown());
    EXPECT_EQ(kit::Toast::shown()->text(), "可用余额不足");
    EXPECT_EQ(facade.toastText(), "可用余额不足");
    runtime.advance(kit::seconds(2));
    EXPECT_FALSE(kit::Toast::shown()) << "gone after its time";
  }
}

}  // namespace
}  // namespace stock
