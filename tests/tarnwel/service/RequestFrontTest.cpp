#include "tarnwel/service/TWLBaseInterface.h"

#include "../support/TestApp.h"
#include "FakeScreens.h"
#include "kit/core/UserAction.h"
#include "tarnwel/tools/TWLTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarnwel {
namespace {

using testing::Answer;
using testing::FakeScreen;
using testing::FakeStack;
using testing::ShownAlert;
using testing::TestApp;

class RequestFrontTest : public ::testing::Test {
protected:
  TestApp app;
  FakeStack stack;
  testing::ScriptedService& service = *app.service;
};

TEST_F(RequestFrontTest, AReplyReachesItsScreen) {
  FakeScreen& screen = stack.push("balance");
  service.answer("KalvoAcctEnquiry", Answer::ok({{"balance", "1050"}}));
  screen.interface().fetchKalvoAcct("00");
  EXPECT_TRUE(screen.events.empty());  // never inside the call
  app.drain();

  EXPECT_EQ(screen.events, (std::vector<std::string>{"will KalvoAcctEnquiry 0000", "reply KalvoAcctEnquiry ok 0000"}));
  const XRURLResponse& reply = screen.replies.at(0);
  EXPECT_TRUE(reply.status);
  EXPECT_EQ(reply.value("balance"), "1050");
  EXPECT_EQ(reply.value("application"), "KalvoAcctEnquiry");
  EXPECT_EQ(reply.text, testing::ScriptedService::replyXml("KalvoAcctEnquiry", reply.response));
  EXPECT_EQ(reply.request, (Fields{{"application", "KalvoAcctEnquiry"}, {"acctType", "00"}}));
  EXPECT_EQ(screen.respCode(), "0000");
  EXPECT_EQ(screen.respDesc(), "交易成功");
  EXPECT_TRUE(screen.respOK());
  EXPECT_EQ(screen.waitViewHidden, 1);

  // The envelope is logged with who sent it, where to and under which code.
  const std::string prefix = "delegate: <TWLInterface: 0x";
  const auto logged = std::find_if(app.log.begin(), app.log.end(),
                                   [&](const std::string& line) { return line.starts_with(prefix); });
  ASSERT_NE(logged, app.log.end());
  EXPECT_NE(logged->find("> POST: " + app.context->service().payment().endpoint() + ", KalvoAcctEnquiry data: <VxPay "),
            std::string::npos)
      << *logged;
}

// A transport failure reaches the screen without a code, so it is never read as the
// service's answer, and with an empty description: each screen says what it says.
TEST_F(RequestFrontTest, TransportFailuresReachTheScreenWithoutACodeAndWithAnEmptyDescription) {
  const Answer failures[] = {
      Answer::failure(),
      Answer::raw("broken", 500),
      Answer::raw("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"),
      Answer::raw("<VxPay application=\"UserInfoQuery.Rsp\" respCode=\"00"),
      Answer::raw("<VxPay respCode=\"0000\"/>"),
  };
  for (const Answer& failure : failures) {
    FakeScreen& screen = stack.push("user");
    service.answer("UserInfoQuery", failure);
    screen.interface().userInfoQuery();
    app.drain();
    ASSERT_EQ(screen.replies.size(), 1u) << failure.body;
    EXPECT_FALSE(screen.replies[0].status);
    EXPECT_EQ(screen.replies[0].text, "");
    EXPECT_EQ(screen.replies[0].response, (Dictionary{{"respDesc", ""}}));
    EXPECT_EQ(screen.events.front(), "will UserInfoQuery -");
    EXPECT_EQ(screen.respCode(), "");
    EXPECT_EQ(screen.respDesc(), "");
    EXPECT_FALSE(screen.respOK());
    EXPECT_EQ(screen.waitViewHidden, 1);
  }
}

// An order "made" without its order number cannot be shown or paid: it reaches the
// screen as a failure that says the order was not made; one whose reply did not come
// says the order may have been made, unpaid; one with its number as it came.
TEST_F(RequestFrontTest, AnOrderReplyWithoutItsNumberIsAFailureAndALostOneNotKnown) {
  FakeScreen& screen = stack.push("order");
  service.answer("RequestOrder", Answer::ok({{"orderAmt", "100"}}));
  service.answer("RequestOrder", Answer::failure());
  service.answer("RequestOrder", Answer::ok({{"orderId", "O1"}, {"orderAmt", "100"}}));
  const Fields order{{"merchantId", "0001000003"}, {"productId", "0000000000"}, {"orderAmt", "100"}};
  screen.interface().requestOrder(order);
  app.drain();
  ASSERT_EQ(screen.replies.size(), 1u);
  EXPECT_FALSE(screen.replies[0].status);
  EXPECT_EQ(screen.respDesc(), kTWLOrderReplyUnusableDesc);
  screen.interface().requestOrder(order);
  app.drain();
  ASSERT_EQ(screen.replies.size(), 2u);
  EXPECT_FALSE(screen.replies[1].status);
  EXPECT_EQ(screen.respCode(), "");
  EXPECT_EQ(screen.respDesc(), kTWLOrderReplyLostDesc);
  screen.interface().requestOrder(order);
  app.drain();
  ASSERT_EQ(screen.replies.size(), 3u);
  EXPECT_TRUE(screen.replies[2].status);
  EXPECT_EQ(screen.replies[2].value("orderId"), "O1");
}

TEST_F(RequestFrontTest, DescriptionsThatSayNothingAreStoredEmpty) {
  const std::pair<const char*, const char*> cases[] = {
      {"(null)", ""}, {"null", ""}, {"", ""}, {"余额不足", "余额不足"}, {"NULL", "NULL"}};
  FakeScreen& screen = stack.push("pay");
  for (const auto& [desc, stored] : cases) {
    service.answer("GetUserNote", Answer::code("1001", desc));
    screen.interface().getUserNote();
    app.drain();
    EXPECT_EQ(screen.respDesc(), stored) << desc;
    EXPECT_EQ(screen.respCode(), "1001");
    EXPECT_FALSE(screen.respOK());
  }
}

TEST_F(RequestFrontTest, WithoutNetworkNothingIsSentAndTheScreenGetsNoCallback) {
  FakeScreen& screen = stack.push("home");
  app.network->setStatus(kit::ReachabilityStatus::None);
  // The caller learns that nothing went out, so it can clear what it marked as running.
  EXPECT_FALSE(screen.interface().whetherCertification());
  app.drain();
  EXPECT_TRUE(service.requests().empty());
  // No reply ever comes; the screen is told so.
  EXPECT_EQ(screen.events, (std::vector<std::string>{"not sent WhetherCertification"}));
  EXPECT_EQ(screen.waitViewHidden, 1);
  EXPECT_EQ(app.alerts->shown,
            (std::vector<ShownAlert>{{"提示", "请检查您的网络是否可用，然后重试！", "确定"}}));

  screen.interface().setAlertNetworkError(false);
  screen.interface().whetherCertification();
  app.drain();
  EXPECT_EQ(app.alerts->shown.size(), 1u);
  EXPECT_EQ(screen.waitViewHidden, 1);

  app.network->setStatus(kit::ReachabilityStatus::Mobile);
  service.answer("WhetherCertification", Answer::ok());
  EXPECT_TRUE(screen.interface().whetherCertification());
  app.drain();
  EXPECT_EQ(screen.replies.size(), 1u);
}

TEST_F(RequestFrontTest, AScreenThatHasGoneReceivesNothing) {
  FakeScreen& gone = stack.push("records");
  FakeScreen& stays = stack.push("home");
  service.answerAlways("GetUserNote", Answer::ok());
  gone.interface().getUserNote();
  stays.interface().getUserNote();
  stack.remove(gone);
  app.drain();
  EXPECT_EQ(service.requests().size(), 2u);
  EXPECT_EQ(stays.replies.size(), 1u);
}

TEST_F(RequestFrontTest, ARequestThatCannotBeWrittenFailsAloneAndIsNotSent) {
  FakeScreen& screen = stack.push("address");
  service.hold(true);
  service.answer("GetUserNote", Answer::ok());
  screen.interface().getUserNote();  // in flight
  // A field name that is no element name: the request fails here, nothing goes out.
  screen.interface().saveReceivAddress({{"contactName", "张三"}, {"contact name", "路 1 号"}});
  app.drain();
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(screen.events, (std::vector<std::string>{"will SaveReceivAddress -", "reply SaveReceivAddress failed"}));
  service.releaseAll();
  app.drain();
  EXPECT_EQ(screen.events.back(), "reply GetUserNote ok 0000");
}

TEST_F(RequestFrontTest, TheLogHoldsNoClearPassword) {
  FakeScreen& login = stack.push("login", true);
  service.answer("UserLogin", Answer::ok());
  login.interface().userLogin("13800138000", "s3cretPW", "13800138000");
  app.drain();
  ASSERT_FALSE(app.log.empty());
  for (const std::string& line : app.log) {
    EXPECT_EQ(line.find("s3cretPW"), std::string::npos) << line;
    EXPECT_EQ(line.find(app.context->service().payment().signKey), std::string::npos) << line;
  }
}

// ---- Session expiry ----

Dictionary loginReply() {
  return {{"respCode", "0000"}, {"respDesc", "登录成功"}, {"mobileNo", "13800138000"},
          {"token", "NEWTOKEN"},  {"customerId", "C100"},   {"userName", "张三"}};
}

TEST_F(RequestFrontTest, SessionExpiryLogsInAgainAndReplaysToTheSendingScreen) {
  TWLTool::userInfo(Dictionary{{"mobileNo", "13800138000"}, {"token", "OLDTOKEN"}});
  TWLTool::hasLogin(true);
  FakeScreen& screen = stack.push("balance");
  service.answer("KalvoAcctEnquiry", Answer::code("0001", "会话超时"));
  service.answer("KalvoAcctEnquiry", Answer::ok({{"balance", "1050"}}));
  service.answer("UserLogin", Answer::withFields(loginReply()));

  screen.interface().fetchKalvoAcct("00");
  app.drain();
  // Only told; the login screen is pushed over it, with it as its delegate.
  EXPECT_EQ(screen.events, (std::vector<std::string>{"will KalvoAcctEnquiry 0001"}));
  EXPECT_EQ(screen.respCode(), "0001");
  ASSERT_EQ(stack.screens.size(), 2u);
  FakeScreen& login = *stack.top();
  ASSERT_TRUE(login.isLogin());
  EXPECT_EQ(login.pusher(), &screen);
  EXPECT_TRUE(app.context->service().sessionExpiry().timeoutLogin());

  login.interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();

  // The login screen closed itself; R went out again with the new session and its
  // reply reached the screen that sent it.
  ASSERT_EQ(stack.screens.size(), 1u);
  auto sent = service.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].code, "KalvoAcctEnquiry");
  EXPECT_EQ(sent[1].code, "UserLogin");
  EXPECT_EQ(sent[2].code, "KalvoAcctEnquiry");
  EXPECT_EQ(sent[0].attribute("token"), "OLDTOKEN");
  EXPECT_EQ(sent[2].attribute("token"), "NEWTOKEN");
  EXPECT_EQ(sent[2].field("acctType"), "00");
  EXPECT_NE(sent[2].field("transLogNo"), sent[0].field("transLogNo"));
  EXPECT_EQ(screen.events.back(), "reply KalvoAcctEnquiry ok 0000");
  EXPECT_EQ(screen.replies.back().value("balance"), "1050");
  EXPECT_TRUE(TWLTool::hasLogin());
  EXPECT_EQ(TWLTool::fetchUserInfo()->at("token"), "NEWTOKEN");
  // Stored as the reply came: the login screen's own changes are not made on this path.
  EXPECT_FALSE(TWLTool::fetchUserInfo()->contains("customerName"));
  EXPECT_FALSE(app.context->service().sessionExpiry().timeoutLogin());
  EXPECT_EQ(stack.closedForAnotherUser, 0) << "the same user keeps his screens";
}

