// The card-payment screen end to end: the real reader stack against the simulated
// reader of every kind, the payment simulator in this process. Orders are paid by
// stripe and chip cards with the PIN on the phone or on the reader, signed on the
// phone or on the printed slip; refusals, cancellations, balance enquiries, card-number
// reads and the chip-key download.
#include "CardPayPhone.h"

#include "kit/core/Defaults.h"
#include "reader/HexText.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/models/TWLTopUpProducts.h"
#include "../../kit/core/TempFolder.h"
#include "reader/adapters/CSwiper.h"
#include "reader/frontend/VexraSwipe.h"
#include "tarnwel/partners/TWLPayFinishViewController.h"
#include "tarnwel/partners/TWLServicePaymentCompletionViewController.h"
#include "tarnwel/payment/TWLCardPromptViews.h"
#include "tarnwel/payment/TWLCollectionOrderViewController.h"
#include "tarnwel/payment/TWLCollectionSignedPurchaseViewController.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarnwel {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::CardPayPhone;
using testing::Visit;
using Stage = TWLSwipingCardViewController::Stage;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + " | ";
  return out;
}

// --- Every reader kind ---------------------------------------------------------------

struct KindCase {
  int kind;
  bool bluetooth;
  bool keypad;
  bool chip;
  bool printer;
};

const KindCase kKinds[] = {
    {0, false, false, false, false}, {1, false, true, false, false}, {2, false, true, false, true},
    {3, true, true, false, false},   {4, true, true, false, true},   {5, false, true, false, false},
    {6, false, true, false, false},  {7, false, false, true, false}, {8, true, true, true, false},
    {9, true, true, true, true},     {10, false, true, true, false}, {11, false, true, true, true},
    {12, true, false, true, false},
};

class CardPayByKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(CardPayByKind, PaysASignedOrderAndThenAnUnsignedOne) {
  const KindCase& c = GetParam();
  CardPayPhone phone;
  phone.plugReader(c.kind);

  // A stripe card for an order the cardholder signs: on the phone when the reader cannot
  // print, on the printed slip when it can.
  phone.model->present(sim::magneticTestCard());
  TWLModelOrder first = phone.order(2000, true);
  ASSERT_EQ(first.realAmt(), 2010);  // the collection fee on top
  auto screen = phone.open(first);
  Visit visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  EXPECT_EQ(visit.offeredReaders, c.bluetooth);
  EXPECT_EQ(visit.pinPad, !c.keypad);
  EXPECT_EQ(visit.keysLoaded, c.chip);
  EXPECT_EQ(visit.signature, !c.printer);
  EXPECT_EQ(reader::storedReaderKind(), c.kind);
  // The reader got the visit's trace number, the order number and (readers that show
  // it) the amount with the fee.
  ASSERT_FALSE(phone.model->cardReads().empty());
  const sim::SimCardRead& read = phone.model->cardReads().back();
  if (c.keypad || c.chip) {
    EXPECT_EQ(read.cash, "2010");
  }
  EXPECT_EQ(reader::hexLower(read.random).substr(read.random.size() * 2 - 6), screen->transLogNo());
  EXPECT_EQ(screen->readerOrderNo(), first.orderId());
  if (c.printer) {
    ASSERT_EQ(phone.model->slips().size(), 1u);
    const auto& slip = phone.model->slips().front();
    EXPECT_EQ(slip.front(), "11       中国银联POS签购单");
    EXPECT_THAT(slip, Contains("00金额 RMB:20.10"));
    EXPECT_THAT(slip, Contains("00订单号 " + first.orderId()));
    EXPECT_TRUE(phone.app.topAs<TWLServicePaymentCompletionViewController>());
  } else {
    auto receipt = phone.app.topAs<TWLCollectionSignedPurchaseViewController>();
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->transaction().amount, "20.10");
    EXPECT_EQ(receipt->transaction().orderId, first.orderId());
    EXPECT_EQ(receipt->signedPurchaseType(), "0");
    EXPECT_TRUE(receipt->signImage().has_value());
    EXPECT_EQ(receipt->icTransactionCompletedMessage(), "");
  }
  EXPECT_EQ(phone.paidAmount(first.orderId()), "2010");
  phone.home();

  // The chip card (a stripe card on readers without chips) for an order without a
  // signature: the reader is found again without a choice and without a key load.
  phone.model->present(c.chip ? sim::chipTestCard() : sim::magneticTestCard());
  TWLModelOrder second = phone.order(3000, false);
  screen = phone.open(second);
  visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  EXPECT_FALSE(visit.offeredReaders);
  EXPECT_FALSE(visit.keysLoaded);
  EXPECT_FALSE(visit.signature);
  EXPECT_EQ(visit.pinPad, !c.keypad);
  auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->successfulMessage(), "支付成功，金额30.15元");
  EXPECT_EQ(success->icTransactionCompletedMessage(), c.chip ? "交易成功，请移出卡片！" : "");
  if (c.chip) {
    // The issuer's answer went back to the card, which took it.
    ASSERT_EQ(phone.model->issuerData().size(), 1u);
    EXPECT_TRUE(phone.model->issuerData()[0].accepted);
  }
  EXPECT_EQ(phone.paidAmount(second.orderId()), "3015");
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 2);
}

INSTANTIATE_TEST_SUITE_P(ReaderKinds, CardPayByKind, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return "kind" + std::to_string(info.param.kind);
                         });

// --- A lost reply ----------------------------------------------------------------------

// The simulator commits the card payment and its reply is lost: the screen says the
// result is not known, finds the order paid in the service's records and ends on the
// success screen; the card is charged once.
TEST(CardPayTest, ALostPaymentReplyIsLookedUpAndTheOrderShownPaidOnce) {
  testing::PhoneOptions options;
  options.dropReplyAfter = "KalvoCardPay";
  CardPayPhone phone(options);
  phone.plugReader(0);
  phone.model->present(sim::magneticTestCard());
  TWLModelOrder made = phone.order(3000, false);
  auto screen = phone.open(made);
  Visit visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->successfulMessage(), "支付成功，金额30.15元");
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
  EXPECT_EQ(phone.transport->count("GetSignSalesSlipInfo"), 1);
  EXPECT_EQ(phone.paidAmount(made.orderId()), "3015");
}

