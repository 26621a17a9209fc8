// The password menu and the password change: the code for the signed-in user's
// number, the save button's colour, "UserUpdatePwd" with its refusal and its success,
// after which the user is signed out and the login screen opens a second later.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLUserLoginViewController.h"
#include "tarnwel/account/TWLUserPasswordModifyViewController.h"
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"

#include "AccountTestSupport.h"

namespace tarnwel::accounttest {
namespace {

constexpr const char* kNumber = "13800138000";

// The change screen opened from the menu, its four fields filled; null when a step failed.
std::shared_ptr<TWLUserPasswordModifyViewController> filledChange(AccountApp& a) {
  auto& d = a.driver();
  a.open<TWLUserPasswordTypeViewController>();
  if (!d.tapText("登录密码")) return nullptr;
  a.flush();
  auto screen = a.top<TWLUserPasswordModifyViewController>();
  if (!screen || !d.type(*screen->userOldPasswordTextField(), "old_pw1") || !d.type(*screen->mobileMacTextField(), "8642") ||
      !d.type(*screen->passwordForm()->userPasswordTextField(), "new@pw12") ||
      !d.type(*screen->passwordForm()->userPasswordConfirmTextField(), "new@pw12"))
    return nullptr;
  return screen;
}

TEST(PasswordChangeTest, ChangesThePasswordThenOpensTheLoginScreen) {
  AccountApp a;
  a.signIn(kNumber);
  auto& d = a.driver();
  auto menu = a.open<TWLUserPasswordTypeViewController>();
  EXPECT_EQ(menu->titleText(), "修改密码");
  ASSERT_TRUE(d.tapText("登录密码"));
  a.flush();
  auto screen = a.top<TWLUserPasswordModifyViewController>();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(a.stack->lastOperation().animated);
  EXPECT_EQ(screen->titleText(), "设置密码");
  EXPECT_EQ(d.firstResponder(), screen->userOldPasswordTextField());
  auto form = screen->passwordForm();
  EXPECT_EQ(form->barLeftView()->backgroundColor(), kit::Color::white(0.5));

  // The button turns purple with the last of the four fields, in any order.
  auto button = screen->modifyPasswordButton();
  ASSERT_TRUE(d.type(*screen->userOldPasswordTextField(), "old_pw1"));
  EXPECT_EQ(backgroundOf(*button), kGreyPixel);
  ASSERT_TRUE(d.type(*screen->mobileMacTextField(), "8642"));
  ASSERT_TRUE(d.type(*form->userPasswordConfirmTextField(), "new@pw12"));
  EXPECT_EQ(backgroundOf(*button), kGreyPixel);
  EXPECT_FALSE(screen->infomationCompleted());
  ASSERT_TRUE(d.type(*form->userPasswordTextField(), "new@pw12"));
  EXPECT_EQ(backgroundOf(*button), kPurple);
  EXPECT_TRUE(screen->infomationCompleted());
  EXPECT_EQ(form->strongPasswordStrengthLabel()->textColor(), kit::Color::black());
  EXPECT_EQ(form->barRightView()->backgroundColor(), TWLPasswordForm::kStrongColor);

  // The code goes to the signed-in user's number; a second tap while counting sends
  // nothing.
  a.service().answer("GetMobileMac", Answer::ok());
  auto link = screen->refetchVerificationCodeLabel();
  EXPECT_EQ(link->text(), "   发送手机验证码");
  ASSERT_TRUE(d.tap(*link));
  EXPECT_EQ(screen->tkloading()->text(), "发送中");
  a.flush();
  ASSERT_TRUE(d.tap(*link));
  a.flush();
  auto codes = a.service().requestsFor("GetMobileMac");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].field("appType"), "UserUpdatePwd");
  EXPECT_EQ(codes[0].field("mobileNo"), kNumber);
  EXPECT_EQ(d.toastText(), std::string("短信验证码已下发到至") + kNumber + "，\r\n请注意查收");
  a.advance(1);
  EXPECT_EQ(link->text(), "     重新发送(59)");