TEST_F(RequestFrontTest, TheReloginIsReportedAs9999OnlyToTheLoginScreen) {
  stack.keepPopped = true;
  FakeScreen& screen = stack.push("records");
  service.answer("GetTradeRecordIn2", Answer::code("0002"));
  service.answer("GetTradeRecordIn2", Answer::ok());
  service.answer("UserLogin", Answer::withFields(loginReply()));
  screen.interface().fetchTransactionInWithFlag("1", "20260101", "080000");
  app.drain();
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  ASSERT_EQ(stack.popped.size(), 1u);
  FakeScreen& login = *stack.popped[0];
  EXPECT_EQ(login.events, (std::vector<std::string>{"will UserLogin 9999"}));
  EXPECT_EQ(login.respCode(), "9999");
  EXPECT_EQ(login.respDesc(), "login success after session timeout");
  EXPECT_FALSE(login.respOK());
}

TEST_F(RequestFrontTest, ExpiryRepliesOnOneScreenPushOneLoginScreen) {
  FakeScreen& screen = stack.push("home");
  service.answerAlways("GetUserNote", Answer::code("0001"));
  service.answerAlways("GetPublicNotice", Answer::code("0002"));
  screen.interface().getUserNote();
  screen.interface().fetchPublicNoticeWithCode();
  app.drain();
  EXPECT_EQ(stack.loginScreensPushed, 1);
  EXPECT_EQ(stack.screens.size(), 2u);
}

