// The payment simulator's repayment and transfer: cards bound per purpose with their
// identity digits, banks by issuer prefix, the two fee tiers of each service, the SMS
// code of four digits and its check, tier orders with their limits and fees, paid by
// card as service records crediting the card repaid, and the card-manager notice.
#include "sim/TestCards.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using testenv::Reply;
using testenv::Request;

constexpr const char* kRctCredit = "6258091234567893";  // 演示用户's credit card, 招商银行
constexpr const char* kRctChip = "6217000987654321098";   // 中国建设银行
constexpr const char* kRctPayee = "13900139000";

// Works as the demo user, whose login every helper uses except bindAs, which takes the user to act
// for.
class RepaymentCodesTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  Reply bind(const std::string& tradeCode, const std::string& cardNo, const std::string& holder,
             const std::string& digits = "", bool withDigits = false) {
    return bindAs(login, tradeCode, cardNo, holder, digits, withDigits);
  }

  // withDigits chooses between two forms of the request: product 0000000001 with the customerPid
  // field, or 0000000000 without it. Digits passed with withDigits false are not sent at all.
  Reply bindAs(const Reply& who, const std::string& tradeCode, const std::string& cardNo, const std::string& holder,
               const std::string& digits, bool withDigits) {
    Request r = asUser(who, "BindCreditCard");
    r.field("accountNo", cardNo).field("userName", holder);
    if (withDigits) r.field("customerPid", digits);
    r.field("merchantId", "0002000030").field("productId", withDigits ? "0000000001" : "0000000000");
    r.field("tradeCode", tradeCode);
    return send(r);
  }

  // Bound cards are kept apart by tradeCode: "01" holds the cards to repay, "02" the cards to
  // transfer to.
  nlohmann::json list(const std::string& tradeCode) {
    Request r = asUser(login, "GetBindCardList");
    r.field("cardNum", "100").field("tradeCode", tradeCode);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return nlohmann::json::parse(reply["data"])["resultBean"];
  }

  // Flag "10" asks for the repayment tiers, "11" for the transfer tiers. A refusal is reported and
  // gives a null value of size 0, so callers check the size before they index.
  nlohmann::json fees(const std::string& cardNo, const std::string& flag) {
    Request r = asUser(login, "GetRepaymentFees");
    r.field("accountNo", cardNo).field("flag", flag);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return reply["respCode"] == "0000" ? nlohmann::json::parse(reply["data"])["resultBean"] : nlohmann::json();
  }

  // The amount is in fen. The card number goes out twice, after the holder's name in orderRemark
  // and alone in orderDesc. The reply isn't checked here, as several tests expect a refusal.
  Reply order(const std::string& merchantId, const std::string& productId, int64_t fen, const std::string& holder,
              const std::string& cardNo) {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", std::to_string(fen));
    r.field("orderRemark", holder + "," + cardNo).field("orderDesc", cardNo).field("payTool", "01");
    return send(r);
  }

  // Has a new payment code issued and reads it from the simulator, as no message reaches the test.
  // An empty result means that no code is held.
  std::string paySmsCode() {
    Request r = asUser(login, "GetMobileMac");
    r.field("appType", "KalvoCash");
    EXPECT_EQ(send(r)["respCode"], "0000");
    return simulator->smsCode(testenv::kDemo, "KalvoCash").value_or("");
  }

  // Has a payment code sent and checked, as the screens do before an order above the
  // tier's check limit (500.00).
  void checkPaymentCode() {
    advance(std::chrono::seconds(60));  // an unused code's successor waits
    // The order request carries no code of its own. The simulator remembers that this user's code
    // was checked, so the check must come before the order, and one is needed for each order above
    // the limit.
    Request check = asUser(login, "CheckVerificationCode");
    check.field("checkCode", paySmsCode());
    ASSERT_EQ(send(check)["respCode"], "0000");
  }

  // Gives the card's balance in fen as text. The enquiry belongs to no order, so the same
  // placeholder number stands in the orderId field and in the making of the PIN block.
  std::string bankBalance(const sim::TestCard& card) {
    const testenv::CardRead read = testenv::readCard(card, card.pin, false);
    const std::string noOrder = "0000000000000000";
    Request r = asUser(login, "BankCardBalance");
    r.field("cardInfo", read.cardInfo).field("cardPassword", r.pinBlock(noOrder, card.pin));
    r.field("transLogNo", testenv::nextTraceNumber()).field("orderId", noOrder).field("icData", read.icData);
    r.field("cardType", read.cardType).field("serialNum", read.serialNum);
    return send(r)["balance"];
  }

  Reply login;
};

