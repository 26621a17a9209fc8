// The checks every registration, retrieval and password-change step makes before it
// goes on, as one table: what was typed, and what the user is told (the exact text,
// the no-network alert, or nothing at all) or that the step went on.
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"
#include "tarnwel/account/TWLRegistrationStepForPasswordViewController.h"
#include "tarnwel/account/TWLRegistrationStepForVerificationCodeViewController.h"
#include "tarnwel/account/TWLUserPasswordModifyViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"

#include "AccountTestSupport.h"

#include <vector>

namespace tarnwel::accounttest {
namespace {

// The step decides which screen prepare opens, which fields the typed values go to and in what
// order, which button is tapped and what counts as having gone on.
enum class Step {
  Mobile,            // registration: number (and the tick), "下一步"
  Code,              // registration: SMS code, "下一步"
  Password,          // registration: password, confirmation, "完成注册"
  RetrieveCode,      // retrieval: number, "   发送手机验证码"
  RetrieveNext,      // retrieval: number, name, identity card, code, "下一步"
  RetrievePassword,  // retrieval: password, confirmation, "保存密码"
  Change,            // change: current, new, confirmation, code, "保存密码"
};

// A row has exactly one outcome, and the test also checks that the others did not happen. GoesOn
// has no single sign; prepare supplies one for each step.
enum class Outcome { Nothing, Toast, NetworkAlert, GoesOn };

// The values are in the order of the fields that prepare returns for the step, one for each field;
// an empty string leaves its field untouched. Rows that set ticked or offline have to spell out
// the toast before them, even when it is empty.
struct Case {
  const char* name;
  Step step;
  std::vector<std::string> values;
  Outcome outcome;
  std::string toast{};
  // Only the Mobile step reads this; the other screens have no agreement to tick.
  bool ticked = true;
  bool offline = false;
};

const std::string kInvalidNumber = "请输入有效的11位手机号！";
const std::string kInvalidPassword = "请输入6到16位密码，密码为数字、字母、特殊符号字符!";
const std::string kDifferent = "两次输入的密码不相同!";
const std::string kInvalidId = "请输入有效的身份证号码！";
// Seventeen digits and a final X. The table also accepts a lower-case x in that place, but no
// other letter.
constexpr const char* kId = "11010519491231002X";

std::vector<Case> cases() {
  using enum Step;
  using enum Outcome;
  // Rows with two faults fix the order of the checks. Empty fields come first and stay silent,
  // even beside an invalid number; then the number, before both the tick and the identity card;
  // and a password's form before its comparison with the confirmation. An empty confirmation is
  // not silent: it counts as different. Lengths 5 and 17 lie just outside the allowed 6 to 16, and
  // a full stop is refused where a comma passes.
  return {
      {"mobile empty", Mobile, {""}, Nothing},
      {"mobile first digit not 1", Mobile, {"23800138000"}, Toast, kInvalidNumber},
      {"mobile ten digits", Mobile, {"1380013800"}, Toast, kInvalidNumber},
      {"mobile twelve digits", Mobile, {"138001380001"}, Toast, kInvalidNumber},
      {"mobile with +86", Mobile, {"+8613800138000"}, Toast, kInvalidNumber},
      {"mobile with a blank", Mobile, {"1380013 800"}, Toast, kInvalidNumber},
      {"mobile not ticked", Mobile, {"13800138000"}, Toast, "您已选择不同意该协议，不能注册！", false},
      {"mobile invalid before tick", Mobile, {"2380013800"}, Toast, kInvalidNumber, false},
      {"mobile offline", Mobile, {"13800138000"}, NetworkAlert, "", true, true},
      {"mobile valid", Mobile, {"13800138000"}, GoesOn},

      {"code empty", Code, {""}, Nothing},
      {"code offline", Code, {"1"}, NetworkAlert, "", true, true},
      {"code of one digit", Code, {"1"}, GoesOn},

      {"password empty", Password, {"", ""}, Nothing},
      {"password of five", Password, {"abc12", "abc12"}, Toast, kInvalidPassword},
      {"password of seventeen", Password, {"abcdefgh123456789", "abcdefgh123456789"}, Toast, kInvalidPassword},
      {"password with a blank", Password, {"abc 123", "abc 123"}, Toast, kInvalidPassword},
      {"password with a full stop", Password, {"abc.123", "abc.123"}, Toast, kInvalidPassword},
      {"password with Chinese", Password, {"abc密码123", "abc密码123"}, Toast, kInvalidPassword},
      {"password confirmation empty", Password, {"abc123", ""}, Toast, kDifferent},
      {"password confirmation differs", Password, {"abc123", "abc124"}, Toast, kDifferent},
      {"password offline", Password, {"abc123", "abc123"}, NetworkAlert, "", true, true},
      {"password valid", Password, {"a~b<c>,1", "a~b<c>,1"}, GoesOn},

      {"retrieve code without number", RetrieveCode, {""}, Toast, "请输入手机号码！"},
      {"retrieve code invalid number", RetrieveCode, {"1380013800"}, Toast, kInvalidNumber},
      {"retrieve code valid", RetrieveCode, {"13800138000"}, GoesOn},

      {"retrieve number empty", RetrieveNext, {"", "张三", kId, "123456"}, Nothing},
      {"retrieve code empty despite invalid data", RetrieveNext, {"1380013800", "张三", "123", ""}, Nothing},
      {"retrieve name empty", RetrieveNext, {"13800138000", "", kId, "123456"}, Nothing},
      {"retrieve invalid number", RetrieveNext, {"1380013800", "张三", kId, "123456"}, Toast, kInvalidNumber},
      {"retrieve number before id", RetrieveNext, {"1380013800", "张三", "123", "123456"}, Toast, kInvalidNumber},
      {"retrieve id of fifteen", RetrieveNext, {"13800138000", "张三", "110105194912310", "123456"}, Toast,
       kInvalidId},
      {"retrieve id ending in a letter", RetrieveNext, {"13800138000", "张三", "11010519491231002a", "123456"},
       Toast, kInvalidId},
      {"retrieve id with lower-case x", RetrieveNext, {"13800138000", "张三", "11010519491231002x", "1"}, GoesOn},

      {"retrieve password empty", RetrievePassword, {"", "abc123"}, Nothing},
      {"retrieve password of five", RetrievePassword, {"abc12", "abc12"}, Toast, kInvalidPassword},
      {"retrieve password differs", RetrievePassword, {"abc123", "abc12"}, Toast, kDifferent},
      {"retrieve password offline", RetrievePassword, {"abc123", "abc123"}, NetworkAlert, "", true, true},
      {"retrieve password valid", RetrievePassword, {"abc123", "abc123"}, GoesOn},

      {"change code empty", Change, {"old123", "abc123", "abc123", ""}, Nothing},
      {"change current empty", Change, {"", "abc123", "abc123", "1234"}, Nothing},
      {"change seventeen before compare", Change, {"old123", "abcdefgh123456789", "x", "1234"}, Toast,
       kInvalidPassword},
      {"change differs", Change, {"old123", "abc123", "abc124", "1234"}, Toast, kDifferent},
      {"change current not checked", Change, {"1", "abc123", "abc123", "1234"}, GoesOn},
  };
}

// What the test needs to drive any step in the same way: the fields to fill, the tap to make
// afterwards, and a question to ask once the tap has been worked off.
struct Prepared {
  std::vector<std::shared_ptr<kit::TextField>> fields;
  std::function<bool()> act;
  std::function<bool()> wentOn;
};

// Opens the step's screen but taps no button yet. The returned functions hold references to the
// application and its driver, so the result must not outlive the application.
Prepared prepare(AccountApp& a, const Case& c) {
  auto& d = a.driver();
  // The text is captured by value because the inner function runs after this call has returned.
  // Its result tells whether the tap was made.
  auto tap = [&d](std::string text) { return [&d, text] { return bool(d.tapText(text)); }; };
  // Looks for a recorded request with this code. A request counts as soon as it is sent, since the
  // service holds back the answers.
  auto sent = [&a](std::string code) { return [&a, code] { return !a.service().requestsFor(code).empty(); }; };
  switch (c.step) {
    case Step::Mobile: {
      auto s = a.open<TWLRegistrationStepForMobileViewController>();
      // The screen opens without the agreement accepted, so a row that wants it ticked has to do
      // so here.
      if (c.ticked) s->makeAgreement();
      // Going on from this step means that an alert comes up, not that another screen opens.
      return {{s->mobileNoTextField()}, tap("下一步"), [&d] { return d.alert() != nullptr; }};
    }
    case Step::Code: {
      auto s = std::make_shared<TWLRegistrationStepForVerificationCodeViewController>();
      // The screen gets its number before it is pushed, so the number is already there when the
      // screen appears.
      s->setMobileNo("13800138000");
      a.stack->push(s, false);
      a.flush();
      // The password screen opens although no answer arrives, so this step does not wait for the
      // service to confirm the code.
      return {{s->mobileMacTextField()}, tap("下一步"),
              [&a] { return a.top<TWLRegistrationStepForPasswordViewController>() != nullptr; }};
    }
    case Step::Password: {
      auto s = a.open<TWLRegistrationStepForPasswordViewController>();
      auto f = s->passwordForm();
      return {{f->userPasswordTextField(), f->userPasswordConfirmTextField()}, tap("完成注册"), sent("UserRegister")};
    }
    case Step::RetrieveCode: {
      auto s = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
      // Both signs are needed: the request went out and the countdown stands at 59 right after the
      // tap. The helper is copied into the function because the local one is gone by the time it
      // is called.
      return {{s->mobileNoTextField()}, tap("   发送手机验证码"),
              [s, sent] { return sent("GetMobileMac")() && s->secondsCountDown() == 59; }};
    }
    case Step::RetrieveNext: {
      auto s = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
      // The order is number, name, identity card, code, as in the RetrieveNext rows.
      return {{s->mobileNoTextField(), s->realNameTextField(), s->certPidTextField(), s->mobileMacTextField()},
              tap("下一步"),
              [&a] { return a.top<TWLUserPasswordRetrieveStepForPasswordViewController>() != nullptr; }};
    }
    case Step::RetrievePassword: {
      auto s = a.open<TWLUserPasswordRetrieveStepForPasswordViewController>();
      auto f = s->passwordForm();
      return {{f->userPasswordTextField(), f->userPasswordConfirmTextField()}, tap("保存密码"),
              sent("RetrievePassword")};
    }
    case Step::Change: {
      // Signing in comes before the screen is opened, as a password change belongs to a signed-in
      // user.
      a.signIn("13800138000");
      auto s = a.open<TWLUserPasswordModifyViewController>();
      auto f = s->passwordForm();
      // The new password and its confirmation belong to the shared form, the current password and
      // the code to the screen itself. The rows list them as current, new, confirmation, code.
      return {{s->userOldPasswordTextField(), f->userPasswordTextField(), f->userPasswordConfirmTextField(),
               s->mobileMacTextField()},
              tap("保存密码"), sent("UserUpdatePwd")};
    }
  }
  // Reached only by a value outside the enumeration. It yields no fields, so the size check in the
  // test stops before the empty functions could be called.
  return {};
}

TEST(AccountChecksTest, EachStepChecksWhatWasTypedBeforeGoingOn) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new application for each row keeps toasts, alerts and recorded requests from leaking into
    // the next one.
    AccountApp a;
    auto& d = a.driver();
    // Requests are recorded but not answered: only the checks speak.
    a.service().hold(true);
    Prepared p = prepare(a, c);
    // Guards the indexing below. Like the other ASSERTs in this loop, it ends the whole test, so
    // later rows are not run.
    ASSERT_EQ(p.fields.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) {
      if (!c.values[i].empty()) {
        ASSERT_TRUE(d.type(*p.fields[i], c.values[i]));
      }
    }
    // The network goes only after the screen is open and filled in, so the tap is the first thing
    // to meet the loss.
    if (c.offline) a.goOffline();

