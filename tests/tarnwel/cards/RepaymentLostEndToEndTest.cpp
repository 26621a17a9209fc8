// A repayment whose card payment loses its reply, and whose look-up gets no answer
// either, is left with "稍后查看"; the person goes back and goes on again, which makes a
// new order for the same repayment. Against the payment simulator and a simulated
// reader: the payment gate looks the earlier one up and tells it (with the amount
// confirmed, fee included) before the SMS code is checked again, or, below the check
// limit, at the new order's "确认支付" before the card and PIN; the new order's screen
// opens with nothing of the earlier one, and the card is repaid once whatever the
// look-up finds.
#include "../payment/CardPayPhone.h"

#include "../../kit/core/TempFolder.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "tarnwel/cards/TWLRepaymentScenes.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/service/TextNumbers.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using testing::CardPayPhone;
using Stage = TWLSwipingCardViewController::Stage;

constexpr const char* kRleCreditCard = "6258091234567893";  // the demo user's own credit card

// What the look-up of the earlier order finds when the person goes on again.
enum class RleEarlier { Paid, NotPaid, StillUnknown };

struct RleCase {
  const char* name;
  bool fromAmountScreen;  // the repayment is below the check limit: no SMS check
  RleEarlier earlier;
};

class RleRun {
public:
  explicit RleRun(const RleCase& c) : c_(c), phone_(options()) {
    phone_.plugReader(0);
    creditedBefore_ = ledger()->cardBalance(kRleCreditCard).value_or(-1);
    paidBefore_ = ledger()->cardBalance(sim::magneticTestCard().pan).value_or(-1);
  }

  CardPayPhone& phone() { return phone_; }
  kit::Driver& driver() { return phone_.app.driver; }
  int64_t credited() { return ledger()->cardBalance(kRleCreditCard).value_or(-1) - creditedBefore_; }
  int64_t paid() { return paidBefore_ - ledger()->cardBalance(sim::magneticTestCard().pan).value_or(-1); }
  std::string status(const std::string& orderId) {
    return ledger()->order(orderId).value_or(sim::payment::OrderRecord{}).status;
  }

  // The screen that makes the order: the amount screen (100.00 yuan, the ordinary tier,
  // below the check limit) or the SMS check (600.00 yuan, the fast tier).
  void open() {
    if (c_.fromAmountScreen) {
      auto amount = std::make_shared<TWLCreditCardRepayment_Scene_Repayment>();
      amount->setCardInfo(TWLRepaymentCardInfo{{"cardNo", kRleCreditCard}, {"cardHolderName", "演示用户"},
                                               {"bankName", "招商银行"}, {"issUsers", "308"}});
      phone_.app.stack().push(amount, false);
      phone_.app.settle();
      ASSERT_TRUE(driver().type(*amount->amountField(), "100"));
      amount->payTypeClicked(1);
      maker_ = amount;
      return;
    }
    auto verify = std::make_shared<TWLCreditCardRepayment_Scene_Verify>();
    verify->setCardInfo({{"cardNo", kRleCreditCard}, {"cardHolderName", "演示用户"}, {"amount", "60000"},
                         {"payType", "0"}, {"merchantId", "0002000001"}, {"productId", "0000000002"}});
    phone_.app.stack().push(verify, false);
    phone_.app.settle();
    ASSERT_TRUE(driver().tap(*verify->refetchVerificationCodeLabel()));
    phone_.app.settle();
    const std::string code =
        phone_.transport->service().smsCode(sim::payment::kDemoMobileNo, "KalvoCash").value_or("");
    ASSERT_EQ(code.size(), 4u);
    ASSERT_TRUE(driver().type(*verify->verifyCodeField(), code));
    maker_ = verify;
  }

  // "下一步" on the screen that makes the order.
  void goOn() {
    auto tapped = driver().tap(c_.fromAmountScreen
                                   ? *std::dynamic_pointer_cast<TWLRepaymentAmountScene>(maker_)->nextButton()
                                   : *std::dynamic_pointer_cast<TWLRepaymentVerifyScene>(maker_)->confirmButton());
    ASSERT_TRUE(tapped) << tapped.reason;
    phone_.app.settle();
  }

