// Registration from the number to the login screen: the code request with its
// confirmation, the resend countdown on the virtual clock, the password with its
// meter, "UserRegister" and the hand-over to the login screen; the number the code
// step receives; the agreement; the password step as a picture.
#include "kit/core/Defaults.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLRegistrationAgreementViewController.h"
#include "tarnwel/account/TWLRegistrationCompletionViewController.h"
#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"
#include "tarnwel/account/TWLRegistrationStepForPasswordViewController.h"
#include "tarnwel/account/TWLRegistrationStepForVerificationCodeViewController.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"

#include "AccountTestSupport.h"

namespace tarnwel::accounttest {
namespace {

constexpr const char* kNumber = "13800138000";
const kit::Color kGrey = kit::Color::white(0.5);
const kit::Color kBlue = kit::Color::rgb(0, 0, 255);

TEST(RegistrationTest, RegistersFromTheNumberToTheLoginScreen) {
  AccountApp a;
  // A user is signed in: registration still sends its own tokens and signs them out.
  a.signIn("13911112222");
  auto& d = a.driver();

  auto step1 = a.open<TWLRegistrationStepForMobileViewController>();
  EXPECT_EQ(step1->titleText(), "注册新账号");
  EXPECT_EQ(d.firstResponder(), step1->mobileNoTextField());
  EXPECT_EQ(backgroundOf(*step1->registrationButton()), kGreyPixel);
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  EXPECT_EQ(backgroundOf(*step1->registrationButton()), kPurple);
  EXPECT_EQ(backgroundOf(*step1->registrationButton(), kit::ControlState::Highlighted), kPurplePressed);
  ASSERT_TRUE(d.tapText("我已阅读并同意"));
  EXPECT_TRUE(step1->isAgreementAccepted());
  EXPECT_EQ(step1->agreementImageView()->image().name, "registration_agreement");
  EXPECT_FALSE(d.firstResponder());

  ASSERT_TRUE(d.tapText("下一步"));
  auto alert = d.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "确认手机号码");
  EXPECT_EQ(alert->message(), std::string("我们将发送验证码短信到此号码:\r") + kNumber);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.pressAlertButton("好"));
  ASSERT_TRUE(step1->isShowWaitView());
  EXPECT_EQ(step1->tkloading()->text(), "发送中");
  a.flush();

