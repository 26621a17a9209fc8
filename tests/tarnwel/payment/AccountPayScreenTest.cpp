// The balance payment against the scripted service: the confirm button's colour and
// what it sends, the SMS code and its countdown (which runs out whatever the code
// request's reply), refused payments, one payment per tap and per order, and the success
// screen the caller chose.
#include "tarnwel/payment/TWLAccountPayViewController.h"

#include "PaymentTestSupport.h"
#include "kit/gfx/TextMetrics.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/partners/TWLPayFinishViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"

namespace tarnwel::paymenttest {
namespace {

constexpr const char* kNumber = "13800138000";
const kit::Pixel kPurple = kit::Pixel::from(kit::Color::rgb(144, 100, 207));
const kit::Pixel kGreyPixel = kit::Pixel::from(kit::Color::white(0.5));
const kit::Color kBlue = kit::Color::rgb(0, 0, 255);

TWLModelOrder order() {
  TWLModelOrder o = TWLModelOrder::orderWithDictionary({{"orderId", "20260101000000000007"},
                                                        {"merchantId", "0002000011"},
                                                        {"productId", "0000000000"},
                                                        {"orderAmt", "1000"},
                                                        {"realAmt", "1050"}});
  return o;
}

bool isCipherBlock(const std::string& text) {
  return text.size() == 256 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class AccountPayScreenTest : public ::testing::Test {
protected:
  AccountPayScreenTest() {
    a.signIn(kNumber);
    screen = std::make_shared<TWLAccountPayViewController>();
    screen->setRequestOrder(order());
    a.push(screen);
  }
  void fillIn(const std::string& password, const std::string& code) {
    ASSERT_TRUE(a.driver().type(*screen->userPasswordTextField(), password));
    ASSERT_TRUE(a.driver().type(*screen->mobileMacTextField(), code));
  }
  bool confirm() { return static_cast<bool>(a.driver().tapText("确认支付")); }

  PaymentApp a;
  std::shared_ptr<TWLAccountPayViewController> screen;
};

TEST_F(AccountPayScreenTest, ButtonTurnsPurpleWithBothFieldsAndSendsThePayment) {
  EXPECT_EQ(screen->titleText(), "输入密码");
  EXPECT_EQ(a.driver().firstResponder(), screen->userPasswordTextField());
  EXPECT_EQ(screen->modifyPasswordButton()->frame().y(), 99 + 114 + 21);
  ASSERT_TRUE(a.driver().type(*screen->userPasswordTextField(), "123456"));
  EXPECT_EQ(backgroundOf(*screen->modifyPasswordButton()), kGreyPixel);
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("KalvoAcctPay").empty());

  ASSERT_TRUE(a.driver().type(*screen->mobileMacTextField(), "2"));
  EXPECT_EQ(backgroundOf(*screen->modifyPasswordButton()), kPurple);
  a.service().answer("KalvoAcctPay", Answer::ok({{"tradeDesc", "支付成功，金额10.50元"}}));
  ASSERT_TRUE(confirm());
  EXPECT_EQ(a.driver().waitView()->text(), "请稍候...");
  a.flush();

  auto pays = a.service().requestsFor("KalvoAcctPay");
  ASSERT_EQ(pays.size(), 1u);
  const auto& sent = pays[0];
  EXPECT_EQ(sent.field("acctType"), "00");
  EXPECT_TRUE(isCipherBlock(sent.field("password")));
  EXPECT_FALSE(sent.has("encodetype"));
  EXPECT_EQ(sent.field("mobileMac"), "2");
  EXPECT_EQ(sent.field("merchantId"), "0002000011");
  EXPECT_EQ(sent.field("productId"), "0000000000");
  EXPECT_EQ(sent.field("orderAmt"), "1000");  // without the fee
  EXPECT_EQ(sent.field("orderId"), "20260101000000000007");
  EXPECT_TRUE(sent.has("provname") && sent.field("provname").empty());
  EXPECT_TRUE(sent.has("cityname") && sent.field("cityname").empty());

  a.advance(1);
  auto done = a.top<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "支付成功，金额10.50元");
  EXPECT_EQ(done->paySuccessfulType(), 0);
  EXPECT_TRUE(a.stack->lastOperation().animated);
  EXPECT_EQ(a.stack->screens()[a.stack->screens().size() - 2], screen);
}

// The password field keeps a 5-point band on its left and an empty 55-point band on its
// right, both always; the clear button, once there is text, sits just left of the right
// band, and the text between. The SMS code's placeholder fits the room its left band
// leaves it, while it waits for the first character.
TEST_F(AccountPayScreenTest, PasswordFieldKeepsItsSideBandsAndTheClearButtonLeftOfTheRightOne) {
  const auto& password = screen->userPasswordTextField();
  password->layoutIfNeeded();
  const double width = password->bounds().width();
  ASSERT_TRUE(password->leftView() && password->rightView());
  EXPECT_EQ(password->leftViewMode(), kit::ViewMode::Always);
  EXPECT_EQ(password->rightViewMode(), kit::ViewMode::Always);
  EXPECT_EQ(password->leftView()->frame().width(), 5);
  EXPECT_EQ(password->rightView()->frame(), (kit::Rect{width - 55, 0, 55, 45}));
  EXPECT_FALSE(password->rightView()->isHidden());
  EXPECT_EQ(password->textRect(), (kit::Rect{5, 0, width - 60, 45}));
  ASSERT_TRUE(a.driver().type(*password, "secret"));
  ASSERT_TRUE(password->isClearButtonShown());
  const kit::Rect clear = password->clearButtonRect();
  EXPECT_EQ(clear.maxX(), width - 55) << "the clear button ends where the right band begins";
  EXPECT_EQ(password->textRect().maxX(), clear.minX());

  const auto& code = screen->mobileMacTextField();
  code->layoutIfNeeded();
  EXPECT_LE(kit::TextMetrics::width(code->placeholder(), code->font()), code->textRect().width()) << code->placeholder();
}

TEST_F(AccountPayScreenTest, CodeCountdownRunsOutWhateverTheCodeReplySays) {
  auto label = screen->refetchVerificationCodeLabel();
  EXPECT_EQ(label->text(), "   发送手机验证码");
  EXPECT_EQ(label->frame().height(), 45);  // as high as its row
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*label));
  EXPECT_EQ(a.driver().waitView()->text(), "发送中");
  a.flush();
  auto codes = a.service().requestsFor("GetMobileMac");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].field("appType"), "KalvoCash");
  EXPECT_EQ(codes[0].field("mobileNo"), kNumber);
  EXPECT_EQ(a.driver().toastText(), std::string("短信验证码已下发到至") + kNumber + "，\r\n请注意查收");
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送(59)");
  ASSERT_TRUE(a.driver().tap(*label));  // ignored while counting
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 1u);
  a.advance(58);
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kBlue);

  // A refused request: the failure is said, and the countdown still runs out before a
  // new code may be asked for.
  a.service().answer("GetMobileMac", Answer::code("1001", "手机号码有误"));
  ASSERT_TRUE(a.driver().tap(*label));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), "发送验证码失败！手机号码有误");
  EXPECT_EQ(screen->secondsCountDown(), TWLVerificationCodeCountdown::kSecondsCountInitialized);
  a.advance(1);
  EXPECT_EQ(label->text(), "     重新发送(59)");
  ASSERT_TRUE(a.driver().tap(*label));  // ignored while counting
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 2u);
  a.advance(58);
  EXPECT_EQ(label->text(), "     重新发送");
  EXPECT_EQ(label->textColor(), kBlue);
  a.service().answer("GetMobileMac", Answer::ok());
  ASSERT_TRUE(a.driver().tap(*label));
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetMobileMac").size(), 3u);
  EXPECT_EQ(screen->secondsCountDown(), TWLVerificationCodeCountdown::kSecondsCountInitialized);

  // A request whose answer is lost may have sent the code: not told as failed.
  a.advance(60);
  a.service().answer("GetMobileMac", Answer::failure());
  ASSERT_TRUE(a.driver().tap(*label));
  a.flush();
  EXPECT_EQ(a.driver().toastText(), account::kCodeUnknownText);
}