  a.service().answer("UserUpdatePwd", Answer::code("0007", "原密码错误"));
  ASSERT_TRUE(d.tapText("保存密码"));
  EXPECT_EQ(screen->tkloading()->text(), "保存中");
  a.flush();
  EXPECT_EQ(d.toastText(), "修改密码失败！原密码错误");
  EXPECT_EQ(screen->userOldPasswordTextField()->text(), "old_pw1");
  EXPECT_TRUE(TWLTool::hasLogin());

  a.service().answer("UserUpdatePwd", Answer::ok());
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  auto changes = a.service().requestsFor("UserUpdatePwd");
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(isCipherBlock(changes[1].field("password")));
  EXPECT_TRUE(isCipherBlock(changes[1].field("newPassword")));
  EXPECT_NE(changes[1].field("password"), changes[1].field("newPassword"));
  EXPECT_EQ(changes[1].field("mobileMac"), "8642");
  EXPECT_FALSE(changes[1].has("encodetype"));
  EXPECT_EQ(d.toastText(), "密码修改成功,\r\n请重新登录！");
  // A second tap within the second sends nothing: the code is used up.
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserUpdatePwd").size(), 2u);

  // A second later: signed out, and the login screen with the page id of a change.
  EXPECT_EQ(a.top<TWLUserPasswordModifyViewController>(), screen);
  a.advance(1);
  auto login = a.top<FakeLogin>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->pageId, kTWLLoginPagePasswordChanged);
  EXPECT_FALSE(login->delegateSet);
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);
}

// A change whose answer is lost may have been made: it is not told as failed; the person
// is told it is not known and until when it may still be made, and stays on the screen,
// signed in. 保存密码 again sends nothing while it may still arrive and says so; once it
// can no longer, the change may go again.
TEST(PasswordChangeTest, ALostAnswerIsNotToldAsAFailure) {
  AccountApp a;
  a.signIn(kNumber);
  auto& d = a.driver();
  auto screen = filledChange(a);
  ASSERT_TRUE(screen);
  a.service().answer("UserUpdatePwd", Answer::failure());
  const kit::TimePoint sentAt = a.app.app.runtime.now();
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  EXPECT_EQ(d.toastText(), TWLPaymentGate::untilText(account::kPasswordChangeUnknownText, sentAt));
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserUpdatePwd").size(), 1u) << "not sent again blind";
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->message(), TWLPaymentGate::untilText(kTWLWriteHeldText, sentAt));
  d.pressAlertButton(0);
  a.advance(1);
  EXPECT_EQ(a.top<TWLUserPasswordModifyViewController>(), screen);
  EXPECT_TRUE(TWLTool::hasLogin());
  a.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count());
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserUpdatePwd").size(), 2u) << "no longer arriving: it may go";
}

// Offline, 保存密码 sends nothing: the network alert says so, and nothing more; the
// fields stay and a save once online goes out.
TEST(PasswordChangeTest, OfflineTheNetworkAlertAloneTellsNothingWasSent) {
  AccountApp a;
  a.signIn(kNumber);
  auto& d = a.driver();
  auto screen = filledChange(a);
  ASSERT_TRUE(screen);
  a.goOffline();
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  ASSERT_EQ(a.alerts().size(), 1u);
  EXPECT_EQ(a.alerts()[0].message, "请检查您的网络是否可用，然后重试！");
  EXPECT_FALSE(d.toast());
  EXPECT_FALSE(screen->isShowWaitView());
  EXPECT_TRUE(a.service().requestsFor("UserUpdatePwd").empty());
  EXPECT_EQ(a.top<TWLUserPasswordModifyViewController>(), screen);
}