// Every road paid by card, each with the order its own screen makes (its merchant,
// product and description): the service charges the card and the reply is lost; the
// screen looks the order up and ends on the success screen, the card presented again
// pays nothing more, and the service's ledger shows the order paid once: the card's
// bank balance down by the order's real amount once (a repayment or transfer also
// credits its card once).
TEST(CardPayTest, EveryCardPaidRoadWhoseReplyIsLostIsShownPaidAndChargedOnce) {
  const std::string creditCard = "6258091234567893";
  const std::string bill = "44030101|56.78|0755001|HT0001|44|4403|1|440301";
  const std::string topUp = "CARD60261|5000|13900139000|" + topUpSupplierAddress();
  struct Case {
    const char* road;
    Fields order;
    const char* before;  // a request the road sends before its order; "" for none
    std::string credited;  // the card the road credits at its bank; "" for none
  };
  const Case cases[] = {
      {"repayment", {{"merchantId", "0002000001"}, {"productId", "0000000001"}, {"orderAmt", "10000"},
                     {"orderDesc", creditCard}, {"orderRemark", "张三," + creditCard}, {"payTool", "01"}}, "", creditCard},
      {"transfer", {{"merchantId", "0002000003"}, {"productId", "0000000002"}, {"orderAmt", "20000"},
                    {"orderDesc", creditCard}, {"orderRemark", "张三," + creditCard}, {"payTool", "01"}}, "", creditCard},
      {"top-up", {{"merchantId", "0002000006"}, {"productId", "0000000000"}, {"orderAmt", "5000"},
                  {"orderDesc", topUp}, {"orderRemark", "13900139000"}, {"payTool", "01"}}, "", ""},
      {"bill", {{"merchantId", "0002000021"}, {"productId", "0000000000"}, {"orderAmt", "5678"},
                {"orderDesc", bill}, {"orderRemark", ""}, {"payTool", "01"}}, "", ""},
      {"shop checkout", {{"merchantId", "0003000001"}, {"productId", "0000000001"}, {"orderAmt", "2500"},
                         {"orderDesc", "13900139000"}, {"orderRemark", "商品收款"}, {"payTool", "01"}}, "", ""},
      {"wealth investment", {{"merchantId", "9175213499"}, {"productId", "0000000001"}, {"orderAmt", "100000"},
                             {"orderDesc", "100000|2026010003|"}, {"orderRemark", "2026010003"}, {"payTool", "01"}},
       "ApplyFinancing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    kit::testing::TempFolder folder;
    testing::PhoneOptions options;
    options.dropReplyAfter = "KalvoCardPay";
    options.databasePath = (folder / "payment.sqlite").string();
    CardPayPhone phone(options);
    auto ledger = [&] { return testing::openLedger(options.databasePath); };
    const std::string pan = sim::magneticTestCard().pan;
    const int64_t cardBefore = ledger()->cardBalance(pan).value_or(-1);
    const int64_t creditedBefore = c.credited.empty() ? 0 : ledger()->cardBalance(c.credited).value_or(-1);
    if (*c.before) {
      XRURLResponse applied = phone.ask([](TWLInterface& i) { i.getApplyFinancing(); });
      ASSERT_EQ(applied.value("respCode"), "0000") << applied.value("respDesc");
    }
    XRURLResponse reply = phone.ask([&](TWLInterface& i) { i.requestOrder(c.order); });
    ASSERT_EQ(reply.value("respCode"), "0000") << reply.value("respDesc");
    const TWLModelOrder made = TWLModelOrder::orderWithDictionary(reply.response);

    phone.plugReader(0);
    phone.model->present(sim::magneticTestCard());
    auto screen = phone.open(made);
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
    EXPECT_THAT(visit.toasts, ::testing::Not(Contains(::testing::HasSubstr("失败"))));
    auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
    ASSERT_TRUE(success);
    EXPECT_TRUE(success->successfulMessage().starts_with("支付成功，金额")) << success->successfulMessage();
    // The person confirms again: the card presented again pays nothing.
    phone.model->present(sim::magneticTestCard());
    phone.drive(screen, "123456", 5);
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);

    auto store = ledger();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->cardBalance(pan).value_or(-1), cardBefore - made.realAmt());
    EXPECT_EQ(store->order(made.orderId()).value_or(sim::payment::OrderRecord{}).status, "1");
    EXPECT_EQ(phone.paidAmount(made.orderId()), std::to_string(made.realAmt()));
    if (!c.credited.empty()) {
      EXPECT_EQ(store->cardBalance(c.credited).value_or(-1), creditedBefore + made.orderAmt());
    }
  }
}

// A phone whose service carries out the card payment and loses its reply.
testing::PhoneOptions cardPayReplyLost() {
  testing::PhoneOptions options;
  options.dropReplyAfter = "KalvoCardPay";
  return options;
}

// Pays the order with a magnetic card while the records answer "系统繁忙": the
// payment's reply is lost (cardPayReplyLost), and its lookup cannot tell.
std::shared_ptr<TWLSwipingCardViewController> payWhileTheRecordsAreDown(CardPayPhone& phone, const TWLModelOrder& order) {
  phone.plugReader(0);
  phone.model->present(sim::magneticTestCard());
  phone.transport->refusals["GetSignSalesSlipInfo"] = "系统繁忙";
  auto screen = phone.open(order);
  phone.drive(screen, "123456", 20);
  return screen;
}

// Pays the order while the records are down, looks later ("稍后查看") and leaves the
// visit: the order's outcome is left not known.
void payAndLeaveNotKnown(CardPayPhone& phone, const TWLModelOrder& order) {
  auto first = payWhileTheRecordsAreDown(phone, order);
  ASSERT_EQ(first->stage(), Stage::CheckingOrder);
  ASSERT_TRUE(phone.app.driver.pressAlertButton(kTWLPaymentCheckLater));
  first->backToParent();
  phone.app.settle();
}

// The records cannot be reached at first: a new lookup is offered, never a new
// payment; the lookup that gets through ends the visit as paid.
TEST(CardPayTest, WhileTheRecordsCannotBeReachedOnlyALookupIsOffered) {
  CardPayPhone phone(cardPayReplyLost());
  TWLModelOrder made = phone.order(2000, false);
  auto screen = payWhileTheRecordsAreDown(phone, made);
  ASSERT_EQ(screen->stage(), Stage::CheckingOrder);
  auto alert = phone.app.driver.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "支付结果未知");
  // Looking again, or later (the person may leave): nothing pays again.
  ASSERT_EQ(alert->buttonCount(), 2);
  EXPECT_EQ(alert->buttonTitle(1), "稍后查看");
  phone.transport->refusals.clear();
  ASSERT_TRUE(phone.app.driver.pressAlertButton("重新查询"));
  phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished);
  EXPECT_TRUE(phone.app.topAs<TWLServicePaymentCompletionViewController>());
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
  EXPECT_EQ(phone.transport->count("GetSignSalesSlipInfo"), 2);
  EXPECT_EQ(phone.paidAmount(made.orderId()), "2010");
}