TEST_F(RequestFrontTest, AnExpiredReplyToTheLoginItselfGoesToTheLoginScreen) {
  FakeScreen& login = stack.push("login", true);
  service.answer("UserLogin", Answer::code("0001"));
  login.interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(login.events, (std::vector<std::string>{"will UserLogin 0001", "reply UserLogin ok 0001"}));
  EXPECT_EQ(stack.loginScreensPushed, 0);
  EXPECT_FALSE(app.context->service().sessionExpiry().timeoutLogin());
}

TEST_F(RequestFrontTest, AFailedReloginKeepsTheExpiryForTheNextTry) {
  FakeScreen& screen = stack.push("wealth");
  service.answer("GetPersonalMoney", Answer::code("0001"));
  service.answer("GetPersonalMoney", Answer::ok());
  service.answer("UserLogin", Answer::code("1002", "密码错误"));
  service.answer("UserLogin", Answer::withFields(loginReply()));
  screen.interface().getPersonalMoney();
  app.drain();
  FakeScreen& login = *stack.top();
  login.interface().userLogin("13800138000", "wrong1", "13800138000");
  app.drain();
  EXPECT_EQ(login.events, (std::vector<std::string>{"will UserLogin 1002", "reply UserLogin ok 1002"}));
  EXPECT_EQ(login.respDesc(), "密码错误");
  EXPECT_TRUE(app.context->service().sessionExpiry().timeoutLogin());
  login.interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(stack.screens.size(), 1u);
  EXPECT_EQ(screen.events.back(), "reply GetPersonalMoney ok 0000");
}