TEST_F(RepaymentCodesTest, CardsAreBoundPerPurposeWithTheHoldersIdentityDigits) {
  struct Case {
    const char* what;
    const char* tradeCode;
    const char* cardNo;
    const char* holder;
    const char* digits;
    bool withDigits;
    const char* respCode;
  };
  // The rows run in order against one list of cards, so a card accepted twice is bound again, not
  // added. The digits are compared whole: 12002, the first five of 120023, is refused like any
  // wrong value.
  const Case cases[] = {
      {"own credit card", "01", kRctCredit, "演示用户", "", false, "0000"},
      {"credit card named for another", "01", kRctCredit, "收款演示", "", false, "1009"},
      {"unknown issuer", "01", "9999990000000000", "演示用户", "", false, "2005"},
      {"too short", "02", "62170009876543", "收款演示", "", false, "1005"},
      {"other merchant", "02", kRctChip, "", "", false, "1005"},
      {"payee card", "02", kRctChip, "收款演示", "", false, "0000"},
      {"wrong digits", "02", kRctChip, "收款演示", "070011", true, "1009"},
      {"five digits", "02", kRctChip, "收款演示", "12002", true, "1009"},
      {"holder nobody is", "02", kRctChip, "张三", "120023", true, "1009"},
      {"payee's own digits", "02", kRctChip, "收款演示", "120023", true, "0000"},
      {"demo user's digits", "01", kRctCredit, "演示用户", "070011", true, "0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bind(c.tradeCode, c.cardNo, c.holder, c.digits, c.withDigits)["respCode"], c.respCode) << c.what;
  }
  const nlohmann::json credit = list("01");
  // Two rows bound this card, yet it is listed once, with the digits from the later row.
  ASSERT_EQ(credit.size(), 1u);
  EXPECT_EQ(credit[0]["cardNo"], kRctCredit);
  EXPECT_EQ(credit[0]["bankName"], "招商银行");
  EXPECT_EQ(credit[0]["issUsers"], "308");
  EXPECT_EQ(credit[0]["cardHolderName"], "演示用户");
  EXPECT_EQ(credit[0]["customerPid"], "070011");
  const nlohmann::json payees = list("02");
  ASSERT_EQ(payees.size(), 1u);
  EXPECT_EQ(payees[0]["bankName"], "中国建设银行");
  EXPECT_EQ(payees[0]["customerPid"], "120023");
  // Binding again without digits keeps the checked ones.
  EXPECT_EQ(bind("02", kRctChip, "收款演示")["respCode"], "0000");
  EXPECT_EQ(list("02")[0]["customerPid"], "120023");

  // A binding is removed by card and purpose together. The same request is then sent again to show
  // that a second removal is refused.
  Request gone = asUser(login, "DeleteBindCard");
  gone.field("accountNo", kRctChip).field("tradeCode", "02");
  EXPECT_EQ(send(gone)["respCode"], "0000");
  EXPECT_EQ(send(gone)["respCode"], "2005") << "deleted already";
  EXPECT_TRUE(list("02").empty());
  EXPECT_EQ(list("01").size(), 1u) << "the repayment card stays";
}

// Two people of one name: each binds with its own identity digits, found by its own
// record, and the guesses of others at a card never lock out a holder of the name.
TEST_F(RepaymentCodesTest, AHolderOfTheSameNameAsAnotherBindsWithItsOwnDigits) {
  constexpr const char* kOwnCard = "6228480011223344556";
  // The digits to give are the last six of the identity number, here 074455, while the payee of
  // the same name has 120023. Only the digits can tell the two apart.
  Reply twin = namedUser("13911113333", "收款演示", "110101199003074455");  // the payee's name
  ASSERT_EQ(twin["respCode"], "0000") << twin["respDesc"];
  ASSERT_EQ(twin["realName"], "收款演示");
  Reply payee = send(loginRequest(sim::payment::kPayeeMobileNo, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");
  Reply merchant = send(loginRequest(sim::payment::kMerchantMobileNo, "123456"));
  ASSERT_EQ(merchant["respCode"], "0000");
  // Holds a reference to each login, so the replies above must outlive the table.
  struct Step {
    const char* what;
    const Reply& who;
    const char* cardNo;
    const char* digits;
    const char* respCode;
  };
  // The order of the rows matters, because wrong guesses add up per card and not per guesser: four
  // from the demo user and one from the merchant make five. From then on even the right digits get
  // 1017 from the merchant, while the holder can still bind the card.
  const Step steps[] = {
      {"the second of the name, its own digits", twin, kOwnCard, "074455", "0000"},
      {"the second of the name, the first's digits", twin, kOwnCard, "120023", "1009"},
      {"the first of the name, its own digits", payee, kRctChip, "120023", "0000"},
      {"the first of the name, the second's digits", payee, kRctChip, "074455", "1009"},
      {"another binds the second's card with the second's digits", login, kOwnCard, "074455", "0000"},
      {"another guesses at the second's card", login, kOwnCard, "000001", "1009"},
      {"", login, kOwnCard, "000002", "1009"},
      {"", login, kOwnCard, "000003", "1009"},
      {"", login, kOwnCard, "000004", "1009"},
      {"a third's guess is the card's fifth from others", merchant, kOwnCard, "000005", "1017"},
      {"the card is closed to the others", merchant, kOwnCard, "074455", "1017"},
      {"its holder still binds it", twin, kOwnCard, "074455", "0000"},
  };
  // The digits are printed as well, since the repeated guesses have no text of their own.
  for (const Step& step : steps)
    EXPECT_EQ(bindAs(step.who, "02", step.cardNo, "收款演示", step.digits, true)["respCode"], step.respCode)
        << step.what << " " << step.digits;
}

TEST_F(RepaymentCodesTest, BanksComeByIssuerPrefix) {
  struct Case {
    const char* cardNo;
    const char* realName;
    const char* respCode;
    const char* bankName;
  };
  // A holder's name that doesn't fit a known card gives 1009, and a number with no known issuer
  // gives 2005. Spaces within the number don't matter.
  const Case cases[] = {
      {kRctCredit, "演示用户", "0000", "招商银行"},
      {kRctCredit, "收款演示", "1009", ""},
      {kRctChip, "收款演示", "0000", "中国建设银行"},
      {"6228480011223344556", "某人", "0000", "中国农业银行"},
      {"1234560000000000", "演示用户", "2005", ""},
      {"6225 8800 1234 5678", "演示用户", "0000", "招商银行"},  // the card manager's record
  };
  for (const Case& c : cases) {
    Request r = asUser(login, "QueryCreditInfo");
    r.field("accountNo", c.cardNo).field("realName", c.realName);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], c.respCode) << c.cardNo << " " << c.realName;
    // The rows that expect a refusal have an empty bank name, which is not compared.
    if (reply["respCode"] == "0000") {
      EXPECT_EQ(reply["bankName"], c.bankName);
    }
  }
}

TEST_F(RepaymentCodesTest, EachServiceHasTwoTiersAndTheHolderChoosesTheLimit) {
  ASSERT_EQ(bind("02", kRctChip, "收款演示")["respCode"], "0000");
  struct Case {
    const char* cardNo;
    const char* flag;
    const char* fast;
    const char* ordinary;
    const char* merchantId;
    const char* cardHolder;
  };
  // Only the transfer card was bound above; the repayment tiers are given for a card this test has
  // not bound.
  const Case cases[] = {
      {kRctCredit, "10", "即时还款", "随心还款", "0002000001", "0"},
      {kRctChip, "11", "超级转账", "普通转账", "0002000003", "1"},
  };
  for (const Case& c : cases) {
    const nlohmann::json tiers = fees(c.cardNo, c.flag);
    // The fast tier must come first and the ordinary one second, as the checks below go by
    // position.
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0]["name"], c.fast);
    EXPECT_EQ(tiers[0]["productId"], "0000000002");
    EXPECT_EQ(tiers[1]["name"], c.ordinary);
    EXPECT_EQ(tiers[1]["productId"], "0000000001");
    for (const auto& tier : tiers) {
      EXPECT_EQ(tier["merchantId"], c.merchantId);
      EXPECT_EQ(tier["cardHolder"], c.cardHolder);
      // These limits are in yuan, while orders are in fen. The 50000 is the 5000000 fen up to
      // which the next test's repayments are taken, the 5000 is the 500000 fen for its transfers,
      // and the checkLimit of 500 is 50000 fen.
      EXPECT_EQ(tier["limitNum2"], "50000");
      EXPECT_EQ(tier["limitNum3"], "5000");
      EXPECT_EQ(tier["checkLimit"], "500");
      // For these fields only their presence is required, not a value.
      for (const char* key : {"selfLimit", "limit", "paymentDate", "activePoundage", "bankId", "bankName"})
        EXPECT_TRUE(tier.contains(key)) << key;
    }
  }
  // Built by hand because the fees helper expects success.
  Request unknown = asUser(login, "GetRepaymentFees");
  unknown.field("accountNo", "1234560000000000").field("flag", "10");
  EXPECT_EQ(send(unknown)["respCode"], "2005");
}