  // "确认支付" on the order screen.
  void confirm() {
    EXPECT_TRUE(phone_.app.topAs<TWLServiceCreditCardOrderViewController>());
    EXPECT_TRUE(driver().tapText("确认支付"));
    phone_.app.settle();
  }
  // Pays the order on the card payment screen with the stripe card (confirming it on
  // its screen first when that is on top).
  std::shared_ptr<TWLSwipingCardViewController> pay(double seconds = 120) {
    if (phone_.app.topAs<TWLServiceCreditCardOrderViewController>()) confirm();
    auto swiping = phone_.app.topAs<TWLSwipingCardViewController>();
    EXPECT_TRUE(swiping);
    if (!swiping) return nullptr;
    phone_.model->present(sim::magneticTestCard());
    phone_.drive(swiping, "123456", seconds);
    return swiping;
  }

  const std::shared_ptr<kit::Screen>& maker() const { return maker_; }

private:
  testing::PhoneOptions options() {
    testing::PhoneOptions o;
    // The application's screens (the card payment, its success screen) over a plain home.
    o.home = [] { return std::make_shared<testing::PlainHome>(); };
    o.databasePath = (folder_ / "payment.sqlite").string();
    return o;
  }
  std::unique_ptr<sim::payment::PaymentStore> ledger() { return testing::openLedger((folder_ / "payment.sqlite").string()); }

  RleCase c_;
  kit::testing::TempFolder folder_;
  CardPayPhone phone_;
  std::shared_ptr<kit::Screen> maker_;
  int64_t creditedBefore_ = 0;
  int64_t paidBefore_ = 0;
};

