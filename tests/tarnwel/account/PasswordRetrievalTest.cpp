// Password retrieval: the code asked for the typed number with its countdown (held while
// an earlier reset or change of that number may still arrive), the
// identity data and the number the code went to handed to the password step,
// "RetrievePassword" with its refusal and its success (signed out, back to the root).
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLPasswordWrites.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"
#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"

#include "AccountTestSupport.h"

namespace tarnwel::accounttest {
namespace {

constexpr const char* kNumber = "13800138000";
constexpr const char* kId = "11010519491231002X";
const kit::Color kGrey = kit::Color::white(0.5);
const kit::Color kBlue = kit::Color::rgb(0, 0, 255);

TEST(PasswordRetrievalTest, RetrievesWithTheIdentityAndTheNumberTheCodeWentTo) {
  AccountApp a;
  a.signIn("13911112222");
  auto& d = a.driver();
  auto step1 = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
  EXPECT_EQ(step1->titleText(), "找回密码");
  EXPECT_EQ(d.firstResponder(), step1->mobileNoTextField());
  auto label = step1->refetchVerificationCodeLabel();
  EXPECT_EQ(label->text(), "   发送手机验证码");
  EXPECT_EQ(label->textColor(), kBlue);
  EXPECT_EQ(step1->secondsCountDown(), 0u);

  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  ASSERT_TRUE(d.type(*step1->realNameTextField(), "张三"));
  ASSERT_TRUE(d.type(*step1->certPidTextField(), kId));
  EXPECT_EQ(backgroundOf(*step1->nextPasswordButton()), kGreyPixel);
  EXPECT_FALSE(step1->infomationCompleted());

  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.tap(*label));
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kGrey);
  EXPECT_FALSE(step1->isShowWaitView());
  a.flush();
  auto sent = a.service().requestsFor("GetMobileMac");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("appType"), "RetrievePassword");
  EXPECT_EQ(sent[0].field("mobileNo"), kNumber);
  // No token of its own: the signed-in user's goes out.
  EXPECT_EQ(sent[0].attribute("token"), "T7");
  EXPECT_EQ(d.toastText(), std::string("短信验证码已下发到至") + kNumber + "，\r\n请注意查收");

  // The same countdown as registration.
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送(59)");
  ASSERT_TRUE(d.tap(*label));
  a.advance(57);
  EXPECT_EQ(label->text(), "     重新发送(2)");
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kBlue);
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 1u);

  // The number is changed after the code was sent: the number as typed goes on (the
  // service checks the code against it).
  ASSERT_TRUE(d.clear(*step1->mobileNoTextField()));
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), "13922223333"));
  ASSERT_TRUE(d.type(*step1->mobileMacTextField(), "135790"));
  EXPECT_TRUE(step1->infomationCompleted());
  EXPECT_EQ(backgroundOf(*step1->nextPasswordButton()), kPurple);
  ASSERT_TRUE(d.tapText("下一步"));
  a.flush();

  auto step2 = a.top<TWLUserPasswordRetrieveStepForPasswordViewController>();
  ASSERT_TRUE(step2);
  EXPECT_EQ(step2->titleText(), "设置密码");
  EXPECT_EQ(step2->mobileNo(), "13922223333");
  EXPECT_EQ(step2->realName(), "张三");
  EXPECT_EQ(step2->certPid(), kId);
  EXPECT_EQ(step2->mobileMac(), "135790");

  // The meter opens in its three colours with grey captions.
  auto form = step2->passwordForm();
  EXPECT_EQ(form->barLeftView()->backgroundColor(), TWLPasswordForm::kWeakColor);
  EXPECT_EQ(form->barMiddleView()->backgroundColor(), TWLPasswordForm::kModerateColor);
  EXPECT_EQ(form->barRightView()->backgroundColor(), TWLPasswordForm::kStrongColor);
  EXPECT_EQ(form->weakPasswordStrengthLabel()->textColor(), kGrey);
  ASSERT_TRUE(d.type(*form->userPasswordTextField(), "x"));
  ASSERT_TRUE(d.deleteBackward(*form->userPasswordTextField()));
  EXPECT_EQ(form->barLeftView()->backgroundColor(), TWLPasswordForm::kWeakColor);
  EXPECT_EQ(form->barMiddleView()->backgroundColor(), kGrey);

  ASSERT_TRUE(d.type(*form->userPasswordTextField(), "new_pass1"));
  ASSERT_TRUE(d.type(*form->userPasswordConfirmTextField(), "new_pass1"));
  EXPECT_EQ(backgroundOf(*step2->retrievePasswordButton()), kPurple);

  // Refused: the alert, the fields keep their texts.
  a.service().answer("RetrievePassword", Answer::code("0012", "身份信息不符"));
  ASSERT_TRUE(d.tapText("保存密码"));
  EXPECT_EQ(step2->tkloading()->text(), "请稍候...");
  a.flush();
  ASSERT_EQ(a.alerts().size(), 1u);
  EXPECT_EQ(a.alerts()[0], (ShownAlert{"提示", "密码设置失败！身份信息不符", "确定"}));
  EXPECT_EQ(form->userPasswordTextField()->text(), "new_pass1");
  EXPECT_TRUE(TWLTool::hasLogin());

  a.service().answer("RetrievePassword", Answer::ok());
  ASSERT_TRUE(d.pressReturn(*form->userPasswordConfirmTextField()));
  a.flush();
  auto retrieved = a.service().requestsFor("RetrievePassword");
  ASSERT_EQ(retrieved.size(), 2u);
  const auto& r = retrieved[1];
  EXPECT_EQ(r.field("realName"), "张三");
  EXPECT_EQ(r.field("mobileNo"), "13922223333");
  EXPECT_EQ(r.attribute("phone"), "13922223333");
  EXPECT_EQ(r.field("mobileMac"), "135790");
  EXPECT_EQ(r.field("certType"), "01");
  EXPECT_EQ(r.field("certPid"), kId);
  EXPECT_TRUE(isCipherBlock(r.field("newPassword")));
  EXPECT_FALSE(r.has("encodetype"));

  // Signed out at once; a second later everything above the root has gone.
  EXPECT_EQ(d.toastText(), "密码设置成功！");
  // A second tap within the second sends nothing: the code is used up.
  step2->updatePassword();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("RetrievePassword").size(), 2u);
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);
  EXPECT_EQ(a.stack->screens().size(), 3u);
  a.advance(1);
  a.advance(1);
  EXPECT_EQ(a.stack->screens().size(), 1u);
  EXPECT_EQ(a.stack->topScreen(), a.home);
}

