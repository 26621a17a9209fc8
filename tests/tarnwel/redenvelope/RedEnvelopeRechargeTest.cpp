// The wallet top-up by card against the scripted service: the holder's name looked up
// at each appearance, the amount check, and the small-payment order to the own number.
#include "kit/ui/Label.h"
#include "kit/ui/Ui.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"

#include "../payment/CollectionTestSupport.h"

namespace tarnwel {
namespace {

using testing::Answer;

TEST(RedEnvelopeRechargeTest, OrdersASmallPaymentToTheOwnNumber) {
  collectiontest::PaymentApp app;
  app.signIn("13800138000");
  app.service().answer("UserInfoQuery",
                       Answer::ok({{"data", R"({"result":{"resultCode":"0000"},"resultBean":{"realName":""}})"}}));
  auto screen = app.open<TWLRedEnvelope_Scene_Recharge>();
  app.flush();
  EXPECT_EQ(screen->chargeMobileLabel()->text(), "13800138000");
  EXPECT_TRUE(screen->chargeNameLabel()->text().ends_with("用户"));
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 1u);

  for (const char* empty : {"", "￥0.00"}) {
    screen->amountField()->setText(empty);
    screen->buttonClicked();
    app.flush();
    EXPECT_EQ(app.driver().toastText(), "请输入充值金额！");
  }
  EXPECT_TRUE(app.service().requestsFor("RequestOrder").empty());

  screen->amountField()->setText("12.34");
  app.service().answer("RequestOrder", Answer::ok({{"orderId", "O5"}, {"orderAmt", "1234"}, {"realAmt", "1241"},
                                                   {"merchantId", "0001000003"}, {"productId", "0000000000"}}));
  screen->buttonClicked();
  app.advance(1);
  const auto sent = app.service().requestsFor("RequestOrder");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].field("merchantId"), "0001000003");
  EXPECT_EQ(sent[0].field("orderAmt"), "1234");
  EXPECT_EQ(sent[0].field("orderDesc"), "13800138000");
  EXPECT_EQ(sent[0].field("orderRemark"), "");
  auto order = app.top<TWLRedEnvelope_Scene_OrderViewController>();
  ASSERT_TRUE(order);
  EXPECT_EQ(order->sourceType(), 3);
  EXPECT_EQ(order->payDesc(), "账户充值");
  EXPECT_EQ(order->receivePersonName(), screen->chargeNameLabel()->text());
  EXPECT_TRUE(order->requestOrder()->needHandsign());

  // Back on the form, the name is looked up again.
  app.service().answer("UserInfoQuery",
                       Answer::ok({{"data", R"({"result":{"resultCode":"0000"},"resultBean":{"realName":"张三"}})"}}));
  app.stack->pop(false);
  app.advance(1);
  EXPECT_EQ(app.service().requestsFor("UserInfoQuery").size(), 2u);
  EXPECT_EQ(screen->chargeNameLabel()->text(), "张三");
}

// The holder's look-up reads its values whatever their type: a code or name that is a
// number, null or a list is taken as text or as absent, never a crash.
TEST(RedEnvelopeRechargeTest, HolderLookUpReadsValuesOfAnyType) {
  struct Case {
    const char* data;
    std::string shown;  // "" for the default name
    bool known;
  };
  const Case cases[] = {
      {R"({"result":{"resultCode":"0000"},"resultBean":{"realName":null}})", "", true},
      {R"({"result":{"resultCode":"0000"},"resultBean":{"realName":42}})", "42", true},
      {R"({"result":{"resultCode":"0000"},"resultBean":"李四"})", "", true},
      {R"({"result":{"resultCode":0},"resultBean":{"realName":"李四"}})", "", false},
      {R"({"result":["0000"]})", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    collectiontest::PaymentApp app;
    app.signIn("13800138000");
    app.service().answer("UserInfoQuery", Answer::ok({{"data", c.data}}));
    auto screen = app.open<TWLRedEnvelope_Scene_Recharge>();
    app.flush();
    if (!c.known) {
      EXPECT_EQ(app.driver().toastText(), "抱歉,此手机号用户暂未注册!");
    } else if (c.shown.empty()) {
      EXPECT_TRUE(screen->chargeNameLabel()->text().ends_with("用户"));
    } else {
      EXPECT_EQ(screen->chargeNameLabel()->text(), c.shown);
    }
  }
}

}  // namespace
}  // namespace tarnwel