// "稍后查看" leaves the order's state unknown: the screen says the payment is being
// checked (no longer asking for a card) and the reader is left alone.
TEST(CardPayTest, LookingLaterSaysThePaymentIsBeingCheckedAndLeavesTheReaderAlone) {
  CardPayPhone phone(cardPayReplyLost());
  auto screen = payWhileTheRecordsAreDown(phone, phone.order(2000, false));
  ASSERT_EQ(screen->stage(), Stage::CheckingOrder);
  ASSERT_TRUE(phone.app.driver.pressAlertButton(kTWLPaymentCheckLater));
  const std::size_t commands = phone.audioReader->commands().size();
  phone.app.advance(30);
  EXPECT_EQ(screen->stage(), Stage::CheckingOrder);
  EXPECT_EQ(phone.app.top(), screen);
  ASSERT_TRUE(screen->instructionLabel());
  EXPECT_EQ(screen->instructionLabel()->text(), TWLSwipingCardViewController::kCheckingPayment);
  EXPECT_FALSE(screen->swipingView());
  EXPECT_FALSE(screen->icSwipingView());
  EXPECT_EQ(phone.audioReader->commands().size(), commands);
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
}

// The person looks later, goes back and pays the same order by card again: the new
// visit looks the order up before it asks for a card, and shows it paid; nothing is
// charged twice.
TEST(CardPayTest, ANewVisitForAnOrderLeftNotKnownLooksItUpBeforeAskingForACard) {
  CardPayPhone phone(cardPayReplyLost());
  TWLModelOrder made = phone.order(2000, false);
  ASSERT_NO_FATAL_FAILURE(payAndLeaveNotKnown(phone, made));

  phone.transport->refusals.clear();
  auto again = phone.open(made);
  Visit visit = phone.drive(again);
  EXPECT_FALSE(visit.pinPad);
  ASSERT_EQ(again->stage(), Stage::Finished);
  auto done = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->successfulMessage(), "支付成功，金额20.10元");
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
  EXPECT_EQ(phone.paidAmount(made.orderId()), "2010");
}

// A collection left not known, then a second one: before the reader is asked for a card
// the payment gate looks the first up and tells it, naming the amount confirmed (the fee
// included); nothing goes to the reader, and once the person has read it the screen goes
// back to the order.
TEST(CardPayTest, ASecondCollectionWhileTheFirstIsNotKnownIsHeldBeforeTheCardIsRead) {
  CardPayPhone phone(cardPayReplyLost());
  TWLModelOrder first = phone.order(2000, false);
  ASSERT_NO_FATAL_FAILURE(payAndLeaveNotKnown(phone, first));
  const size_t commands = phone.audioReader->commands().size();
  const size_t lookUps = phone.transport->count("GetSignSalesSlipInfo");

  TWLModelOrder second = phone.order(500, false);
  auto screen = phone.open(second);
  phone.app.settle();
  auto alert = phone.app.driver.alert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "上一笔支付");
  EXPECT_NE(alert->message().find("上一笔支付（金额20.10元）"), std::string::npos) << alert->message();
  EXPECT_NE(alert->message().find("本次未发起新的支付。"), std::string::npos);
  EXPECT_EQ(phone.transport->count("GetSignSalesSlipInfo"), lookUps + 1);
  EXPECT_EQ(phone.audioReader->commands().size(), commands) << "no reader command";
  ASSERT_TRUE(phone.app.driver.pressAlertButton(kTWLPaymentCheckLater));
  phone.app.settle();
  EXPECT_NE(phone.app.top(), screen);
  EXPECT_EQ(phone.audioReader->commands().size(), commands);
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
}

// The payment never reached the service and its reply was lost; its lookup cannot tell
// either, and the person looks later and leaves. A new visit for the order finds it
// unpaid (at once, or on "重新查询"): before any card or PIN it says that nothing was
// taken and offers the payment, which is made once, or the person leaves.
TEST(CardPayTest, ANewVisitThatFindsTheOrderUnpaidSaysSoBeforeOfferingThePayment) {
  struct Case {
    const char* name;
    bool lookedUpAgain;  // the new visit's first lookup cannot tell either: "重新查询"
    bool pay;            // "继续支付", else "取消"
  };
  const Case cases[] = {
      {"found unpaid at once, paid", false, true},
      {"found unpaid on looking again, paid", true, true},
      {"found unpaid, the person leaves", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardPayPhone phone;
    TWLModelOrder made = phone.order(2000, false);
    // The payment does not reach the service, and no reply comes back.
    phone.transport->refusals["KalvoCardPay"] = "未送达";
    phone.transport->replyEdits["KalvoCardPay"] = [](std::string& reply) { reply.clear(); };
    ASSERT_NO_FATAL_FAILURE(payAndLeaveNotKnown(phone, made));
    phone.transport->refusals.erase("KalvoCardPay");
    phone.transport->replyEdits.clear();

    if (!c.lookedUpAgain) phone.transport->refusals.clear();
    auto again = phone.open(made);
    const std::size_t commands = phone.audioReader->commands().size();
    Visit visit = phone.drive(again, "123456", 5);
    if (c.lookedUpAgain) {
      ASSERT_TRUE(phone.app.driver.alert());
      EXPECT_EQ(phone.app.driver.alert()->title(), kTWLPaymentUnknownTitle);
      phone.transport->refusals.clear();
      ASSERT_TRUE(phone.app.driver.pressAlertButton(kTWLPaymentCheckAgain));
      visit = phone.drive(again, "123456", 5);
    }
    // Told first: no card asked for, no PIN pad, the reader untouched.
    EXPECT_FALSE(visit.pinPad);
    EXPECT_EQ(phone.audioReader->commands().size(), commands);
    ASSERT_EQ(again->stage(), Stage::OfferingPayment);
    EXPECT_EQ(again->instructionLabel()->text(), kTWLPaymentNotMadeText);
    auto offer = phone.app.driver.alert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->title(), kTWLPaymentNotMadeText);
    EXPECT_EQ(offer->message(), TWLSwipingCardViewController::kPayNowOffer);

    phone.model->present(sim::magneticTestCard());
    ASSERT_TRUE(phone.app.driver.pressAlertButton(c.pay ? TWLSwipingCardViewController::kPayNow
                                                        : TWLSwipingCardViewController::kPayLater));
    visit = phone.drive(again);
    EXPECT_EQ(visit.pinPad, c.pay);
    EXPECT_EQ(again->stage(), c.pay ? Stage::Finished : Stage::GoneBack);
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), c.pay ? 2 : 1);
    EXPECT_EQ(phone.paidAmount(made.orderId()), c.pay ? "2010" : "");
  }
}