// A reset whose answer is lost may have been made (its code is then used up): it is told as
// not known, never as failed, is not sent again, and the person is signed out and taken
// home to try the new password.
// The code-sent toast reads the number field as it stands when the answer arrives.
TEST(PasswordRetrievalTest, CodeSentToastReadsTheNumberField) {
  AccountApp a;
  auto& d = a.driver();
  auto step1 = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.tap(*step1->refetchVerificationCodeLabel()));
  ASSERT_TRUE(d.clear(*step1->mobileNoTextField()));
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), "13900139000"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").at(0).field("mobileNo"), kNumber);
  EXPECT_EQ(d.toastText(), "短信验证码已下发到至13900139000，\r\n请注意查收");
}

TEST(PasswordRetrievalTest, ALostAnswerIsNotToldAsAFailure) {
  AccountApp a;
  a.signIn(kNumber);
  auto step2 = a.open<TWLUserPasswordRetrieveStepForPasswordViewController>([](auto& s) {
    s.setMobileNo(kNumber);
    s.setMobileMac("135790");
    s.setRealName("张三");
    s.setCertPid(kId);
  });
  ASSERT_TRUE(a.driver().type(*step2->passwordForm()->userPasswordTextField(), "new_pass1"));
  ASSERT_TRUE(a.driver().type(*step2->passwordForm()->userPasswordConfirmTextField(), "new_pass1"));
  a.service().answer("RetrievePassword", Answer::failure());
  const kit::TimePoint sentAt = a.app.app.runtime.now();
  step2->updatePassword();
  a.flush();
  ASSERT_EQ(a.alerts().size(), 1u);
  EXPECT_EQ(a.alerts()[0],
            (ShownAlert{"提示", TWLPaymentGate::untilText(account::kPasswordResetUnknownText, sentAt), "确定"}));
  step2->updatePassword();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("RetrievePassword").size(), 1u) << "not sent again blind";
  ASSERT_TRUE(a.driver().alert());
  EXPECT_EQ(a.driver().alert()->message(), TWLPaymentGate::untilText(kTWLWriteHeldText, sentAt));
  a.driver().pressAlertButton(0);
  // The screen stays and nobody is signed out, as for a refusal.
  a.advance(2);
  EXPECT_TRUE(TWLTool::hasLogin());
  EXPECT_EQ(a.stack->topScreen(), step2);
}