// A change whose answer was lost is kept (in the outcome store: a process killed while the
// answer was out finds it too). Meanwhile the next change is held before any code goes,
// a login refused is told the change may have been made, and what signs in closes it: the
// new password at once (the change was made), any password once the change can no longer
// arrive; the old one before that proves nothing.
TEST(PasswordChangeTest, AChangeNotKnownHoldsTheNextCodeAndTheLoginTellsAndClosesIt) {
  const struct {
    const char* password;  // what signs in
    bool afterTheWindow;   // once the change can no longer arrive
    bool closed;
  } cases[] = {{"new@pw12", false, true}, {"old_pw1", false, false}, {"old_pw1", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.password) + (c.afterTheWindow ? " after the window" : ""));
    AccountApp a;
    a.signIn(kNumber);
    auto& d = a.driver();
    auto screen = filledChange(a);
    ASSERT_TRUE(screen);
    a.service().answer("UserUpdatePwd", Answer::failure());
    const kit::TimePoint sentAt = a.app.app.runtime.now();
    ASSERT_TRUE(d.tapText("保存密码"));
    a.flush();

    // The next change: held before a code is asked for.
    auto next = a.open<TWLUserPasswordModifyViewController>();
    ASSERT_TRUE(d.tap(*next->refetchVerificationCodeLabel()));
    a.flush();
    EXPECT_TRUE(a.service().requestsFor("GetMobileMac").empty()) << "no code before the change is held";
    ASSERT_TRUE(d.alert());
    EXPECT_EQ(d.alert()->message(), TWLPaymentGate::untilText(kTWLWriteHeldText, sentAt));
    EXPECT_FALSE(next->countdown()->isCounting());
    d.pressAlertButton(0);

    // Signed out, the login: a refusal is told that the change may have been made.
    TWLTool::userInfo(std::nullopt);
    TWLTool::hasLogin(false);
    auto logIn = [&](const std::string& password) {
      auto login = a.push(std::make_shared<TWLUserLoginViewController>());
      a.flush();
      EXPECT_TRUE(d.type(*login->userNameTextField(), kNumber));
      EXPECT_TRUE(d.type(*login->userPasswordTextField(), password));
      EXPECT_TRUE(d.tap(*login->loginButton()));
      a.flush();
    };
    a.service().answer("UserLogin", Answer::code("0005", "密码错误"));
    logIn("old_pw1");
    ASSERT_TRUE(d.alert());
    EXPECT_EQ(d.alert()->title(), "登录失败！密码错误");
    EXPECT_EQ(d.alert()->message(), TWLPaymentGate::untilText(account::kPasswordChangeUnknownText, sentAt));
    d.pressAlertButton(0);
    EXPECT_TRUE(TWLKeptWrites::kept(account::kPasswordWrites, "password", kNumber)) << "a refusal closes nothing";

    if (c.afterTheWindow) a.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count());
    a.service().answer("UserLogin", Answer::ok());
    logIn(c.password);
    ASSERT_TRUE(TWLTool::hasLogin());
    EXPECT_EQ(TWLKeptWrites::kept(account::kPasswordWrites, "password", kNumber).has_value(), !c.closed);
  }
}

// Once the change can no longer arrive, a refused login still says what is not known,
// without a time.
TEST(PasswordChangeTest, ALoginRefusedAfterTheWindowStillSaysTheChangeMayHaveBeenMade) {
  AccountApp a;
  a.signIn(kNumber);
  auto& d = a.driver();
  ASSERT_TRUE(filledChange(a));
  a.service().answer("UserUpdatePwd", Answer::failure());
  ASSERT_TRUE(d.tapText("保存密码"));
  a.flush();
  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  a.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count() + 1);
  auto login = a.push(std::make_shared<TWLUserLoginViewController>());
  a.flush();
  a.service().answer("UserLogin", Answer::code("0005", "密码错误"));
  ASSERT_TRUE(d.type(*login->userNameTextField(), kNumber));
  ASSERT_TRUE(d.type(*login->userPasswordTextField(), "old_pw1"));
  ASSERT_TRUE(d.tap(*login->loginButton()));
  a.flush();
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->message(), account::kPasswordChangeMayBeMadeText);
}

}  // namespace
}  // namespace tarnwel::accounttest