TEST_F(RequestFrontTest, AnUnrelatedReplyLeavesTheExpiryAndEachRequestReturnsToItsOwnScreen) {
  FakeScreen& a = stack.push("a");
  FakeScreen& b = stack.push("b");
  service.hold(true);
  service.answer("GetBankHeadQuarter", Answer::code("0001"));
  service.answer("GetBankHeadQuarter", Answer::ok({{"data", "banks"}}));
  service.answer("QueryProvince", Answer::code("0001"));
  service.answer("QueryProvince", Answer::ok({{"data", "provinces"}}));
  service.answer("GetUserNote", Answer::ok());
  service.answer("UserLogin", Answer::withFields(loginReply()));

  a.interface().getBankHeadQuarter();   // R1 from A
  b.interface().fetchProvince();        // R2 from B, sent last
  a.interface().getUserNote();          // R3, fine
  service.releaseNext();                // R1 expires
  app.drain();
  service.releaseNext();                // R2 expires too
  service.releaseNext();                // R3 succeeds: the expiry stays
  app.drain();
  EXPECT_TRUE(app.context->service().sessionExpiry().timeoutLogin());
  EXPECT_EQ(stack.loginScreensPushed, 1);
  EXPECT_EQ(app.context->service().sessionExpiry().pendingCount(), 2u);

  service.hold(false);
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(a.events.back(), "reply GetBankHeadQuarter ok 0000");
  EXPECT_EQ(a.replies.back().value("data"), "banks");
  EXPECT_EQ(b.events.back(), "reply QueryProvince ok 0000");
  EXPECT_EQ(b.replies.back().value("data"), "provinces");
  EXPECT_EQ(service.requestsFor("GetBankHeadQuarter").size(), 2u);
  EXPECT_EQ(service.requestsFor("QueryProvince").size(), 2u);
}

