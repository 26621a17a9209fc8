// The payments with a fee product end to end: opened by their page tags from the live
// home, the payee checked and the order made by the payment simulator, which adds the
// product's fee, and the order paid by card on a simulated reader.
#include "HomePhone.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"
#include "tarnwel/partners/TWLServicePaymentViewController.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::HomePhone;

TEST(FeePaymentEndToEndTest, EachProductChargesItsFee) {
  struct Case {
    int tag;
    const char* amount;
    int kind;  // the reader, with a keypad and a printer: 2 for stripe cards, 11 for chip cards
    const char* paid;
  };
  const Case cases[] = {
      {1029, "100", 2, "101.00"},  {1030, "100", 2, "100.49"}, {1031, "100", 2, "100.78"},
      {1032, "100", 2, "101.25"},  {1029, "5000", 11, "5035.00"},  // at the cap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tag) + " " + c.amount);
    HomePhone phone;
    phone.plugReader(c.kind);
    phone.model->present(c.kind == 11 ? sim::chipTestCard() : sim::magneticTestCard());
    auto form = phone.openPage<TWLServicePaymentViewController>(c.tag);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->paymentType(), kTWLPaymentTypeFirst + (c.tag - 1029));
    ASSERT_TRUE(phone.driver().type(*form->mobileNoTextField(), sim::payment::kPayeeMobileNo));
    form->mobileNoTextField()->resignFirstResponder();
    phone.app.settle();
    EXPECT_EQ(form->payeeNameLabel()->text(), sim::payment::kPayeeRealName);
    ASSERT_TRUE(phone.driver().type(*form->paymentAmountTextField(), c.amount));
    ASSERT_TRUE(phone.driver().tap(*form->nextStepButton()));
    phone.app.settle();
    auto order = phone.app.topAs<TWLServicePaymentOrderViewController>();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->amountLabel()->text(), c.paid);
    EXPECT_EQ(order->receivePersonName(), sim::payment::kPayeeRealName);
    ASSERT_TRUE(phone.driver().tapText("确认支付"));
    phone.app.settle();
    auto swiping = phone.app.topAs<TWLSwipingCardViewController>();
    ASSERT_TRUE(swiping);
    phone.drive(swiping);
    auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->successfulMessage(), std::string("支付成功，金额") + c.paid + "元");
  }
}

}  // namespace
}  // namespace tarnwel