// A signed order confirmed from its order screen, whose card payment is held up on its
// way: no answer, and the look-up finds nothing yet. Confirmed again, the order is
// looked up before a card or PIN is asked and the payment offered (the service takes
// one payment of an order). The held payment then reaches the service:
//  - before the next confirmation (both held, the second refused as paid): the third
//    confirmation looks the order up first and shows it paid with its receipt, no card,
//    PIN or signature asked;
//  - while the cardholder signs the second time: the signature is refused as paid, which
//    is no failure: the order is looked up and shown paid with its receipt.
// Either way the order is paid once and nothing is left kept as not known.
TEST(CardPayTest, AnOrderWhoseHeldPaymentLandedIsShownPaidWithItsReceiptNotRefused) {
  enum class Lands { BeforeTheThirdConfirmation, WhileSigning };
  const std::pair<const char*, Lands> cases[] = {
      {"held twice, confirmed a third time", Lands::BeforeTheThirdConfirmation},
      {"the first lands while the second is signed", Lands::WhileSigning},
  };
  for (const auto& [name, lands] : cases) {
    SCOPED_TRACE(name);
    CardPayPhone phone;
    phone.plugReader(0);
    TWLModelOrder made = phone.order(2000, true);
    auto order = std::make_shared<TWLCollectionOrderViewController>();
    order->setRequestOrder(made);
    phone.app.stack().push(order, false);
    phone.app.settle();
    auto confirm = [&] {
      const size_t commands = phone.audioReader->commands().size();
      phone.model->present(sim::magneticTestCard());
      EXPECT_TRUE(phone.app.driver.tap(*order->nextStepButton()));
      phone.app.settle();
      // The card payment over the order (over it again, the receipt of an order found paid).
      std::shared_ptr<TWLSwipingCardViewController> screen;
      for (const auto& one : phone.app.stack().screens())
        if (auto swiping = std::dynamic_pointer_cast<TWLSwipingCardViewController>(one)) screen = swiping;
      EXPECT_TRUE(screen);
      return std::pair{screen, commands};
    };

    phone.transport->heldOnTheWay.insert("KalvoCardPay");
    auto [first, unused] = confirm();
    ASSERT_TRUE(first);
    phone.drive(first);
    EXPECT_EQ(first->stage(), Stage::Failed);
    phone.app.advance(2);
    ASSERT_EQ(phone.app.top(), order);

    // Confirmed again: looked up first, found not paid yet, and offered; no card asked.
    auto [second, commands] = confirm();
    ASSERT_TRUE(second);
    Visit visit = phone.drive(second, "123456", 5);
    EXPECT_FALSE(visit.pinPad);
    EXPECT_EQ(phone.audioReader->commands().size(), commands) << "no reader command";
    ASSERT_EQ(second->stage(), Stage::OfferingPayment);
    ASSERT_TRUE(phone.app.driver.pressAlertButton(TWLSwipingCardViewController::kPayNow));

    if (lands == Lands::BeforeTheThirdConfirmation) {
      phone.drive(second);
      EXPECT_EQ(second->stage(), Stage::Failed);
      phone.app.advance(2);
      ASSERT_EQ(phone.app.top(), order);
      EXPECT_EQ(phone.paidAmount(made.orderId()), "");
      phone.transport->arrive();
      EXPECT_EQ(phone.paidAmount(made.orderId()), "2010");

      auto [third, before] = confirm();
      ASSERT_TRUE(third);
      visit = phone.drive(third);
      EXPECT_FALSE(visit.pinPad);
      EXPECT_FALSE(visit.signature);
      EXPECT_EQ(phone.audioReader->commands().size(), before) << "no reader command";
      EXPECT_EQ(third->stage(), Stage::Finished);
    } else {
      // The card and the PIN, up to the signature screen; the first payment lands now.
      std::shared_ptr<TWLCollectionUserSignatureViewController> signature;
      for (int step = 0; step < 600 && !signature; ++step) {
        phone.app.advance(0.1);
        if (auto pad = second->inputPasswordView()) {
          EXPECT_TRUE(phone.app.driver.type(*pad->passwordTextField(), "123456"));
          EXPECT_TRUE(phone.app.driver.tap(*pad->confirmButton()));
        }
        signature = phone.app.topAs<TWLCollectionUserSignatureViewController>();
      }
      ASSERT_TRUE(signature);
      phone.transport->arrive();
      ASSERT_TRUE(phone.app.driver.drawSignature(*signature->signatureCanvasView()));
      signature->sign();
      visit = phone.drive(second);
      for (const std::string& toast : visit.toasts) EXPECT_EQ(toast.find("保存签名失败"), std::string::npos) << toast;
      EXPECT_EQ(second->stage(), Stage::Finished);
      EXPECT_EQ(phone.transport->count("UserSignatureUpload"), 1);
      EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1) << "nothing sent after the refused signature";
    }
    auto receipt = phone.app.topAs<TWLCollectionSignedPurchaseViewController>();
    ASSERT_TRUE(receipt) << "the receipt of the order paid";
    EXPECT_NE(receipt->transaction().orderId.find(made.orderId()), std::string::npos);
    EXPECT_EQ(phone.paidAmount(made.orderId()), "2010");
    auto* gate = dynamic_cast<TWLPaymentGate*>(phone.app.app.context->service().moneyGate());
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->kept().empty());
  }
}

// A payment that does not go out (no network) took nothing: the visit says so and
// goes back, and the order is paid once on the next visit.
TEST(CardPayTest, APaymentNotSentSaysNothingWasTakenAndTheNextVisitPays) {
  CardPayPhone phone;
  phone.plugReader(0);
  phone.model->present(sim::magneticTestCard());
  TWLModelOrder made = phone.order(1000, false);
  phone.app.app.network->setStatus(kit::ReachabilityStatus::None);
  auto first = phone.open(made);
  Visit visit = phone.drive(first, "123456", 20);
  EXPECT_EQ(first->stage(), Stage::Failed);
  EXPECT_NE(std::find(visit.toasts.begin(), visit.toasts.end(), kTWLPaymentNotSentText), visit.toasts.end());
  phone.app.advance(2);
  EXPECT_NE(phone.app.top(), first);
  phone.app.app.network->setStatus(kit::ReachabilityStatus::Wifi);
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 0);

  phone.model->present(sim::magneticTestCard());
  auto again = phone.open(made);
  phone.drive(again);
  EXPECT_EQ(again->stage(), Stage::Finished);
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
}

// --- Refusals and failures -------------------------------------------------------------