TEST_F(RequestFrontTest, ARequestWhoseScreenHasGoneIsNotReplayed) {
  FakeScreen& home = stack.push("home");
  FakeScreen& records = stack.push("records");
  service.answer("GetTradeRecordOut2", Answer::code("0001"));
  service.answer("GetUserNote", Answer::code("0001"));
  service.answer("GetUserNote", Answer::ok());
  service.answer("UserLogin", Answer::withFields(loginReply()));
  records.interface().fetchTransactionOutWithFlag("1", "20260101", "080000");
  home.interface().getUserNote();
  app.drain();
  stack.remove(records);
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(service.requestsFor("GetTradeRecordOut2").size(), 1u);
  EXPECT_EQ(service.requestsFor("GetUserNote").size(), 2u);
  EXPECT_EQ(home.events.back(), "reply GetUserNote ok 0000");
}

TEST_F(RequestFrontTest, OnlyTheLoginScreenTheExpiryBroughtUpEndsIt) {
  FakeScreen& screen = stack.push("cards");
  FakeScreen elsewhere(stack, "another login", true);  // a login screen on some other stack
  service.answer("GetBindCardList", Answer::code("0001"));
  service.answer("GetBindCardList", Answer::ok());
  service.answerAlways("UserLogin", Answer::withFields(loginReply()));
  screen.interface().getBindCardList({{"application", "GetBindCardList"}, {"cardNum", "100"}, {"tradeCode", "01"}});
  app.drain();

  elsewhere.interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  // An ordinary login for that screen: its own reply, no replay, the expiry stays.
  EXPECT_EQ(elsewhere.events.back(), "reply UserLogin ok 0000");
  EXPECT_TRUE(app.context->service().sessionExpiry().timeoutLogin());
  EXPECT_EQ(service.requestsFor("GetBindCardList").size(), 1u);

  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(service.requestsFor("GetBindCardList").size(), 2u);
  EXPECT_EQ(screen.events.back(), "reply GetBindCardList ok 0000");
}

TEST_F(RequestFrontTest, AnAbandonedLoginScreenDoesNotReplayOldRequestsLater) {
  FakeScreen& home = stack.push("home");
  service.answer("GetUserNote", Answer::code("0001"));
  service.answer("QueryProvince", Answer::code("0001"));
  service.answer("QueryProvince", Answer::ok());
  service.answer("UserLogin", Answer::withFields(loginReply()));
  home.interface().getUserNote();
  app.drain();
  stack.remove(*stack.top());  // the user backs out of the login screen
  FakeScreen& cards = stack.push("cards");
  cards.interface().fetchProvince();
  app.drain();
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(service.requestsFor("GetUserNote").size(), 1u);
  EXPECT_EQ(service.requestsFor("QueryProvince").size(), 2u);
}

// The person leaves the login screen an expiry brought up: each held request's screen
// is told it will not be sent; a screen that does not take that is handed a refusal
// that says so (never a reply without a status, which reads as lost), as a refusal it
// already handles.
TEST_F(RequestFrontTest, ALeftLoginTellsEveryHeldRequestsScreen) {
  FakeScreen& taking = stack.push("cards");
  FakeScreen& plain = stack.push("records");
  plain.takesNotSent = false;
  service.answer("GetBindCardList", Answer::code("0001"));
  service.answer("GetUserNote", Answer::code("0001"));
  taking.interface().getBindCardList({{"application", "GetBindCardList"}, {"cardNum", "100"}, {"tradeCode", "01"}});
  plain.interface().getUserNote();
  app.drain();
  ASSERT_TRUE(stack.top()->isLogin());
  stack.remove(*stack.top());
  app.drain();
  EXPECT_EQ(taking.events.back(), "not sent GetBindCardList");
  const std::vector<std::string> plainEnd(plain.events.end() - 3, plain.events.end());
  EXPECT_EQ(plainEnd, (std::vector<std::string>{"not sent GetUserNote", "will GetUserNote NOTSENT",
                                                 "reply GetUserNote ok NOTSENT"}));
  EXPECT_FALSE(plain.respOK());
  EXPECT_EQ(taking.notSentWhy, kTWLRequestNotSentDesc);
  EXPECT_EQ(plain.replies.back().value("respDesc"), kTWLRequestNotSentDesc);
  EXPECT_EQ(plain.respDesc(), kTWLRequestNotSentDesc);
  EXPECT_EQ(service.requestsFor("GetUserNote").size(), 1u);
}