TEST_F(AccountPayScreenTest, WithoutANetworkTheCountdownRunsOnAndNothingIsPaid) {
  a.app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(a.driver().tap(*screen->refetchVerificationCodeLabel()));
  a.flush();
  // The countdown starts before the request, which the request layer refuses to send.
  EXPECT_EQ(screen->secondsCountDown(), TWLVerificationCodeCountdown::kSecondsCountInitialized);
  EXPECT_FALSE(a.app.app.alerts->shown.empty());
  EXPECT_TRUE(a.service().requestsFor("GetMobileMac").empty());

  fillIn("123456", "2468");
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_FALSE(screen->isPaying());
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  a.service().answer("KalvoAcctPay", Answer::ok());
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 1u);
}

TEST_F(AccountPayScreenTest, RefusedPaymentKeepsTheTextsAndOnlyOnePaymentIsSentPerTap) {
  fillIn("wrong1", "111111");
  a.service().answer("KalvoAcctPay", Answer::code("1003", "短信验证码错误或已过期"));
  ASSERT_TRUE(confirm());
  screen->confirmPay();  // a second tap while the first is on its way
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 1u);
  EXPECT_EQ(a.driver().toastText(), "付款失败！短信验证码错误或已过期");
  EXPECT_EQ(screen->userPasswordTextField()->text(), "wrong1");
  EXPECT_EQ(screen->mobileMacTextField()->text(), "111111");
  EXPECT_EQ(screen->secondsCountDown(), 0u);
  EXPECT_EQ(a.top<TWLAccountPayViewController>(), screen);

  // Paid: the success screen once, and nothing more is sent for the order.
  a.service().answer("KalvoAcctPay", Answer::ok());
  ASSERT_TRUE(confirm());
  a.flush();
  screen->confirmPay();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 2u);
  EXPECT_TRUE(screen->isPaid());
  a.advance(1);
  auto done = a.top<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "");  // no tradeDesc in the reply
}