TEST_F(RepaymentCodesTest, TierOrdersKeepTheirLimitAndTheFastOnesCarryAFee) {
  struct Case {
    const char* merchantId;
    const char* productId;
    int64_t fen;
    const char* holder;
    const char* cardNo;
    const char* respCode;
    int64_t realAmt;
  };
  // Fast tiers add 200 fen whatever the amount: 10000 becomes 10200 and 5000000 becomes 5000200.
  // Ordinary tiers add nothing. Each service is tried at its limit and one fen above it, where the
  // order gets 1005. The realAmt of 0 in refused rows is not compared.
  const Case cases[] = {
      {"0002000001", "0000000002", 5000000, "演示用户", kRctCredit, "0000", 5000200},
      {"0002000001", "0000000002", 5000001, "演示用户", kRctCredit, "1005", 0},
      {"0002000001", "0000000001", 50000, "演示用户", kRctCredit, "0000", 50000},
      {"0002000003", "0000000001", 500000, "收款演示", kRctChip, "0000", 500000},
      {"0002000003", "0000000002", 500001, "收款演示", kRctChip, "1005", 0},
      {"0002000003", "0000000002", 10000, "收款演示", kRctChip, "0000", 10200},
      {"0002000003", "0000000001", 10000, "收款演示", "9999990000000000", "2005", 0},
  };
  for (const Case& c : cases) {
    // Without a checked code these orders would be refused with 1003, which would hide the limit
    // being tested.
    if (c.fen > 50000) checkPaymentCode();
    Reply made = order(c.merchantId, c.productId, c.fen, c.holder, c.cardNo);
    EXPECT_EQ(made["respCode"], c.respCode) << c.fen << " " << made["respDesc"];
    if (made["respCode"] == "0000") {
      EXPECT_EQ(made["realAmt"], std::to_string(c.realAmt));
    }
  }
}