// Another user signing in on the login screen that an expiry brought up: the expired
// user's kept requests never go out under the new user's session; their screen is told
// they were not sent. The same user signing in replays them (above).
TEST_F(RequestFrontTest, AnotherUsersLoginDoesNotReplayTheExpiredUsersRequests) {
  TWLTool::userInfo(Dictionary{{"mobileNo", "13900139000"}, {"token", "OLDTOKEN"}});
  TWLTool::hasLogin(true);
  FakeScreen& screen = stack.push("balance");
  service.answer("KalvoAcctEnquiry", Answer::code("0001", "会话超时"));
  service.answer("UserLogin", Answer::withFields(loginReply()));  // 13800138000
  screen.interface().fetchKalvoAcct("00");
  app.drain();
  ASSERT_TRUE(stack.top()->isLogin());
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(service.requestsFor("KalvoAcctEnquiry").size(), 1u) << "not sent again under another user";
  EXPECT_EQ(screen.events.back(), "not sent KalvoAcctEnquiry");
  // Told as what happened: the person did sign in, as someone else.
  EXPECT_EQ(screen.notSentWhy, kTWLRequestNotSentOtherUser);
  EXPECT_FALSE(app.context->service().sessionExpiry().timeoutLogin());
  EXPECT_EQ(app.context->service().sessionExpiry().pendingCount(), 0u);
  // The login closed every screen over the root: the earlier user's screens go.
  EXPECT_EQ(stack.closedForAnotherUser, 1);
  EXPECT_EQ(stack.screens.size(), 1u);
}

// A login the person left is the end of that road: a screen that asks again (as one that
// asks each time it appears does when the login goes) gets the service's refusal and no
// new login screen, while another screen's expiry still brings one up; once someone has
// signed in, an expiry brings the login screen up for every screen again.
TEST_F(RequestFrontTest, ALeftLoginDoesNotComeBackForTheScreensThatAskedForIt) {
  FakeScreen& form = stack.push("form");
  service.answerAlways("KalvoAcctEnquiry", Answer::code("0001", "会话超时，请重新登录"));
  form.interface().fetchKalvoAcct("00");
  app.drain();
  ASSERT_TRUE(stack.top()->isLogin());
  stack.remove(*stack.top());  // the person leaves the login screen
  app.drain();
  EXPECT_EQ(form.events.back(), "not sent KalvoAcctEnquiry");

  for (int again = 0; again < 2; ++again) {
    form.events.clear();
    form.interface().fetchKalvoAcct("00");
    app.drain();
    EXPECT_EQ(stack.loginScreensPushed, 1);
    EXPECT_EQ(stack.top(), &form);
    // The refusal as it came, as any refusal reaches the screen.
    EXPECT_EQ(form.events, (std::vector<std::string>{"will KalvoAcctEnquiry 0001", "reply KalvoAcctEnquiry ok 0001"}));
    EXPECT_EQ(form.respDesc(), "会话超时，请重新登录");
    EXPECT_FALSE(app.context->service().sessionExpiry().timeoutLogin());
    EXPECT_EQ(app.context->service().sessionExpiry().pendingCount(), 0u);
  }

  // Another screen's expiry still brings the login up, and a login there is a new start.
  FakeScreen& records = stack.push("records");
  service.answer("GetUserNote", Answer::code("0001"));
  service.answer("GetUserNote", Answer::ok());
  service.answer("UserLogin", Answer::withFields(loginReply()));
  records.interface().getUserNote();
  app.drain();
  ASSERT_EQ(stack.loginScreensPushed, 2);
  stack.top()->interface().userLogin("13800138000", "abc123", "13800138000");
  app.drain();
  EXPECT_EQ(records.events.back(), "reply GetUserNote ok 0000");
  stack.remove(records);
  form.interface().fetchKalvoAcct("00");
  app.drain();
  EXPECT_EQ(stack.loginScreensPushed, 3);
  EXPECT_TRUE(stack.top()->isLogin());
  EXPECT_EQ(form.events.back(), "will KalvoAcctEnquiry 0001");
}