  auto sent = a.service().requestsFor("GetMobileMac");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("appType"), "UserRegister");
  EXPECT_EQ(sent[0].field("mobileNo"), kNumber);
  EXPECT_EQ(sent[0].attribute("token"), "0002");
  EXPECT_EQ(sent[0].attribute("phone"), kNumber);

  // The code step counts down from the moment it opens: the plain text in grey for
  // the first second, then 59 down to 2; the tick at 59 s makes it blue and tappable.
  auto step2 = a.top<TWLRegistrationStepForVerificationCodeViewController>();
  ASSERT_TRUE(step2);
  EXPECT_EQ(step2->mobileNo(), kNumber);
  auto label = step2->refetchVerificationCodeLabel();
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kGrey);
  EXPECT_EQ(a.app.device.backgroundTasks().openCount(), 1u);
  for (int second = 1; second <= 58; ++second) {
    a.advance(1);
    ASSERT_EQ(label->text(), "     重新发送(" + std::to_string(60 - second) + ")") << "at " << second << " s";
    ASSERT_EQ(label->textColor(), kGrey);
    if (second == 30) {
      ASSERT_TRUE(d.tap(*label));  // ignored while counting
      EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 1u);
    }
  }
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kBlue);
  EXPECT_EQ(step2->secondsCountDown(), 0u);
  EXPECT_FALSE(step2->countdown()->countDownTimer());
  EXPECT_EQ(a.app.device.backgroundTasks().openCount(), 0u);
  EXPECT_TRUE(a.app.device.backgroundTasks().overrun().empty());

  // A resend after the countdown: a new code to the same number and a new count,
  // which a refused request does not stop.
  a.service().answer("GetMobileMac", Answer::code("0096", "短信通道繁忙"));
  ASSERT_TRUE(d.tap(*label));
  EXPECT_EQ(step2->tkloading()->text(), "发送中");
  a.flush();
  ASSERT_EQ(a.service().requestsFor("GetMobileMac").size(), 2u);
  EXPECT_EQ(a.service().requestsFor("GetMobileMac")[1].field("mobileNo"), kNumber);
  EXPECT_EQ(d.toastText(), "发送验证码失败！短信通道繁忙");
  EXPECT_EQ(step2->secondsCountDown(), 59u);
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送(59)");

  ASSERT_TRUE(d.type(*step2->mobileMacTextField(), "246810"));
  EXPECT_EQ(backgroundOf(*step2->registrationButton()), kPurple);
  ASSERT_TRUE(d.tapText("下一步"));
  a.flush();
  auto step3 = a.top<TWLRegistrationStepForPasswordViewController>();
  ASSERT_TRUE(step3);
  EXPECT_EQ(step3->mobileNo(), kNumber);
  EXPECT_EQ(step3->mobileMac(), "246810");

  auto form = step3->passwordForm();
  ASSERT_TRUE(d.type(*form->userPasswordTextField(), "abc_123"));
  EXPECT_EQ(backgroundOf(*step3->registrationButton()), kGreyPixel);
  ASSERT_TRUE(d.type(*form->userPasswordConfirmTextField(), "abc_123"));
  EXPECT_EQ(backgroundOf(*step3->registrationButton()), kPurple);

  // The server refuses the code first: the alert, and the screen stays as it was.
  a.service().answer("UserRegister", Answer::code("0005", "验证码错误"));
  ASSERT_TRUE(d.tapText("完成注册"));
  EXPECT_EQ(step3->tkloading()->text(), "注册中");
  a.flush();
  ASSERT_EQ(a.alerts().size(), 1u);
  EXPECT_EQ(a.alerts()[0], (ShownAlert{"提示", "注册失败！验证码错误", "确定"}));
  EXPECT_EQ(a.top<TWLRegistrationStepForPasswordViewController>(), step3);

  // The confirmation's return key acts like the button.
  a.service().answer("UserRegister", Answer::ok());
  ASSERT_TRUE(d.pressReturn(*form->userPasswordConfirmTextField()));
  a.flush();
  auto registered = a.service().requestsFor("UserRegister");
  ASSERT_EQ(registered.size(), 2u);
  const auto& r = registered[1];
  EXPECT_EQ(r.field("userName"), kNumber);
  EXPECT_EQ(r.field("mobileNo"), kNumber);
  EXPECT_EQ(r.field("mobileMac"), "246810");
  EXPECT_EQ(r.field("certType"), "01");
  EXPECT_TRUE(r.has("referrerMobileNo"));
  EXPECT_EQ(r.field("referrerMobileNo"), "");
  EXPECT_TRUE(isCipherBlock(r.field("password"))) << r.field("password");
  EXPECT_FALSE(r.has("encodetype"));
  EXPECT_EQ(r.attribute("token"), "0001");
  EXPECT_EQ(r.attribute("phone"), kNumber);

  auto done = a.top<TWLRegistrationCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_TRUE(d.findText("恭喜您注册成功,"));
  EXPECT_TRUE(d.findText("随时收款，轻松做掌柜！"));
  ASSERT_TRUE(d.tapText("进入Tarnwel"));
  a.flush();
  auto login = a.top<FakeLogin>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->pageId, kTWLLoginPageRegistered);
  EXPECT_FALSE(login->delegateSet);
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);
}

// A registration whose answer is lost may have made the account: it is not told as
// failed. The alert says the outcome is not known and the login screen opens, as after
// a registration, signed out; the login tells whether the account exists.
TEST(RegistrationTest, ALostRegistrationIsToldNotKnownAndLeadsToTheLogin) {
  AccountApp a;
  a.signIn("13911112222");
  auto& d = a.driver();
  auto step3 = a.open<TWLRegistrationStepForPasswordViewController>([](auto& s) {
    s.setMobileNo(kNumber);
    s.setMobileMac("246810");
  });
  ASSERT_TRUE(d.type(*step3->passwordForm()->userPasswordTextField(), "abc_123"));
  ASSERT_TRUE(d.type(*step3->passwordForm()->userPasswordConfirmTextField(), "abc_123"));
  a.service().answer("UserRegister", Answer::failure());
  const kit::TimePoint sentAt = a.app.app.runtime.now();
  ASSERT_TRUE(d.tapText("完成注册"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserRegister").size(), 1u);
  ASSERT_EQ(a.alerts().size(), 1u);
  EXPECT_EQ(a.alerts()[0],
            (ShownAlert{"提示", TWLPaymentGate::untilText(account::kRegistrationUnknownText, sentAt), "确定"}));
  EXPECT_FALSE(step3->isShowWaitView());
  auto login = a.top<FakeLogin>();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->pageId, kTWLLoginPageRegistered);
  EXPECT_FALSE(login->delegateSet);
  EXPECT_FALSE(TWLTool::hasLogin());
  EXPECT_EQ(TWLTool::fetchUserInfo(), nullptr);

  // The same number registered again while the first may still arrive: nothing goes,
  // and the person is told until when.
  auto again = a.open<TWLRegistrationStepForPasswordViewController>([](auto& s) {
    s.setMobileNo(kNumber);
    s.setMobileMac("246810");
  });
  ASSERT_TRUE(d.type(*again->passwordForm()->userPasswordTextField(), "abc_123"));
  ASSERT_TRUE(d.type(*again->passwordForm()->userPasswordConfirmTextField(), "abc_123"));
  again->doRegister();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("UserRegister").size(), 1u) << "not sent again blind";
  ASSERT_TRUE(d.alert());
  EXPECT_EQ(d.alert()->message(), TWLPaymentGate::untilText(kTWLWriteHeldText, sentAt));
}