TEST(CardPayTest, AWrongPinShowsTheServicesTextAndGoesBackAfterOneAndAHalfSeconds) {
  CardPayPhone phone;
  phone.plugReader(0);
  TWLModelOrder order = phone.order(1000, false);
  auto screen = phone.open(order);
  Visit visit = phone.drive(screen, "111111");
  ASSERT_EQ(screen->stage(), Stage::Failed);
  EXPECT_EQ(phone.app.driver.toastText(), "银行卡密码错误");
  // The words lie on the payment screen itself, and leave with it.
  ASSERT_TRUE(phone.app.driver.toast());
  EXPECT_EQ(phone.app.driver.toast()->superview(), screen->view());
  EXPECT_EQ(phone.app.top(), screen);
  // The refusal came within the last tenth of a second the cardholder waited.
  phone.app.advance(1.35);
  EXPECT_EQ(phone.app.top(), screen);
  phone.app.advance(0.25);
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
  EXPECT_EQ(phone.app.driver.toastText(), "");
  EXPECT_EQ(phone.paidAmount(order.orderId()), "");
}

// A balance enquiry or a key download that never goes out (no network) moves nothing:
// the request layer's alert says why, and the screen goes back 1.5 seconds later without
// words of its own.
TEST(CardPayTest, AnEnquiryOrAKeyDownloadNotSentGoesBackWithoutAWord) {
  struct Case {
    int kind;
    bool order;
    const char* request;
  };
  const Case cases[] = {{0, false, "BankCardBalance"}, {8, true, "GetPublicKey"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    CardPayPhone phone;
    phone.plugReader(c.kind);
    phone.model->present(sim::magneticTestCard());
    std::optional<TWLModelOrder> order;
    if (c.order) order = phone.order(1000, false);
    phone.app.app.network->setStatus(kit::ReachabilityStatus::None);
    auto screen = phone.open(order);
    Visit visit = phone.drive(screen, "123456", 30);
    ASSERT_EQ(screen->stage(), Stage::Failed);
    EXPECT_TRUE(visit.toasts.empty()) << joined(visit.toasts);
    ASSERT_FALSE(phone.app.app.alerts->shown.empty());
    EXPECT_EQ(phone.app.app.alerts->shown.back().message, "请检查您的网络是否可用，然后重试！");
    phone.app.advance(1.6);
    EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
    EXPECT_EQ(phone.app.driver.toastText(), "");
    EXPECT_EQ(phone.transport->count(c.request), 0);
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), 0);
  }
}

TEST(CardPayTest, APrintFailureAfterThePaymentStillEndsOnTheSuccessScreen) {
  struct Case {
    int kind;
    const char* successToast;  // what the success screen is given to show
    sim::ReaderReply printAnswer;
  };
  // A stripe card on an audio printer, the chip card on a Bluetooth printer; the packet
  // refused, or a packet asked for that the slip does not have.
  const Case cases[] = {{2, "", {.status = 0xF0}},
                        {9, "签购单打印失败，交易成功，请移出卡片！", {.status = 0xF0}},
                        {9, "签购单打印失败，交易成功，请移出卡片！", {.data = {0x02}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    CardPayPhone phone;
    phone.plugReader(c.kind);
    phone.nextPrintAnswer = c.printAnswer;
    TWLModelOrder order = phone.order(2000, true);
    auto screen = phone.open(order);
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
    EXPECT_THAT(visit.toasts, Contains(TWLSwipingCardViewController::kSlipNotPrinted));
    EXPECT_TRUE(phone.model->slips().empty());
    auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
    ASSERT_TRUE(success);
    EXPECT_EQ(success->successfulMessage(), "支付成功，金额20.10元");
    EXPECT_EQ(success->icTransactionCompletedMessage(), c.successToast);
    EXPECT_EQ(phone.paidAmount(order.orderId()), "2010");
  }
}

TEST(CardPayTest, AMerchantNameWithACommaPrintsOnItsOwnLine) {
  for (int kind : {2, 9}) {  // an audio printer, a Bluetooth printer
    SCOPED_TRACE("kind " + std::to_string(kind));
    CardPayPhone phone;
    phone.plugReader(kind);
    phone.transport->replyEdits["GetSignSalesSlipInfo"] = [](std::string& reply) {
      const std::string name = "商户名称|商品收款";
      for (auto at = reply.find(name); at != std::string::npos; at = reply.find(name, at))
        reply.replace(at, name.size(), "商户名称|商品,收款");
    };
    TWLModelOrder order = phone.order(2000, true);
    auto screen = phone.open(order);
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
    EXPECT_THAT(visit.toasts, ::testing::Not(Contains(TWLSwipingCardViewController::kSlipNotPrinted)));
    ASSERT_EQ(phone.model->slips().size(), 1u);
    const auto& slip = phone.model->slips().front();
    EXPECT_EQ(slip.size(), 25u);
    EXPECT_THAT(slip, Contains("00商户名称 商品，收款"));
  }
}

TEST(CardPayTest, ASlipTheServiceCannotGiveStillEndsOnTheSuccessScreen) {
  for (int kind : {0, 2}) {  // instead of the receipt; instead of the printed slip
    SCOPED_TRACE("kind " + std::to_string(kind));
    CardPayPhone phone;
    phone.plugReader(kind);
    phone.transport->refusals["GetSignSalesSlipInfo"] = "系统繁忙";
    TWLModelOrder order = phone.order(2000, true);
    auto screen = phone.open(order);
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
    EXPECT_THAT(visit.toasts, Contains(TWLSwipingCardViewController::kSlipUnavailable));
    EXPECT_TRUE(phone.app.topAs<TWLServicePaymentCompletionViewController>());
    EXPECT_TRUE(phone.model->slips().empty());
    phone.transport->refusals.clear();
    EXPECT_EQ(phone.paidAmount(order.orderId()), "2010");
  }
}

// The service has taken the money when the issuer's answer goes to the chip card: a card
// that refuses it, or a reader that never answers, does not undo the payment. The visit
// ends on the success screen (or the receipt) with the amount and a note that the chip
// was not updated; the ledger shows the card charged once, and the order is not paid
// again.
TEST(CardPayTest, AWriteBackThatFailsAfterThePaymentStillShowsThePaymentMade) {
  struct Case {
    int kind;
    bool silent;  // the reader never answers the write-back (else the card refuses it)
    bool signedOrder;
  };
  // An audio and a Bluetooth chip reader refusing; the audio chip readers falling silent.
  const Case cases[] = {{7, false, false}, {8, false, false}, {7, true, true}, {10, true, false}, {11, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.silent ? " silent" : " refusing"));
    kit::testing::TempFolder folder;
    testing::PhoneOptions options;
    options.databasePath = (folder / "payment.sqlite").string();
    CardPayPhone phone(options);
    auto ledger = [&] { return testing::openLedger(options.databasePath); };
    const std::string pan = sim::chipTestCard().pan;
    const int64_t before = ledger()->cardBalance(pan).value_or(-1);
    phone.plugReader(c.kind);
    phone.model->refuseIssuerData(!c.silent);
    TWLModelOrder order = phone.order(2000, c.signedOrder);
    auto screen = phone.open(order);
    if (c.silent) {
      // Up to the card read; from then on the reader says nothing.
      auto cardRead = [&] {
        const Stage s = screen->stage();
        return s == Stage::EnteringPin || s == Stage::Signing || s == Stage::Sending || s == Stage::WritingBack;
      };
      for (int i = 0; i < 12000 && !cardRead(); ++i) phone.app.advance(0.01);
      ASSERT_TRUE(cardRead());
      phone.audioReader->misbehave(sim::ReplyFault::NoAnswer);
    }
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
    EXPECT_THAT(visit.toasts, ::testing::Not(Contains(TWLSwipingCardViewController::kICPaid)));
    if (c.signedOrder && !phone.model->hasPrinter()) {
      auto receipt = phone.app.topAs<TWLCollectionSignedPurchaseViewController>();
      ASSERT_TRUE(receipt);
      EXPECT_EQ(receipt->transaction().amount, "20.10");
      EXPECT_EQ(receipt->icTransactionCompletedMessage(), TWLSwipingCardViewController::kICNotUpdated);
    } else {
      auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
      ASSERT_TRUE(success);
      EXPECT_EQ(success->successfulMessage(), "支付成功，金额20.10元");
      EXPECT_THAT(success->icTransactionCompletedMessage(),
                  ::testing::HasSubstr(TWLSwipingCardViewController::kICNotUpdated));
    }
    if (!c.silent) {
      ASSERT_EQ(phone.model->issuerData().size(), 1u);
      EXPECT_FALSE(phone.model->issuerData()[0].accepted);
    }
    // Nothing takes the visit back to the order: confirming again pays nothing.
    phone.app.advance(2);
    EXPECT_EQ(screen->stage(), Stage::Finished);
    phone.model->present(sim::chipTestCard());
    phone.drive(screen, "123456", 5);
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
    EXPECT_EQ(phone.paidAmount(order.orderId()), "2010");
    auto store = ledger();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->cardBalance(pan).value_or(-1), before - order.realAmt());
    EXPECT_EQ(store->order(order.orderId()).value_or(sim::payment::OrderRecord{}).status, "1");
  }
}