// A request the person sends by a touch on such a screen (a confirmation tapped again)
// brings the login up as any expiry does; what the screen sends by itself after that
// login is left too still does not.
TEST_F(RequestFrontTest, ATouchOnAScreenWhoseLoginWasLeftBringsTheLoginAgain) {
  FakeScreen& form = stack.push("form");
  service.answerAlways("KalvoAcctEnquiry", Answer::code("0001", "会话超时，请重新登录"));
  form.interface().fetchKalvoAcct("00");
  app.drain();
  ASSERT_TRUE(stack.top()->isLogin());
  stack.remove(*stack.top());
  app.drain();
  {
    kit::UserAction touch;
    form.interface().fetchKalvoAcct("00");
  }
  app.drain();
  EXPECT_EQ(stack.loginScreensPushed, 2);
  ASSERT_TRUE(stack.top()->isLogin());
  stack.remove(*stack.top());
  app.drain();
  EXPECT_EQ(form.events.back(), "not sent KalvoAcctEnquiry");
  form.interface().fetchKalvoAcct("00");
  app.drain();
  EXPECT_EQ(stack.loginScreensPushed, 2);
  EXPECT_EQ(stack.top(), &form);
  EXPECT_EQ(form.respDesc(), "会话超时，请重新登录");
}

// What a held request's screen says of it reaches the person only while its screens
// stay his: another user signing in there, or the person leaving the login after an
// attempt that signed the earlier user out, closes them, and the telling is unheard.
TEST_F(RequestFrontTest, AHeldRequestIsToldUnheardOnceItsScreensAreNobodysToSee) {
  struct Case {
    const char* road;
    // Signs someone in on the login, or leaves it.
    std::function<void(FakeStack&)> off;
    bool unheard;
  };
  const Case cases[] = {
      {"left, the user still signed in", [](FakeStack& s) { s.remove(*s.top()); }, false},
      {"left after an attempt that signed him out",
       [](FakeStack& s) {
         TWLTool::userInfo(std::nullopt);
         TWLTool::hasLogin(false);
         s.remove(*s.top());
       },
       true},
      {"another user signed in",
       [](FakeStack& s) { s.top()->interface().userLogin("13800138000", "abc123", "13800138000"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    TWLTool::userInfo(Dictionary{{"mobileNo", "13900139000"}, {"token", "OLDTOKEN"}});
    TWLTool::hasLogin(true);
    FakeScreen& screen = stack.push("withdrawal");
    screen.takesNotSent = false;
    service.answer("KalvoAcctEnquiry", Answer::code("0001", "会话超时"));
    service.answer("UserLogin", Answer::withFields(loginReply()));  // 13800138000
    screen.interface().fetchKalvoAcct("00");
    app.drain();
    ASSERT_TRUE(stack.top()->isLogin());
    c.off(stack);
    app.drain();
    EXPECT_EQ(screen.events.back(), "reply KalvoAcctEnquiry ok NOTSENT");
    EXPECT_EQ(screen.toldUnheard, c.unheard ? 1 : 0);
    stack.screens.clear();
  }
}

// A screen that asks again as it appears, once the login is left, is not told of the
// held request too: the new request's answer speaks for both, in one word.
TEST_F(RequestFrontTest, AHeldRequestAskedAgainSinceIsNotToldToo) {
  FakeScreen& list = stack.push("addresses");
  service.answerAlways("GetReceivAddress", Answer::code("0001", "会话超时，请重新登录"));
  list.interface().getReceivAddress({{"application", "GetReceivAddress"}});
  app.drain();
  ASSERT_TRUE(stack.top()->isLogin());
  stack.remove(*stack.top());
  list.events.clear();
  list.interface().getReceivAddress({{"application", "GetReceivAddress"}});
  app.drain();
  EXPECT_EQ(list.events, (std::vector<std::string>{"will GetReceivAddress 0001", "reply GetReceivAddress ok 0001"}));
  EXPECT_EQ(stack.loginScreensPushed, 1);
}

}  // namespace
}  // namespace tarnwel
