// "我要付款" end to end: from the live home's tile through the merchant form, the
// collection order screen and the card payment on a simulated reader, against the
// payment simulator in this process, to the success screen and the service's record.
#include "../payment/CardPayPhone.h"

#include "kit/core/Defaults.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/main/TWLConvenienceMainViewController.h"
#include "tarnwel/main/TWLFirstRunGuide.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/partners/TWLServicePersonPaymentViewController.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/service/RequestCatalogue.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::CardPayPhone;
using testing::PhoneOptions;

constexpr int kStripePinOnReaderPrinting = 2;

TEST(PersonPaymentEndToEndTest, FromTheHomeTileToAPaidOrder) {
  PhoneOptions options;
  options.home = [] { return std::make_shared<TWLConvenienceMainViewController>(); };
  options.beforeLaunch = [](testing::ScreenApp& app) {
    app.app.runtime.defaults().setBool(kTWLFirstImageKey, true);
    // The operator's notices are old news: no notice sheet over the grid.
    app.app.runtime.defaults().setString(kTWLPublicMaxNoticeCodeNew, "999999");
  };
  CardPayPhone phone(options);
  phone.plugReader(kStripePinOnReaderPrinting);
  phone.model->present(sim::magneticTestCard());
  kit::Driver& driver = phone.app.driver;
  // The operator's activity picture slides away after three seconds and a little.
  phone.app.advance(4);
  phone.app.settle();

  auto home = std::dynamic_pointer_cast<TWLConvenienceMainViewController>(phone.app.stack().rootScreen());
  ASSERT_TRUE(home);
  std::shared_ptr<kit::View> tile;
  for (const auto& view : home->mainMenuView()->subviews())
    if (view->tag() == 1035) tile = view;
  ASSERT_TRUE(tile);
  auto tapped = driver.tap(*tile);
  ASSERT_TRUE(tapped) << tapped.reason;
  phone.app.settle();
  auto form = phone.app.topAs<TWLServicePersonPaymentViewController>();
  ASSERT_TRUE(form);
  ASSERT_EQ(form->merchantTypeList().size(), 3u);
  EXPECT_EQ(form->merchantTypeList()[2].infoList.size(), 2u);

  ASSERT_TRUE(driver.type(*form->mobileNoTextField(), sim::payment::kDemoMobileNo));
  ASSERT_TRUE(driver.type(*form->paymentAmountTextField(), "20"));  // leaving the number checks it
  phone.app.settle();
  EXPECT_FALSE(form->payeeNameLabel()->text().empty());
  ASSERT_TRUE(driver.tapText("请选择商户类型及商户名称"));
  ASSERT_TRUE(driver.pick(*form->paymentReasonPicker(), "餐饮服务", 0));
  ASSERT_TRUE(driver.pick(*form->paymentReasonPicker(), "快餐小吃", 1));
  ASSERT_TRUE(driver.tapText("确认"));
  ASSERT_TRUE(driver.tapText("下一步"));
  phone.app.settle();

  auto order = phone.app.topAs<TWLCollectionOrderViewController>();
  ASSERT_TRUE(order);
  ASSERT_TRUE(order->requestOrder());
  const TWLModelOrder made = *order->requestOrder();
  EXPECT_EQ(made.orderAmt(), 2000);
  EXPECT_EQ(made.realAmt(), 2010);  // the collection fee on top
  EXPECT_EQ(made.orderRemark(), "餐饮服务-快餐小吃");
  ASSERT_TRUE(driver.tapText("确认支付"));
  phone.app.settle();

  auto swiping = phone.app.topAs<TWLSwipingCardViewController>();
  ASSERT_TRUE(swiping);
  phone.drive(swiping);
  ASSERT_EQ(swiping->stage(), TWLSwipingCardViewController::Stage::Finished);
  auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->successfulMessage(), "支付成功，金额20.10元");
  EXPECT_EQ(phone.paidAmount(made.orderId()), "2010");
  EXPECT_EQ(phone.transport->count("RequestOrder"), 1);
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
}

}  // namespace
}  // namespace tarnwel