// A reset or change of a number's password whose answer was lost holds the retrieval's
// code for that number before anything goes: no code, no countdown, the person told until
// when. Once the record is settled (it can no longer arrive, or the new password signed
// in) or for another number, the code goes as before.
TEST(PasswordRetrievalTest, AResetOrChangeNotKnownHoldsTheCodeForItsNumber) {
  enum class Then { Nothing, WindowPassed, NewPasswordSignedIn };
  const struct {
    const char* what;   // what was kept: "reset" or "change" (kept under the signed-in number)
    const char* owner;  // whose number it was kept for
    Then then;
    bool held;
  } cases[] = {
      {"reset", kNumber, Then::Nothing, true},
      {"change", kNumber, Then::Nothing, true},
      {"reset", "13900139000", Then::Nothing, false},
      {"reset", kNumber, Then::WindowPassed, false},
      {"reset", kNumber, Then::NewPasswordSignedIn, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " of " + c.owner + " then " + std::to_string(static_cast<int>(c.then)));
    AccountApp a;
    auto& d = a.driver();
    const kit::TimePoint sentAt = a.app.app.runtime.now();
    TWLKeptWrites::sending(account::kPasswordWrites, "password", c.what,
                           account::passwordWriteDetail(c.what == std::string("change") ? "old_pw1" : "", "new_pass1"),
                           c.owner);
    if (c.then == Then::WindowPassed) a.advance(std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count());
    if (c.then == Then::NewPasswordSignedIn) account::passwordSignedIn(kNumber, "new_pass1");

    auto step1 = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
    ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
    a.service().answer("GetMobileMac", Answer::ok());
    ASSERT_TRUE(d.tap(*step1->refetchVerificationCodeLabel()));
    a.flush();
    EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), c.held ? 0u : 1u);
    EXPECT_EQ(step1->countdown()->isCounting(), !c.held);
    if (c.held) {
      ASSERT_TRUE(d.alert());
      EXPECT_EQ(d.alert()->title(), kTWLListChangeHeldTitle);
      EXPECT_EQ(d.alert()->message(), TWLPaymentGate::untilText(kTWLWriteHeldText, sentAt));
      EXPECT_EQ(step1->refetchVerificationCodeLabel()->text(), account::kSendCodeText);
      d.pressAlertButton(0);
    } else {
      EXPECT_FALSE(d.alert());
    }
  }
}

TEST(PasswordRetrievalTest, RefusedCodeRequestKeepsTheCountdown) {
  AccountApp a;
  auto& d = a.driver();
  auto step1 = a.open<TWLUserPasswordRetrieveStepForMobileViewController>();
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  a.service().answer("GetMobileMac", Answer::failure());
  ASSERT_TRUE(d.tap(*step1->refetchVerificationCodeLabel()));
  a.flush();
  // Its answer lost, the code may have been sent: not said to have failed.
  EXPECT_EQ(d.toastText(), account::kCodeUnknownText);
  EXPECT_EQ(step1->secondsCountDown(), 59u);
  // Leaving the screen lets the countdown go with it, and the background time too.
  a.stack->pop(false);
  step1.reset();
  a.flush();
  EXPECT_EQ(a.app.device.backgroundTasks().openCount(), 0u);
  a.advance(200);
  EXPECT_TRUE(a.app.device.backgroundTasks().overrun().empty());
}

}  // namespace
}  // namespace tarnwel::accounttest