// A card read that ends in a failure of the reader (the command failed, the chip card
// failed, no answer once the reader is known) is told in words, or with no toast where the
// reader's code has no text, and the screen goes back; nothing is paid, and the reader kind
// stays the one identified.
TEST(CardPayTest, AFailedCardReadIsToldAndTheScreenGoesBack) {
  const struct {
    const char* name;
    int kind;
    std::optional<std::uint8_t> status;  // the card read's answer; none: no answer
    const char* toast;  // none: the screen closes without a toast
  } cases[] = {
      {"4000 bit/s chip reader, command failed", 7, 0xFC, "操作失败, 请重试!"},
      {"4000 bit/s chip reader, chip failed", 7, 0x86, "IC卡操作失败，请重新插卡！"},
      {"mode-1 chip reader, chip failed", 10, 0x86, "ic卡操作失败，请重新插卡"},
      {"Bluetooth chip reader, no answer", 9, std::nullopt, reader::VexraSwipe::kReadTimedOut},
      // The reader says the chip card is being read, then nothing more: the read's own
      // time-out ends it.
      {"4000 bit/s chip reader, chip read under way, then silence", 7, 0x84, reader::VexraSwipe::kReadTimedOut},
      {"mode-1 chip reader, chip read under way, then silence", 10, 0x84, reader::VexraSwipe::kReadTimedOut},
      {"Bluetooth chip reader, chip read under way, then silence", 8, 0x84, reader::VexraSwipe::kReadTimedOut},
      {"Bluetooth chip reader without keypad, chip read under way, then silence", 12, 0x84, "超时"},
      // Codes whose reader gives no text of their own.
      {"FSK reader, a status without a text", 1, 0x04, nullptr},
      {"Bluetooth reader, a code without a text", 3, 0xF4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CardPayPhone phone;
    phone.plugReader(c.kind);
    phone.model->failNextRead(c.status);
    auto screen = phone.open(phone.order(1000, false));
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Failed) << joined(visit.toasts);
    if (c.toast)
      EXPECT_THAT(visit.toasts, Contains(std::string(c.toast)));
    else
      EXPECT_TRUE(visit.toasts.empty()) << joined(visit.toasts);
    EXPECT_EQ(reader::storedReaderKind(), c.kind);
    phone.app.advance(1.6);
    EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), 0);
  }
}

// A chip reader without keypad that paid once and was then taken away: the next visit
// says no reader was found and goes back to the order, which nothing has paid.
TEST(CardPayTest, AKindTwelveReaderTakenAwayIsToldAsNoReaderFound) {
  CardPayPhone phone;
  phone.plugReader(12);
  auto screen = phone.open(phone.order(1000, false));
  Visit visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  phone.home();

  phone.radio->remove(phone.hosted);
  TWLModelOrder order = phone.order(2000, false);
  screen = phone.open(order);
  visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Failed) << joined(visit.toasts);
  EXPECT_THAT(visit.toasts, Contains(std::string(reader::VexraSwipe::kDetectionFailed)));
  EXPECT_THAT(visit.toasts, ::testing::Not(Contains(std::string("操作失败"))));
  phone.app.advance(1.6);
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 1);
}

// A balance enquiry moves no money: a chip card refusing the issuer's answer ends it, with
// the reader's message.
TEST(CardPayTest, AChipCardRefusingTheIssuersAnswerEndsABalanceEnquiry) {
  CardPayPhone phone;
  phone.plugReader(7);
  phone.model->refuseIssuerData();
  auto screen = phone.open(std::nullopt);
  Visit visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Failed);
  // In the reader's own words.
  EXPECT_THAT(visit.toasts, Contains(std::string("IC卡写回失败")));
}