TEST_F(RepaymentCodesTest, PaymentCodesHaveFourDigitsAndAreChecked) {
  const std::string code = paySmsCode();
  ASSERT_EQ(code.size(), 4u);
  Request check = asUser(login, "CheckVerificationCode");
  // Picks a wrong code that can't happen to be the right one.
  check.field("checkCode", code == "0000" ? "0001" : "0000");
  EXPECT_EQ(send(check)["respCode"], "1003");
  Request right = asUser(login, "CheckVerificationCode");
  right.field("checkCode", code);
  // One wrong attempt does not spoil the code: the right one is still accepted afterwards.
  EXPECT_EQ(send(right)["respCode"], "0000");
  Request other = asUser(login, "CheckVerificationCode");
  // The session stays the demo user's while the request names another number. That mismatch gives
  // 1005, not the 1003 of a wrong code.
  other.mobileNo = kRctPayee;  // the envelope's mobileNo field
  other.field("checkCode", code);
  EXPECT_EQ(send(other)["respCode"], "1005");
}

// Runs with a fixed SMS code, set before the base SetUp so that it is in place when the simulator
// is first used.
class RepaymentDemoCodesTest : public RepaymentCodesTest {
protected:
  void SetUp() override {
    fixedSmsCode = "246810";
    RepaymentCodesTest::SetUp();
  }
};

TEST_F(RepaymentDemoCodesTest, TheDemoPaymentCodeIs2468AndOthersKeepSixDigits) {
  // A payment code has four digits, so the fixed 246810 is cut to its first four; a code for
  // another purpose keeps all six.
  EXPECT_EQ(paySmsCode(), "2468");
  Request other = asUser(login, "GetMobileMac");
  other.field("appType", "UserUpdatePwd");
  ASSERT_EQ(send(other)["respCode"], "0000");
  EXPECT_EQ(simulator->smsCode(testenv::kDemo, "UserUpdatePwd").value_or(""), "246810");
}