    // Without this a button that was not found would make every Nothing row pass.
    ASSERT_TRUE(p.act());
    a.flush();

    // Rows without a toast expect an empty text, so a stray message fails them too.
    EXPECT_EQ(d.toastText(), c.outcome == Outcome::Toast ? c.toast : "");
    // The title, the message and the button must all match, and the emptiness test has to come
    // first because back() needs an element.
    const bool networkAlert = !a.alerts().empty() && a.alerts().back() == ShownAlert{"提示",
                                                                                      "请检查您的网络是否可用，然后重试！",
                                                                                      "确定"};
    EXPECT_EQ(networkAlert, c.outcome == Outcome::NetworkAlert);
    // Compared as two booleans, so a refused row fails if the step went on all the same.
    EXPECT_EQ(p.wentOn(), c.outcome == Outcome::GoesOn);
    if (c.outcome != Outcome::GoesOn) {
      // A refusal happens before anything is sent, and that includes the offline rows.
      EXPECT_TRUE(a.service().requests().empty());
      EXPECT_FALSE(d.alert());
    }
  }
}

constexpr const char* kCodeNumber = "13800138000";

// A code asked for without a network is not sent (the request layer's alert says so),
// but the countdown started with the tap runs on: another code may be asked for only
// once it has run out, on each screen that sends one.
template <class Screen>
void expectTheCountdownRunsOnWhenTheCodeIsNotSent(AccountApp& a, const std::shared_ptr<Screen>& screen) {
  // The countdown must stand at 0 on entry, otherwise the first tap would be ignored just like the
  // one made while counting.
  a.goOffline();
  ASSERT_TRUE(a.driver().tap(*screen->refetchVerificationCodeLabel()));
  a.flush();
  EXPECT_FALSE(a.alerts().empty());
  EXPECT_TRUE(a.service().requestsFor("GetMobileMac").empty());
  // The countdown starts with the tap, whatever becomes of the request.
  EXPECT_EQ(screen->secondsCountDown(), 59u);
  a.advance(1);
  // The label takes up the number with the first tick, so it still reads 59 after one second.
  EXPECT_EQ(screen->refetchVerificationCodeLabel()->text(), "     重新发送(59)");
  // With the network back and an answer ready, the running countdown is the only thing left that
  // can stop the next tap from sending.
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*screen->refetchVerificationCodeLabel()));  // ignored while counting
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("GetMobileMac").empty());
  // Together with the second above this makes 59 seconds, which takes the count from 59 to 0.
  a.advance(58);
  EXPECT_EQ(screen->secondsCountDown(), 0u);
  EXPECT_EQ(screen->refetchVerificationCodeLabel()->text(), "     重新发送");
  ASSERT_TRUE(a.driver().tap(*screen->refetchVerificationCodeLabel()));
  a.flush();
  // Exactly one request: the two earlier taps were dropped and not queued for later.
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 1u);
}