TEST(CardPayTest, TheCardholderCancelsOnTheCoverOrThePinPad) {
  CardPayPhone phone;
  phone.plugReader(0);
  TWLModelOrder order = phone.order(1000, false);

  // A tap on the dimmed cover around the swipe prompt.
  auto screen = phone.open(order);
  for (int i = 0; i < 300 && !screen->swipingView(); ++i) phone.app.advance(0.1);
  ASSERT_TRUE(screen->coverView());
  ASSERT_TRUE(phone.app.driver.tap(*screen->coverView(), {10, 10}));
  EXPECT_EQ(screen->stage(), Stage::Failed);
  EXPECT_EQ(phone.app.driver.toastText(), TWLSwipingCardViewController::kUserCancelled);
  EXPECT_FALSE(screen->coverView());
  phone.app.advance(1.6);
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());

  // "取消" on the PIN pad goes back at once, without a word. The keyboard manager's
  // toolbar is off while the pad shows and on again once it has gone.
  screen = phone.open(order);
  for (int i = 0; i < 300 && !screen->inputPasswordView(); ++i) phone.app.advance(0.1);
  ASSERT_TRUE(screen->inputPasswordView());
  EXPECT_FALSE(phone.app.device.flags().keyboardToolbarEnabled());
  phone.app.advance(3.1);  // the earlier toast has gone
  ASSERT_TRUE(phone.app.driver.tap(*screen->inputPasswordView()->cancelButton()));
  EXPECT_TRUE(phone.app.device.flags().keyboardToolbarEnabled());
  EXPECT_EQ(screen->stage(), Stage::GoneBack);
  EXPECT_EQ(phone.app.driver.toastText(), "");
  EXPECT_TRUE(phone.app.driver.findAll<TWLDimmedCover>().empty());
  phone.app.settle();
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
  EXPECT_EQ(phone.transport->count("KalvoCardPay"), 0);
}

// The reader in the jack is heard only with the person's consent to the microphone. A
// refusal, earlier or to the question the payment asks, sends detection to Bluetooth,
// which finds nothing here: the payment ends on the failure text, nothing recorded.
TEST(CardPayTest, TheJackIsReadOnlyWithThePersonsConsentToTheMicrophone) {
  struct Case {
    const char* name;
    kit::RecordPermission earlier;
    bool answer;  // to the question, when nothing was answered earlier
    bool read;
  };
  const Case cases[] = {
      {"refused earlier", kit::RecordPermission::Denied, false, false},
      {"refused when asked", kit::RecordPermission::Undetermined, false, false},
      {"allowed when asked", kit::RecordPermission::Undetermined, true, true},
  };
  for (const Case& c : cases) {
    CardPayPhone phone;
    phone.app.device.microphone().setPermission(c.earlier);
    phone.plugReader(0);
    TWLModelOrder order = phone.order(1000, false);
    auto screen = phone.open(order);
    phone.app.settle();
    if (c.earlier == kit::RecordPermission::Undetermined) {
      ASSERT_TRUE(phone.app.device.microphone().isAsking()) << c.name;
      EXPECT_FALSE(phone.audio->mayRecord()) << c.name << ": nothing is heard before the answer";
      phone.app.device.microphone().answer(c.answer);
    }
    Visit visit = phone.drive(screen, "123456", 60);
    EXPECT_EQ(visit.pinPad, c.read) << c.name;
    EXPECT_EQ(phone.audio->mayRecord(), c.read) << c.name;
    const bool failed = std::ranges::find(visit.toasts, "检测设备失败，请在设置中打开麦克风或蓝牙!") != visit.toasts.end();
    EXPECT_EQ(failed, !c.read) << c.name;
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), c.read ? 1 : 0) << c.name;
  }
}

TEST(CardPayTest, PullingTheReaderOutWhileWaitingForTheCardCancels) {
  CardPayPhone phone;
  phone.plugReader(0);
  auto screen = phone.open(phone.order(1000, false));
  for (int i = 0; i < 300 && !screen->swipingView(); ++i) phone.app.advance(0.1);
  ASSERT_EQ(screen->stage(), Stage::WaitingForCard);
  phone.audio->jack().unplug();
  phone.app.advance(0.5);
  EXPECT_EQ(screen->stage(), Stage::Failed);
  EXPECT_EQ(phone.app.driver.toastText(), TWLSwipingCardViewController::kUserCancelled);
}

TEST(CardPayTest, PullingTheReaderOutWhileThePaymentIsOutWaitsForItsAnswer) {
  CardPayPhone phone;
  phone.plugReader(1);
  TWLModelOrder order = phone.order(1000, false);
  auto screen = phone.open(order);
  phone.transport->hold = true;
  for (int i = 0; i < 300 && phone.transport->count("KalvoCardPay") == 0; ++i) phone.app.advance(0.1);
  ASSERT_EQ(screen->stage(), Stage::Sending);
  phone.audio->jack().unplug();
  phone.app.advance(2);
  EXPECT_EQ(screen->stage(), Stage::Sending);
  EXPECT_EQ(phone.app.top(), screen);
  phone.transport->hold = false;
  phone.transport->releaseAll();
  phone.app.settle();
  EXPECT_EQ(screen->stage(), Stage::Finished);
  EXPECT_TRUE(phone.app.topAs<TWLServicePaymentCompletionViewController>());
}

// --- Balance enquiry, card number, success screens ------------------------------------

class RecordingCaller final : public TWLSwipingCardViewControllerDelegate {
public:
  void paymentSuccessed(const std::string& balance, const std::string& message) override {
    events.push_back("balance " + balance + " " + message);
  }
  void onGetCardNoCompleted(const std::string& cardNo) override { events.push_back("cardNo " + cardNo); }
  std::vector<std::string> events;
};