TEST_F(AccountPayScreenTest, ALostReplyIsLookedUpBeforeThePaymentIsOfferedAgain) {
  fillIn("123456", "2468");
  // The reply is lost; the records say the order has no payment: the user may pay again.
  a.service().answer("KalvoAcctPay", Answer::failure());
  a.service().answer("GetSignSalesSlipInfo", Answer::code("2011", "订单尚未支付"));
  ASSERT_TRUE(confirm());
  a.flush();
  auto lookups = a.service().requestsFor("GetSignSalesSlipInfo");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].field("orderId"), "20260101000000000007");
  // Nothing taken is no failure; and the look-up that followed the lost reply pays nothing
  // on its own: the person confirms again.
  EXPECT_EQ(a.driver().toastText(), kTWLPaymentNotMadeText);
  EXPECT_FALSE(screen->isCheckingOrder());
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 1u);

  // Lost again, and the records cannot be reached either: the result is not known, and
  // the only thing offered is to look again; the confirm button pays nothing meanwhile,
  // it looks the order up again.
  a.service().answer("KalvoAcctPay", Answer::failure());
  a.service().answer("GetSignSalesSlipInfo", Answer::failure());
  ASSERT_TRUE(confirm());
  a.flush();
  auto alert = a.driver().alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "支付结果未知");
  EXPECT_TRUE(screen->outcome().isUnknown());
  ASSERT_TRUE(a.driver().pressAlertButton("稍后查看"));
  a.service().answer("GetSignSalesSlipInfo", Answer::failure());
  screen->confirmPay();
  a.flush();
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 2u);
  EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").size(), 3u);
  ASSERT_TRUE(a.driver().alert());

  // Now the records answer: the order was paid, once.
  a.service().answer("GetSignSalesSlipInfo", Answer::ok({{"data", R"({"resultBean":[{"orderId":"20260101000000000007"}]})"}}));
  ASSERT_TRUE(a.driver().pressAlertButton("重新查询"));
  EXPECT_EQ(a.driver().waitView()->text(), "支付结果未知，正在查询订单状态...");
  a.flush();
  EXPECT_TRUE(screen->isPaid());
  a.advance(1);
  auto done = a.top<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "支付成功，金额10.50元");
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 2u);
  EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").size(), 4u);
}