TEST(AccountChecksTest, ACodeNotSentLeavesTheCountdownRunning) {
  {
    SCOPED_TRACE("password change");
    AccountApp a;
    // The password change is opened for a signed-in user, so no number is typed here, unlike in
    // the retrieval below.
    a.signIn(kCodeNumber);
    expectTheCountdownRunsOnWhenTheCodeIsNotSent(a, a.open<TWLUserPasswordModifyViewController>());
  }
  {
    SCOPED_TRACE("password retrieval");
    AccountApp a;
    auto screen = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
    // Without a valid number the retrieval screen answers the tap with a toast and sends nothing,
    // so the countdown would not start.
    ASSERT_TRUE(a.driver().type(*screen->mobileNoTextField(), kCodeNumber));
    expectTheCountdownRunsOnWhenTheCodeIsNotSent(a, screen);
  }
  {
    SCOPED_TRACE("registration");
    AccountApp a;
    auto screen = a.open<TWLRegistrationStepForVerificationCodeViewController>(
        [](auto& s) { s.setMobileNo(kCodeNumber); });
    // This screen opens with its countdown already running; it has to run out first, or the
    // helper's first tap would do nothing.
    a.advance(59);  // the countdown of the code step 1 has sent
    expectTheCountdownRunsOnWhenTheCodeIsNotSent(a, screen);
  }
}

}  // namespace
}  // namespace tarnwel::accounttest