TEST(CardPayTest, ABalanceEnquiryHandsTheBalanceToTheCaller) {
  struct Case {
    int kind;
    const sim::TestCard& card;
    const char* expected;
  };
  const Case cases[] = {
      {0, sim::magneticTestCard(), "balance 500000 "},
      {7, sim::chipTestCard(), "balance 1000000 查询成功，请移出卡片！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    CardPayPhone phone;
    phone.plugReader(c.kind);
    phone.model->present(c.card);
    auto caller = std::make_shared<RecordingCaller>();
    auto screen = phone.open(std::nullopt, [&](TWLSwipingCardViewController& s) { s.setDelegate(caller); });
    phone.drive(screen);
    EXPECT_EQ(screen->stage(), Stage::Finished);
    EXPECT_THAT(caller->events, ElementsAre(c.expected));
    EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
    // No order: the reader was given sixteen zeros and no amount.
    EXPECT_EQ(screen->readerOrderNo(), "0000000000000000");
    if (c.kind == 7) {
      EXPECT_EQ(phone.model->cardReads().back().type, "31");  // a chip read for an enquiry
    }
    EXPECT_EQ(phone.transport->count("BankCardBalance"), 1);
  }
}

// The enquiry's reply never comes: no balance is handed back, and the person is told in
// an alert that stays until read before the screen leaves (never back in silence).
TEST(CardPayTest, ABalanceEnquiryWhoseReplyIsLostSaysSo) {
  CardPayPhone phone;
  phone.plugReader(0);
  phone.model->present(sim::magneticTestCard());
  phone.transport->replyEdits["BankCardBalance"] = [](std::string& reply) { reply.clear(); };
  auto caller = std::make_shared<RecordingCaller>();
  auto screen = phone.open(std::nullopt, [&](TWLSwipingCardViewController& s) { s.setDelegate(caller); });
  phone.drive(screen);
  EXPECT_EQ(phone.transport->count("BankCardBalance"), 1);
  EXPECT_TRUE(caller->events.empty());
  phone.app.advance(5);
  ASSERT_TRUE(phone.app.driver.alert());
  EXPECT_EQ(phone.app.driver.alert()->title(), TWLSwipingCardViewController::kBalanceNotAnsweredTitle);
  EXPECT_EQ(phone.app.driver.alert()->message(), TWLSwipingCardViewController::kBalanceNotAnsweredMessage);
  EXPECT_EQ(phone.app.topAs<TWLSwipingCardViewController>(), screen) << "the screen waits for the person";
  ASSERT_TRUE(phone.app.driver.pressAlertButton("确定"));
  phone.app.settle();
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
}

TEST(CardPayTest, ACardNumberReadHandsTheNumberToTheCallerAndSendsNothing) {
  CardPayPhone phone;
  phone.plugReader(1);
  auto caller = std::make_shared<RecordingCaller>();
  auto screen = phone.open(std::nullopt, [&](TWLSwipingCardViewController& s) {
    s.setLinkSource(kTWLGetCardNo);
    s.setDelegate(caller);
  });
  Visit visit = phone.drive(screen);
  EXPECT_FALSE(visit.pinPad);
  EXPECT_THAT(caller->events, ElementsAre("cardNo " + sim::magneticTestCard().pan));
  EXPECT_TRUE(phone.app.topAs<testing::PlainHome>());
  EXPECT_EQ(phone.transport->count("KalvoCardPay") + phone.transport->count("BankCardBalance"), 0);
}

TEST(CardPayTest, TheFlagChoosesTheSuccessScreen) {
  CardPayPhone phone;
  phone.plugReader(1);
  auto screen = phone.open(phone.order(1000, false), [](TWLSwipingCardViewController& s) {
    s.setStrFlag(TWLSwipingCardViewController::kInvestmentCardPayFlag);
  });
  phone.drive(screen);
  auto investment = phone.app.topAs<TWLInvestmentSuccessViewController>();
  ASSERT_TRUE(investment);
  EXPECT_EQ(investment->redPacketFlag(), "0");
  phone.home();

  screen = phone.open(phone.order(1000, false), [](TWLSwipingCardViewController& s) {
    s.setStrFlag(TWLSwipingCardViewController::kBuyVossanGoodsFlag);
  });
  phone.drive(screen);
  EXPECT_TRUE(phone.app.topAs<TWLPayFinishViewController>());
  phone.home();

  screen = phone.open(phone.order(1000, false), [](TWLSwipingCardViewController& s) { s.setPaySuccessfulType(2); });
  phone.drive(screen);
  auto success = phone.app.topAs<TWLServicePaymentCompletionViewController>();
  ASSERT_TRUE(success);
  EXPECT_EQ(success->paySuccessfulType(), 2);
}

// --- The chip-key download --------------------------------------------------------------

TEST(CardPayTest, ANewChipReaderLoadsTheServicesKeysOnce) {
  CardPayPhone phone;
  phone.plugReader(8);
  kit::Defaults& defaults = kit::Runtime::current().defaults();

  auto screen = phone.open(phone.order(1000, false));
  Visit visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  EXPECT_TRUE(visit.keysLoaded);
  ASSERT_FALSE(visit.progress.empty());
  EXPECT_EQ(visit.progress.front(), "已完成 0%");
  // Three scheme keys and three card applications, loaded one page each.
  nlohmann::json keys = defaults.array(reader::kTWLSwiperParameterList);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].get<std::string>().substr(0, 26), "319F0605A0000003339F220101");
  EXPECT_EQ(defaults.array(reader::kTWLSwiperAidList).size(), 3u);
  EXPECT_EQ(phone.model->parameterPages().size(), 6u);
  EXPECT_EQ(phone.transport->count("GetPublicKey"), 1);
  EXPECT_EQ(phone.transport->count("UpdatePsamid"), 1);
  phone.home();

  // The service knows this PSAM now: no keys, straight to the card.
  defaults.setArray(reader::kTWLSwiperParameterList, nlohmann::json::array({"31AB"}));
  screen = phone.open(phone.order(1000, false));
  visit = phone.drive(screen);
  ASSERT_EQ(screen->stage(), Stage::Finished) << joined(visit.toasts);
  EXPECT_FALSE(visit.keysLoaded);
  EXPECT_EQ(phone.transport->count("GetPublicKey"), 2);
  EXPECT_EQ(phone.transport->count("UpdatePsamid"), 1);
  EXPECT_EQ(defaults.array(reader::kTWLSwiperParameterList), nlohmann::json::array({"31AB"}));
  EXPECT_EQ(phone.model->parameterPages().size(), 6u);
}

// A reader that refuses the keys has not got them: the visit ends in words, and the
// service is not told the PSAM has its keys (it would never send them again).
TEST(CardPayTest, KeysTheReaderRefusesEndTheVisitAndTheServiceIsNotTold) {
  const std::pair<std::uint8_t, const char*> cases[] = {{0xFC, "命令失败"}, {0xF2, "不识别的子命令"}};
  for (const auto& [status, text] : cases) {
    SCOPED_TRACE(int(status));
    CardPayPhone phone;
    phone.plugReader(8);
    phone.keyPageRefusal = status;
    TWLModelOrder order = phone.order(1000, false);
    auto screen = phone.open(order);
    Visit visit = phone.drive(screen);
    ASSERT_EQ(screen->stage(), Stage::Failed) << joined(visit.toasts);
    EXPECT_TRUE(visit.keysLoaded);
    EXPECT_THAT(visit.toasts, Contains(text));
    EXPECT_EQ(phone.model->parameterPages().size(), 1u);
    EXPECT_EQ(phone.transport->count("UpdatePsamid"), 0);
    EXPECT_EQ(phone.transport->count("KalvoCardPay"), 0);
  }
}

}  // namespace
}  // namespace tarnwel