TEST(RepaymentLostEndToEndTest, GoingOnAgainAfterALostRepaymentRepaysTheCardOnce) {
  const RleCase cases[] = {
      {"SMS check, the earlier order found paid", false, RleEarlier::Paid},
      {"SMS check, the earlier order found unpaid", false, RleEarlier::NotPaid},
      {"SMS check, the look-up lost again", false, RleEarlier::StillUnknown},
      {"amount screen, the earlier order found paid", true, RleEarlier::Paid},
      {"amount screen, the earlier order found unpaid", true, RleEarlier::NotPaid},
      {"amount screen, the look-up lost again", true, RleEarlier::StillUnknown},
  };
  for (const RleCase& c : cases) {
    SCOPED_TRACE(c.name);
    RleRun run(c);
    CardPayPhone& phone = run.phone();
    auto& transport = *phone.transport;
    ASSERT_NO_FATAL_FAILURE(run.open());
    run.goOn();
    auto firstOrder = phone.app.topAs<TWLServiceCreditCardOrderViewController>();
    ASSERT_TRUE(firstOrder);
    const TWLModelOrder first = *firstOrder->requestOrder();
    const int64_t amount = c.fromAmountScreen ? 10000 : 60000;
    ASSERT_EQ(first.orderAmt(), amount);

    // The card payment's reply is lost: the service took it, or (unpaid) it never got
    // there. Its look-up gets no answer either, and the person looks later and leaves.
    if (c.earlier == RleEarlier::NotPaid) {
      transport.unreached.insert("KalvoCardPay");
    } else {
      transport.replyEdits["KalvoCardPay"] = [](std::string& reply) { reply.clear(); };
    }
    transport.replyEdits["GetSignSalesSlipInfo"] = [](std::string& reply) { reply.clear(); };
    auto swiping = run.pay(20);
    ASSERT_TRUE(swiping);
    ASSERT_EQ(swiping->stage(), Stage::CheckingOrder);
    ASSERT_TRUE(run.driver().alert());
    EXPECT_EQ(run.driver().alert()->title(), kTWLPaymentUnknownTitle);
    ASSERT_TRUE(run.driver().pressAlertButton(kTWLPaymentCheckLater));
    swiping->backToParent();
    phone.app.settle();
    transport.unreached.clear();
    transport.replyEdits.erase("KalvoCardPay");
    if (c.earlier != RleEarlier::StillUnknown) transport.replyEdits.clear();

    // Back from the order screen to the screen that made it, and on again: a new order.
    ASSERT_EQ(phone.app.top(), firstOrder);
    phone.app.stack().pop(false);
    phone.app.settle();
    ASSERT_EQ(phone.app.top(), run.maker());
    const int kalvoBefore = transport.count("KalvoCardPay");
    const int lookUpsBefore = transport.count("GetSignSalesSlipInfo");
    const std::string confirmed = formatFenAsYuan(first.realAmt());
    // Above the check limit the code is checked again first: the gate speaks before it
    // (one that never left the phone is no earlier payment: nothing to tell).
    const int checksBefore = transport.count("CheckVerificationCode");
    run.goOn();
    if (!c.fromAmountScreen && c.earlier != RleEarlier::NotPaid) {
      EXPECT_EQ(transport.count("GetSignSalesSlipInfo"), lookUpsBefore + 1) << "the earlier order is looked up";
      EXPECT_EQ(transport.count("CheckVerificationCode"), checksBefore) << "no code checked before the gate spoke";
      EXPECT_EQ(transport.count("RequestOrder"), 1);
      EXPECT_EQ(phone.app.top(), run.maker());
      auto alert = run.driver().alert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->title(), "上一笔还款");
      if (c.earlier == RleEarlier::Paid) {
        EXPECT_NE(alert->message().find("上一笔还款已成功，金额" + confirmed + "元。"), std::string::npos)
            << alert->message();
        EXPECT_NE(alert->message().find("本次未发起新的还款；如需再次还款，请重新确认。"), std::string::npos);
        ASSERT_TRUE(run.driver().pressAlertButton(kTWLGateOk));
        phone.app.settle();
        EXPECT_EQ(phone.app.top(), run.maker());
        // On again: the code is checked, a new order made and paid, nothing more told.
        run.goOn();
        EXPECT_EQ(transport.count("RequestOrder"), 2);
        auto second = phone.app.topAs<TWLServiceCreditCardOrderViewController>();
        ASSERT_TRUE(second);
        EXPECT_NE(second->requestOrder()->orderId(), first.orderId());
        auto paying = run.pay();
        ASSERT_TRUE(paying);
        EXPECT_EQ(paying->stage(), Stage::Finished);
        EXPECT_EQ(transport.count("GetSignSalesSlipInfo"), lookUpsBefore + 1);
        EXPECT_EQ(run.status(first.orderId()), "1");
        EXPECT_EQ(run.status(second->requestOrder()->orderId()), "1");
      } else {
        // Still not known: said so, nothing checked; looking again once the records
        // answer finds the earlier repayment paid, told under the same heading.
        EXPECT_NE(alert->message().find("上一笔还款（金额" + confirmed + "元）的结果仍未确认"), std::string::npos)
            << alert->message();
        transport.replyEdits.clear();
        ASSERT_TRUE(run.driver().pressAlertButton(kTWLPaymentCheckAgain));
        phone.app.settle();
        alert = run.driver().alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "上一笔还款");
        EXPECT_NE(alert->message().find("上一笔还款已成功，金额" + confirmed + "元。"), std::string::npos);
        EXPECT_EQ(phone.app.top(), run.maker());
        EXPECT_EQ(transport.count("CheckVerificationCode"), checksBefore);
      }
      EXPECT_EQ(transport.count("KalvoCardPay"), kalvoBefore + (c.earlier == RleEarlier::Paid ? 1 : 0));
      const int64_t repayments = c.earlier == RleEarlier::Paid ? 2 : 1;
      EXPECT_EQ(run.credited(), repayments * amount);
      EXPECT_EQ(run.paid(), repayments * (amount + 200));
      continue;
    }
    EXPECT_EQ(transport.count("RequestOrder"), 2);
    // The new order's screen, with nothing of the earlier one's.
    auto second = phone.app.topAs<TWLServiceCreditCardOrderViewController>();
    ASSERT_TRUE(second);
    EXPECT_NE(second->requestOrder()->orderId(), first.orderId());
    EXPECT_EQ(transport.count("GetSignSalesSlipInfo"), lookUpsBefore);
    EXPECT_FALSE(run.driver().alert());

    // "确认支付": the gate looks the earlier one up before the card and PIN. One that never
    // left the phone (no connection was made) is no earlier payment: nothing to tell.
    run.confirm();
    if (c.earlier == RleEarlier::NotPaid) {
      EXPECT_EQ(transport.count("GetSignSalesSlipInfo"), lookUpsBefore);
      EXPECT_FALSE(run.driver().alert());
      auto paying = run.pay();
      ASSERT_TRUE(paying);
      EXPECT_EQ(paying->stage(), Stage::Finished);
      EXPECT_EQ(run.status(first.orderId()), "0");
      EXPECT_EQ(run.status(second->requestOrder()->orderId()), "1");
      EXPECT_EQ(run.credited(), amount);
      continue;
    }
    EXPECT_EQ(transport.count("GetSignSalesSlipInfo"), lookUpsBefore + 1) << "the earlier order is looked up";
    EXPECT_EQ(transport.count("KalvoCardPay"), kalvoBefore);
    EXPECT_EQ(phone.app.top(), second) << "no card or PIN before the gate let it through";
    auto alert = run.driver().alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "上一笔还款");

    switch (c.earlier) {
      case RleEarlier::NotPaid: break;
      case RleEarlier::Paid:
        // That was the repayment: said so, with the amount the person confirmed; the new
        // order is not paid with it and its screen shows nothing of the earlier one.
        EXPECT_NE(alert->message().find("上一笔还款已成功，金额" + confirmed + "元。"), std::string::npos)
            << alert->message();
        EXPECT_NE(alert->message().find("本次未发起新的还款；如需再次还款，请重新确认。"), std::string::npos);
        ASSERT_TRUE(run.driver().pressAlertButton(kTWLGateOk));
        phone.app.settle();
        EXPECT_EQ(phone.app.top(), second);
        EXPECT_EQ(run.status(first.orderId()), "1");
        EXPECT_NE(run.status(second->requestOrder()->orderId()), "1");
        {
          // Confirmed again, the new order pays itself: nothing is kept any more.
          auto paying = run.pay();
          ASSERT_TRUE(paying);
          EXPECT_EQ(paying->stage(), Stage::Finished);
          EXPECT_EQ(run.status(second->requestOrder()->orderId()), "1");
        }
        break;
      case RleEarlier::StillUnknown:
        // Still not known: said so, nothing paid; looking again once the records answer
        // finds the earlier repayment paid, told under the same heading.
        EXPECT_NE(alert->message().find("上一笔还款（金额" + confirmed + "元）的结果仍未确认"), std::string::npos)
            << alert->message();
        transport.replyEdits.clear();
        ASSERT_TRUE(run.driver().pressAlertButton(kTWLPaymentCheckAgain));
        phone.app.settle();
        alert = run.driver().alert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "上一笔还款");
        EXPECT_NE(alert->message().find("上一笔还款已成功，金额" + confirmed + "元。"), std::string::npos);
        EXPECT_EQ(phone.app.top(), second);
        break;
    }
    // One repayment per confirmation the person made knowing what became of the earlier:
    // the card credited and the paying card charged once each.
    const int64_t repayments = c.earlier == RleEarlier::Paid ? 2 : 1;
    EXPECT_EQ(run.credited(), repayments * amount);
    EXPECT_EQ(run.paid(), repayments * (c.fromAmountScreen ? amount : amount + 200));
  }
}

}  // namespace
}  // namespace tarnwel