TEST(RegistrationTest, CodeStepGetsTheNumberTheCodeWasSentTo) {
  AccountApp a;
  auto& d = a.driver();
  auto step1 = a.open<TWLRegistrationStepForMobileViewController>();
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  ASSERT_TRUE(d.tap(*step1->agreementImageView()));

  // "取消" sends nothing.
  ASSERT_TRUE(d.tapText("下一步"));
  ASSERT_TRUE(d.pressAlertButton("取消"));
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("GetMobileMac").empty());

  // The number is edited while the request is on its way.
  a.service().hold(true);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.tapText("下一步"));
  ASSERT_TRUE(d.pressAlertButton("好"));
  step1->mobileNoTextField()->setText("13999999999");
  a.service().releaseAll();
  a.service().hold(false);
  a.flush();

  auto step2 = a.top<TWLRegistrationStepForVerificationCodeViewController>();
  ASSERT_TRUE(step2);
  EXPECT_EQ(step2->mobileNo(), kNumber);
  a.advance(59);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.tap(*step2->refetchVerificationCodeLabel()));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").back().field("mobileNo"), kNumber);
  EXPECT_EQ(d.toastText(), std::string("短信验证码已下发到至") + kNumber + "，\r\n请注意查收");
  EXPECT_TRUE(d.findText(TWLRegistrationStepForVerificationCodeViewController::kSentHint));
}

// A code whose answer was lost may have been sent: it is told as not known, never as
// sent or failed; the screen stays and "下一步" asks again.
TEST(RegistrationTest, ALostCodeIsNotSaidSentAndTheScreenStays) {
  AccountApp a;
  auto& d = a.driver();
  auto step1 = a.open<TWLRegistrationStepForMobileViewController>();
  ASSERT_TRUE(d.type(*step1->mobileNoTextField(), kNumber));
  ASSERT_TRUE(d.tap(*step1->agreementImageView()));
  a.service().answer("GetMobileMac", Answer::failure());
  ASSERT_TRUE(d.tapText("下一步"));
  ASSERT_TRUE(d.pressAlertButton("好"));
  a.flush();
  EXPECT_EQ(a.top<TWLRegistrationStepForMobileViewController>(), step1);
  EXPECT_EQ(d.toastText(), account::kCodeUnknownText);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(d.tapText("下一步"));
  ASSERT_TRUE(d.pressAlertButton("好"));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 2u);
  EXPECT_TRUE(a.top<TWLRegistrationStepForVerificationCodeViewController>());
}