// After "稍后查看" the service comes back and the person confirms again: the order is
// looked up first, then paid once or shown paid, in the same tap; the button is never
// dead, and nothing taken is said as such, never as a failure.
TEST(AccountPayLaterTest, AConfirmationAfterLookingLaterLooksUpThenPaysOnceOrSaysPaid) {
  struct Case {
    const char* name;
    Answer lookup;
    int payments;
  };
  const Case cases[] = {
      {"nothing was taken", Answer::code("2011", "订单尚未支付"), 2},
      {"it was paid", Answer::ok({{"data", R"({"resultBean":[{"orderId":"20260101000000000007"}]})"}}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentApp app;
    app.signIn(kNumber);
    auto screen = std::make_shared<TWLAccountPayViewController>();
    screen->setRequestOrder(order());
    app.push(screen);
    ASSERT_TRUE(app.driver().type(*screen->userPasswordTextField(), "123456"));
    ASSERT_TRUE(app.driver().type(*screen->mobileMacTextField(), "2468"));
    auto confirm = [&] { return static_cast<bool>(app.driver().tapText("确认支付")); };
    app.service().answer("KalvoAcctPay", Answer::failure());
    app.service().answer("GetSignSalesSlipInfo", Answer::failure());
    ASSERT_TRUE(confirm());
    app.flush();
    ASSERT_TRUE(app.driver().pressAlertButton("稍后查看"));
    app.flush();

    app.service().answer("GetSignSalesSlipInfo", c.lookup);
    app.service().answer("KalvoAcctPay", Answer::ok({{"tradeDesc", "支付成功"}}));
    app.service().hold(true);
    ASSERT_TRUE(confirm());
    app.flush();
    // The look-up goes first, the payment (if any) after its answer.
    ASSERT_EQ(app.service().heldCount(), 1u);
    EXPECT_EQ(app.service().requests().back().code, "GetSignSalesSlipInfo");
    app.service().releaseNext();
    app.flush();
    EXPECT_EQ(app.service().requestsFor("GetSignSalesSlipInfo").size(), 2u);
    if (c.payments == 2) {
      // Paying, and the wait view says that the earlier attempt took nothing.
      ASSERT_EQ(app.service().heldCount(), 1u);
      ASSERT_TRUE(app.driver().waitView());
      EXPECT_EQ(app.driver().waitView()->text(), kTWLPaymentPayingAgainText);
      EXPECT_EQ(app.driver().toastText(), "");
      app.service().releaseAll();
      app.flush();
    }
    app.service().hold(false);
    EXPECT_TRUE(screen->isPaid());
    screen->confirmPay();
    app.flush();
    EXPECT_EQ(app.service().requestsFor("KalvoAcctPay").size(), static_cast<size_t>(c.payments));
    app.advance(1);
    EXPECT_TRUE(app.top<TWLServicePaymentCompletionViewController>());
  }
}

// The service answers that it saw the request before (an earlier sending arrived, its
// reply lost): no failure is shown, the order is looked up as after a lost reply.
TEST_F(AccountPayScreenTest, ARepeatRefusedAsSeenBeforeIsLookedUpNotShownAsAFailure) {
  fillIn("123456", "2468");
  a.service().answer("KalvoAcctPay", Answer::code("9994", "重复的交易请求"));
  a.service().answer("GetSignSalesSlipInfo", Answer::ok({{"data", R"({"resultBean":[{"orderId":"20260101000000000007"}]})"}}));
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").size(), 1u);
  EXPECT_TRUE(screen->isPaid());
  a.advance(1);
  EXPECT_TRUE(a.top<TWLServicePaymentCompletionViewController>());
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 1u);
}

// The person leaves a payment whose outcome is not known ("稍后查看", back) and
// confirms the order again on a new payment screen: the order is looked up before
// anything is paid, and paid once or shown paid; an "already paid" refusal of that
// order is looked up, never shown as a failure.
TEST(AccountPayAgainTest, ANewScreenForAnOrderLeftNotKnownLooksItUpFirst) {
  const Answer paid = Answer::ok({{"data", R"({"resultBean":[{"orderId":"20260101000000000007"}]})"}});
  const Answer unpaid = Answer::code("2011", "订单尚未支付");
  struct Case {
    const char* name;
    std::vector<Answer> lookups;   // after the new screen's first confirmation
    std::vector<Answer> payments;  // of the new screen
    bool filledFirst;              // the fields hold text at the first confirmation
    size_t paymentsSent;
  };
  const Case cases[] = {
      {"paid meanwhile", {paid}, {}, true, 1},
      {"nothing was taken", {unpaid}, {Answer::ok()}, true, 2},
      {"refused as already paid", {unpaid, paid}, {Answer::code("2002", "订单已支付，请勿重复支付")}, true, 2},
      // Nothing to pay with yet: the look-up says nothing was taken, and the
      // confirmation with the fields filled in pays.
      {"nothing was taken, the fields empty", {unpaid}, {Answer::ok()}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentApp app;
    app.signIn(kNumber);
    auto fill = [&](TWLAccountPayViewController& s) {
      ASSERT_TRUE(app.driver().type(*s.userPasswordTextField(), "123456"));
      ASSERT_TRUE(app.driver().type(*s.mobileMacTextField(), "2468"));
    };
    auto confirm = [&] { return static_cast<bool>(app.driver().tapText("确认支付")); };
    auto first = app.open<TWLAccountPayViewController>([](auto& s) { s.setRequestOrder(order()); });
    fill(*first);
    app.service().answer("KalvoAcctPay", Answer::failure());
    app.service().answer("GetSignSalesSlipInfo", Answer::failure());
    ASSERT_TRUE(confirm());
    app.flush();
    ASSERT_TRUE(app.driver().pressAlertButton(kTWLPaymentCheckLater));
    app.stack->pop(false);
    app.flush();
    first.reset();

    auto again = app.open<TWLAccountPayViewController>([](auto& s) { s.setRequestOrder(order()); });
    EXPECT_TRUE(again->outcome().isUnknown());
    EXPECT_EQ(backgroundOf(*again->modifyPasswordButton()), kPurple);
    if (c.filledFirst) fill(*again);
    for (const Answer& lookup : c.lookups) app.service().answer("GetSignSalesSlipInfo", lookup);
    for (const Answer& payment : c.payments) app.service().answer("KalvoAcctPay", payment);
    const size_t before = app.service().requests().size();
    ASSERT_TRUE(confirm());
    app.flush();
    // Nothing is paid before the records have been asked.
    ASSERT_GT(app.service().requests().size(), before);
    EXPECT_EQ(app.service().requests()[before].code, "GetSignSalesSlipInfo");
    if (!c.filledFirst) {
      EXPECT_EQ(app.driver().toastText(), kTWLPaymentNotMadeText);
      EXPECT_EQ(app.service().requestsFor("KalvoAcctPay").size(), 1u);
      fill(*again);
      ASSERT_TRUE(confirm());
      app.flush();
    }
    EXPECT_TRUE(again->isPaid());
    EXPECT_EQ(app.driver().toastText().find("付款失败！订单已支付"), std::string::npos);
    EXPECT_EQ(app.service().requestsFor("KalvoAcctPay").size(), c.paymentsSent);
    EXPECT_EQ(app.service().requestsFor("GetSignSalesSlipInfo").size(), 1 + c.lookups.size());
    app.advance(1);
    EXPECT_TRUE(app.top<TWLServicePaymentCompletionViewController>());
  }
}

// Back on the screen of an order it paid (answered, or found paid after a lost reply),
// "确认支付" sends nothing and says the order is paid, whatever the fields hold.
TEST(AccountPayPaidTest, AConfirmationOfAPaidOrderSaysItIsPaid) {
  struct Case {
    const char* name;
    bool replyLost;    // paid, the reply lost, the records show it paid
    bool fieldsEmpty;  // the fields emptied before confirming again
  } cases[] = {{"answered, fields kept", false, false},
               {"answered, fields emptied", false, true},
               {"found paid, fields kept", true, false},
               {"found paid, fields emptied", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaymentApp app;
    app.signIn(kNumber);
    auto screen = app.open<TWLAccountPayViewController>([](auto& s) { s.setRequestOrder(order()); });
    ASSERT_TRUE(app.driver().type(*screen->userPasswordTextField(), "123456"));
    ASSERT_TRUE(app.driver().type(*screen->mobileMacTextField(), "2468"));
    if (c.replyLost) {
      app.service().answer("KalvoAcctPay", Answer::failure());
      app.service().answer("GetSignSalesSlipInfo",
                           Answer::ok({{"data", R"({"resultBean":[{"orderId":"20260101000000000007"}]})"}}));
    } else {
      app.service().answer("KalvoAcctPay", Answer::ok({{"tradeDesc", "支付成功"}}));
    }
    ASSERT_TRUE(app.driver().tapText("确认支付"));
    app.flush();
    app.advance(1);
    ASSERT_TRUE(app.top<TWLServicePaymentCompletionViewController>());
    app.stack->pop(false);
    app.flush();
    ASSERT_EQ(app.top<TWLAccountPayViewController>(), screen);
    if (c.fieldsEmpty) {
      app.driver().clear(*screen->userPasswordTextField());
      app.driver().clear(*screen->mobileMacTextField());
    }
    const size_t before = app.service().requests().size();
    ASSERT_TRUE(app.driver().tapText("确认支付"));
    app.flush();
    EXPECT_EQ(app.driver().toastText(), TWLAccountPayViewController::kOrderPaidText);
    EXPECT_EQ(app.service().requests().size(), before) << "sent for a paid order";
    EXPECT_EQ(app.top<TWLAccountPayViewController>(), screen);
  }
}

// A payment that does not go out (no network) took nothing: the screen says so and
// the button pays again once the network is back.
TEST_F(AccountPayScreenTest, APaymentNotSentSaysNothingWasTakenAndTheButtonPaysAgain) {
  fillIn("123456", "2468");
  a.app.app.network->setStatus(kit::ReachabilityStatus::None);
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_EQ(a.driver().toastText(), kTWLPaymentNotSentText);
  EXPECT_FALSE(screen->isPaying());
  a.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  a.service().answer("KalvoAcctPay", Answer::ok());
  ASSERT_TRUE(confirm());
  a.flush();
  EXPECT_TRUE(screen->isPaid());
  EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").size(), 1u);
}

TEST_F(AccountPayScreenTest, FarmShopOrdersEndOnThePaymentFinishedScreen) {
  screen->setStrFlag("BuyVossanGoods");
  screen->setPaySuccessfulType(1);
  fillIn("123456", "2468");
  a.service().answer("KalvoAcctPay", Answer::ok({{"tradeDesc", "支付成功"}}));
  ASSERT_TRUE(confirm());
  a.advance(1);
  EXPECT_TRUE(a.top<TWLPayFinishViewController>());
  EXPECT_FALSE(a.driver().findText("支付成功"));
}

}  // namespace
}  // namespace tarnwel::paymenttest