TEST_F(RepaymentCodesTest, AnOrderAboveTheCheckLimitNeedsACheckedCodeForEachOrder) {
  struct Case {
    int64_t fen;
    bool checked;
    const char* respCode;
  };
  // The rows depend on each other: the check made for the second is used up by its order, so the
  // third is refused again at the same amount. 500.00 exactly still passes without one.
  const Case cases[] = {
      {60000, false, "1003"},  // 600.00 without the check
      {60000, true, "0000"},
      {60000, false, "1003"},  // the check served one order
      {50000, false, "0000"},  // at the limit no check is asked
  };
  for (const Case& c : cases) {
    if (c.checked) checkPaymentCode();
    Reply made = order("0002000001", "0000000002", c.fen, "演示用户", kRctCredit);
    EXPECT_EQ(made["respCode"], c.respCode) << c.fen << (c.checked ? " checked" : "") << " " << made["respDesc"];
  }
  // A check grows stale with its code.
  checkPaymentCode();
  advance(std::chrono::minutes(6));
  // An unused check that has expired gives the same 1003 as no check at all.
  EXPECT_EQ(order("0002000001", "0000000002", 60000, "演示用户", kRctCredit)["respCode"], "1003");
}

TEST_F(RepaymentCodesTest, APaidRepaymentIsAServiceRecordAndCreditsTheCard) {
  // The order below is 600.00, above the limit of 500.00, so it needs a checked code first.
  checkPaymentCode();
  Reply made = order("0002000001", "0000000002", 60000, "演示用户", kRctCredit);
  ASSERT_EQ(made["respCode"], "0000");
  // The first six and last four digits stay and the rest become stars; the holder's name in the
  // remark is kept as it is.
  EXPECT_EQ(made["orderDesc"], "625809******7893") << "kept masked";
  EXPECT_EQ(made["orderRemark"], "演示用户,625809******7893");
  Request notice = asUser(login, "SendCreditManagerOrderId");
  notice.field("oldOrderId", "CM0001").field("orderId", made["orderId"]).field("payNo", "6225880012345678");
  // Copied before paymentMoney is added, so that each of the two notices carries a single amount.
  Request wrong = notice;
  wrong.field("paymentMoney", "60001");
  EXPECT_EQ(send(wrong)["respCode"], "2004");
  // The notice must name the amount ordered, 60000 fen, and not the 60200 that the payer is
  // charged.
  notice.field("paymentMoney", "60000");
  EXPECT_EQ(send(notice)["respCode"], "0000");

  const sim::TestCard& stripe = sim::testCards()[0];
  Reply paid = send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(stripe, "123456", false)));
  ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
  // The fee stays out of the repayment: the credit card gains 60000 fen, while the paying card
  // loses 60200, the 200 fee included.
  EXPECT_EQ(bankBalance(sim::creditTestCard()), std::to_string(2000000 + 60000));
  EXPECT_EQ(bankBalance(stripe), std::to_string(500000 - 60200));
  Request records = asUser(login, "GetTradeRecordDetail2");
  // A moment far ahead of the simulator's clock, so that the payment just made lies before it.
  records.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
  const nlohmann::json rows = nlohmann::json::parse(send(records)["data"])["resultBean"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].dump().find("信用卡还款"), std::string::npos) << rows[0].dump();
  // The record shows the full charge in fen with the fee included, and the next field names the
  // fee separately.
  EXPECT_EQ(rows[0]["amount"], "交易金额|60200|");
  EXPECT_EQ(rows[0]["fee"], "手续费|200|");
  // The same notice was accepted before the payment, so only the order's state has changed.
  EXPECT_EQ(send(notice)["respCode"], "2002") << "the order is paid";
}

TEST_F(RepaymentCodesTest, TheOlderScreensGetThreeModesAndTheStandardProduct) {
  Request modes = asUser(login, "GetShoppingCardType");
  modes.field("flag", "9");
  Reply reply = send(modes);
  ASSERT_EQ(reply["respCode"], "0000");
  const nlohmann::json list = nlohmann::json::parse(reply["data"])["getRbPassOnInfo"];
  ASSERT_EQ(list.size(), 3u);
  // The second mode has the name of the ordinary repayment tier, and the product found below is
  // that tier's 0000000001.
  EXPECT_EQ(list[1]["name"], "随心还款");
  Request delay = asUser(login, "SelectCreditDelay");
  delay.field("accountNo", kRctCredit);
  Reply product = send(delay);
  ASSERT_EQ(product["respCode"], "0000");
  EXPECT_EQ(nlohmann::json::parse(product["data"])["resultBean"][0]["productId"], "0000000001");
}

}  // namespace