TEST(RegistrationTest, AgreementTickAndPage) {
  AccountApp a;
  a.app.app.runtime.defaults().setDictionary("kTWLHelpInfoList",
                                             {{"UserRegist.Login", "https://help.example/register.html"}});
  auto& d = a.driver();
  auto step1 = a.open<TWLRegistrationStepForMobileViewController>();
  auto box = step1->agreementImageView();
  EXPECT_EQ(box->image().name, "registration_disagreement");
  // The box and the text beside it toggle alike; unticking leaves the keyboard away.
  for (bool viaText : {false, true, true, false}) {
    const bool before = step1->isAgreementAccepted();
    ASSERT_TRUE(viaText ? d.tapText("我已阅读并同意") : d.tap(*box));
    EXPECT_NE(step1->isAgreementAccepted(), before);
    EXPECT_EQ(box->image().name, before ? "registration_disagreement" : "registration_agreement");
    EXPECT_FALSE(d.firstResponder());
  }

  ASSERT_TRUE(d.tapText("Tarnwel服务协议"));
  a.advance(1);
  auto page = a.top<TWLRegistrationAgreementViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(a.stack->lastOperation().animated, true);
  EXPECT_EQ(page->titleText(), "Tarnwel服务协议");
  ASSERT_EQ(page->webView()->loads().size(), 1u);
  EXPECT_EQ(page->webView()->loads()[0].request.url, "https://help.example/register.html");
  EXPECT_EQ(page->webView()->frame(), (kit::Rect{0, 64, 320, 504}));
  EXPECT_FALSE(step1->isAgreementAccepted());
}

TEST(RegistrationTest, PasswordMeterFollowsThePassword) {
  struct Rating {
    const char* password;
    const char* black;  // the caption in black
    kit::Color left, middle, right;
  };
  const kit::Color red = TWLPasswordForm::kWeakColor, amber = TWLPasswordForm::kModerateColor,
                   green = TWLPasswordForm::kStrongColor;
  const Rating ratings[] = {
      {"abcdef", "弱", red, kGrey, kGrey},    {"123456", "弱", red, kGrey, kGrey},
      {"abc123", "中", amber, amber, kGrey},  {"abc_de", "中", amber, amber, kGrey},
      {"ab1@cd", "强", green, green, green},  {"", "弱", red, kGrey, kGrey},
  };
  AccountApp a;
  auto& d = a.driver();
  auto screen = a.open<TWLRegistrationStepForPasswordViewController>();
  auto form = screen->passwordForm();
  // The meter opens empty: three grey bars, three grey captions.
  for (const auto& bar : {form->barLeftView(), form->barMiddleView(), form->barRightView()})
    EXPECT_EQ(bar->backgroundColor(), kGrey);
  for (const auto& caption : {form->weakPasswordStrengthLabel(), form->moderatePasswordStrengthLabel(),
                              form->strongPasswordStrengthLabel()})
    EXPECT_EQ(caption->textColor(), kGrey);

  for (const Rating& r : ratings) {
    SCOPED_TRACE(r.password);
    ASSERT_TRUE(d.clear(*form->userPasswordTextField()));
    if (*r.password) {
      ASSERT_TRUE(d.type(*form->userPasswordTextField(), r.password));
    }
    EXPECT_EQ(form->barLeftView()->backgroundColor(), r.left);
    EXPECT_EQ(form->barMiddleView()->backgroundColor(), r.middle);
    EXPECT_EQ(form->barRightView()->backgroundColor(), r.right);
    for (const auto& caption : {form->weakPasswordStrengthLabel(), form->moderatePasswordStrengthLabel(),
                                form->strongPasswordStrengthLabel()})
      EXPECT_EQ(caption->textColor(), caption->text() == r.black ? kit::Color::black() : kGrey) << caption->text();
  }
}

TEST(RegistrationTest, PasswordStepScreenshot) {
  AccountApp a;
  auto& d = a.driver();
  auto screen = std::make_shared<TWLRegistrationStepForPasswordViewController>();
  screen->setMobileNo(kNumber);
  screen->setMobileMac("246810");
  a.stack->push(screen, false);
  a.flush();
  auto form = screen->passwordForm();
  ASSERT_TRUE(d.type(*form->userPasswordTextField(), "abc123"));
  ASSERT_TRUE(d.type(*form->userPasswordConfirmTextField(), "abc1"));

  EXPECT_EQ(screen->loginView()->frame(), (kit::Rect{0, 99, 320, 93}));
  EXPECT_EQ(form->barLeftView()->frame(), (kit::Rect{25.5, 218, 89, 5}));
  EXPECT_EQ(form->barRightView()->frame(), (kit::Rect{203.5, 218, 89, 5}));
  EXPECT_EQ(form->moderatePasswordStrengthLabel()->frame(), (kit::Rect{114.5, 223, 89, 20}));
  EXPECT_EQ(screen->registrationButton()->frame(), (kit::Rect{14.5, 250, 291, 43}));
  EXPECT_TRUE(d.saveScreenshot(screenshotPath("registration-password")));
}

}  // namespace
}  // namespace tarnwel::accounttest
