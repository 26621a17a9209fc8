// The payment simulator's rules that no client may get round: each order paid only by
// the means its product settles, payments to a mobile number credited to the payee,
// guesses of codes, identity digits and envelope passwords locked, overlong fields
// refused, SMS codes without a session limited, and every such count kept in the file
// across a restart.
#include "sim/TestCards.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

namespace {

using testenv::kDemo;
using testenv::Reply;
using testenv::Request;

// Taken from the simulator's own constant, so the payee who logs in and the number written into
// orderDesc cannot drift apart.
constexpr const char* kPayee = sim::payment::kPayeeMobileNo;  // 收款演示, identity ending 120023

// Runs each rule through the service's own requests. A test asks for an order, hands the reply to
// balancePay or cardPay, and compares balances read before and after. Only the SMS code is read
// straight from the simulator, as no reply carries it to the test.
class ServiceRulesTest : public testenv::SimulatorFixture {
protected:
  // The base set-up has to come first, because the login is itself a request to the simulator.
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  // Returns the reply unchecked, since some tests expect a refusal here. The amount is in fen, so
  // 1250 is 12.50 yuan. The payTool is the same for orders later paid by card and from the
  // balance, so merchant and product are what tell the two apart.
  Reply order(const std::string& merchantId, const std::string& productId, int64_t fen, const std::string& desc,
              const std::string& remark = "") {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", std::to_string(fen));
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", "01");
    return send(r);
  }

  // Moves the simulated clock on by a minute with each call, so a test that depends on time has to
  // count its calls.
  std::string paySmsCode() {
    advance(std::chrono::seconds(60));  // an unused code's successor waits
    Request r = asUser(login, "GetMobileMac");
    r.field("appType", "KalvoCash");
    // EXPECT and not ASSERT: GoogleTest's fatal checks can stand only in functions returning void.
    EXPECT_EQ(send(r)["respCode"], "0000");
    return simulator->smsCode(kDemo, "KalvoCash").value_or("");
  }

  // Builds the payment without sending it. Merchant, product, amount and order id are copied from
  // the order's reply, so the payment names exactly what was ordered and a refusal cannot come
  // from a mismatch.
  Request balancePay(const Reply& made, const std::string& smsCode) {
    Request r = asUser(login, "KalvoAcctPay");
    r.field("acctType", "00").field("password", r.passwordBlock("123456")).field("mobileMac", smsCode);
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("provname", "").field("cityname", "");
    return r;
  }

  // Pays with the first test card and its right PIN, so a refusal is due to the order and not to
  // the card. cardBalance reads the same card.
  Reply cardPay(const Reply& made) {
    const sim::TestCard& card = sim::testCards()[0];
    return send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  }

  // A reply without a number makes std::stoll throw and the test fail, so a failed enquiry cannot
  // pass for a balance of zero.
  int64_t balanceOf(const Reply& who) {
    Request r = asUser(who, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  }

  int64_t cardBalance() {
    return std::stoll(send(testenv::cardBalanceRequest(asUser(login, "BankCardBalance"), sim::testCards()[0]))["balance"]);
  }

  Reply login;
};

TEST_F(ServiceRulesTest, AnOrderIsPaidOnlyByTheMeansItsProductSettles) {
  // Done before the orders because one of them is a wealth investment. The other test that orders
  // one does this first too.
  ASSERT_EQ(send(asUser(login, "ApplyFinancing"))["respCode"], "0000");
  struct Case {
    const char* what;
    const char* merchantId;
    const char* productId;
    int64_t fen;
    std::string desc;
    const char* remark;
    bool byCard;  // the payment tried
  };
  // The two payments to a mobile number return in the next test with the means swapped and succeed
  // there, which shows that 2016 here is about the means and not about the order.
  const Case cases[] = {
      {"a red envelope by card", "0002000016", "0000000000", 1000, kPayee, "恭喜发财", true},
      {"a lucky red envelope by card", "0002000017", "0000000000", 1000, kDemo, "2|恭喜发财", true},
      {"another user's shop from the balance", "0003000001", "0000000001", 35778, kPayee, "商品", false},
      {"a collection from the balance", "0003000001", "0000000002", 1250, kDemo, "餐饮服务", false},
      {"a wealth investment from the balance", "9175213499", "0000000001", 100000, "100000|2026010003|",
       "2026010003", false},
      {"a card payment to a mobile number from the balance", "0001000004", "0000000000", 10100, kPayee, "货款", false},
      {"a balance payment to a mobile number by card", "0002000002", "0000000004", 1250, kPayee, "货款", true},
      {"a repayment from the balance", "0002000001", "0000000001", 10000, "6258091234567893",
       "演示用户,6258091234567893", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply made = order(c.merchantId, c.productId, c.fen, c.desc, c.remark);
    ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
    // Read after the order is accepted and before the payment, so the comparison below covers the
    // payment alone.
    const int64_t balance = balanceOf(login);
    const int64_t card = cardBalance();
    // Just one branch runs, so an SMS code is asked for, and the clock moved, only when the
    // balance is tried.
    Reply paid = c.byCard ? cardPay(made) : send(balancePay(made, paySmsCode()));
    EXPECT_EQ(paid["respCode"], "2016") << paid["respDesc"];
    EXPECT_EQ(balanceOf(login), balance);
    EXPECT_EQ(cardBalance(), card);
  }
}

TEST_F(ServiceRulesTest, APaymentToAMobileNumberCreditsThePayeeWithThePayersDebit) {
  Reply payee = send(loginRequest(kPayee, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");
  struct Case {
    const char* what;
    const char* merchantId;
    const char* productId;
    int64_t fen;
    bool byCard;
    // Signed changes in fen. The means not used must show 0, which catches a payment taken from
    // both the card and the balance.
    int64_t payerBalanceDelta;
    int64_t cardDelta;
  };
  // The fee is the payer's and comes on top: 10100 fen by card costs 10100 + 101 = 10201, a fee of
  // 1%, while the payee is credited 10100. The payment from the balance has no fee, so 1250 leaves
  // and 1250 arrives.
  const Case cases[] = {
      {"from the balance", "0002000002", "0000000004", 1250, false, -1250, 0},
      {"大额付款 by card, with its fee", "0001000004", "0000000000", 10100, true, 0, -10201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply made = order(c.merchantId, c.productId, c.fen, kPayee, "货款");
    ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
    const int64_t payerBefore = balanceOf(login);
    const int64_t payeeBefore = balanceOf(payee);
    const int64_t cardBefore = cardBalance();
    Reply paid = c.byCard ? cardPay(made) : send(balancePay(made, paySmsCode()));
    ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
    EXPECT_EQ(balanceOf(login) - payerBefore, c.payerBalanceDelta);
    EXPECT_EQ(balanceOf(payee) - payeeBefore, c.fen);
    EXPECT_EQ(cardBalance() - cardBefore, c.cardDelta);
    // The payee has the income in its records.
    Request income = asUser(payee, "GetTradeRecordIn2");
    // A moment far ahead of the simulated clock, so the payment just made lies before it and comes
    // as the first row.
    income.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
    const nlohmann::json rows = nlohmann::json::parse(send(income)["data"])["resultBean"];
    ASSERT_FALSE(rows.empty());
    // The whole row is searched as text, so the check does not depend on which field holds the
    // amount.
    EXPECT_NE(rows[0].dump().find(std::to_string(c.fen)), std::string::npos) << rows[0].dump();
  }
  // A payee must be a registered user; from the balance never the payer.
  EXPECT_EQ(order("0002000002", "0000000004", 1250, "13611112222")["respCode"], "1006");
  // Text that is no number at all gets the same answer as a number nobody has registered.
  EXPECT_EQ(order("0001000004", "0000000000", 1250, "货款")["respCode"], "1006");
  EXPECT_EQ(order("0002000002", "0000000004", 1250, kDemo)["respCode"], "1005");
}

TEST_F(ServiceRulesTest, GuessesAreLockedAfterAFewWrongTries) {
  // A lucky envelope for the red-envelope password guesses.
  Reply lucky = order("0002000017", "0000000000", 1000, kDemo, "2|恭喜发财");
  // The envelope has to be paid before its passwords are asked for, and the payment must succeed
  // or there is nothing to guess.
  ASSERT_EQ(send(balancePay(lucky, paySmsCode()))["respCode"], "0000");
  Request passwords = asUser(login, "GetRedPackCheckCode");
  passwords.field("orderId", lucky["orderId"]);
  const nlohmann::json shares = nlohmann::json::parse(send(passwords)["data"]);
  std::string rightPassword;
  // The shape is checked step by step so that an unexpected reply ends at the ASSERT below, which
  // prints it, and not in an exception from the JSON library.
  if (shares.contains("resultBean") && shares["resultBean"].is_array() && !shares["resultBean"].empty() &&
      shares["resultBean"][0].is_string())
    rightPassword = shares["resultBean"][0].get<std::string>();
  ASSERT_FALSE(rightPassword.empty()) << shares.dump();
  Reply payee = send(loginRequest(kPayee, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");

  // One order serves all six tries of the first case. None of them succeeds, not even the one with
  // the right code, so it stays unpaid throughout.
  Reply payment = order("0002000001", "0000000000", 100, "服务");
  // Captured by reference and filled at the start of each case in the loop below, so the first
  // lambda sees the code that is valid when it runs.
  std::string code;
  struct Case {
    const char* what;
    std::function<Reply(bool right)> attempt;
    const char* wrongCode;   // the answer to a wrong guess
    const char* lockedCode;  // the answer from the fifth wrong guess on, also to the right one
  };
  const Case cases[] = {
      {"the payment code of a balance payment",
       [&](bool right) {
         // The wrong guess steps aside to 0001 when the real code happens to be 0000, so it can
         // never be right by chance.
         return send(balancePay(payment, right ? code : (code == "0000" ? "0001" : "0000")));
       },
       "1003", "1003"},
      {"another holder's identity digits",
       [&](bool right) {
         // The demo user is guessing at the payee's card here. The holder's own attempt comes
         // after the loop.
         Request r = asUser(login, "BindCreditCard");
         r.field("accountNo", "6217000987654321098").field("userName", "收款演示");
         r.field("customerPid", right ? "120023" : "999999").field("merchantId", "0002000030");
         r.field("productId", "0000000001").field("tradeCode", "02");
         return send(r);
       },
       "1009", "1017"},
      {"red-envelope passwords",
       [&](bool right) {
         Request r = asUser(payee, "CashRedPack");
         r.field("merchantId", "0002000018").field("productId", "0000000000");
         r.field("checkCode", right ? rightPassword : "00000000");
         return send(r);
       },
       "5111", "5116"},
  };
  // Six tries a case. For the identity digits the answers run 1009 four times, then 1017 for the
  // fifth wrong guess, then 1017 for the right digits. The payment code answers 1003 throughout,
  // so there only the last try, with the right code, proves the lock.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    code = paySmsCode();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c.attempt(false)["respCode"], c.wrongCode) << i;
    // The fifth wrong guess already gets the locked answer. The lock does not wait for a sixth
    // try.
    EXPECT_EQ(c.attempt(false)["respCode"], c.lockedCode);
    EXPECT_EQ(c.attempt(true)["respCode"], c.lockedCode) << "the right one after the lock";
  }
  // Another user's guesses never lock the card's holder out of its own card.
  Request own = asUser(payee, "BindCreditCard");
  own.field("accountNo", "6217000987654321098").field("userName", "收款演示").field("customerPid", "120023");
  own.field("merchantId", "0002000030").field("productId", "0000000001").field("tradeCode", "02");
  EXPECT_EQ(send(own)["respCode"], "0000");
}

// Two counts are kept apart: the holder's own wrong tries, and the wrong tries of all other users
// together on that card. The steps build on each other, so their order and number matter.
TEST_F(ServiceRulesTest, GuessesAtOneCardSpreadOverUsersAreBoundedButNeverLockOutItsHolder) {
  Reply payee = send(loginRequest(kPayee, "123456"));
  Reply merchant = send(loginRequest(sim::payment::kMerchantMobileNo, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");
  ASSERT_EQ(merchant["respCode"], "0000");
  // Each binds the payee's card with the payee's name and some identity digits.
  auto bind = [&](const Reply& who, const char* digits) {
    Request r = asUser(who, "BindCreditCard");
    r.field("accountNo", "6217000987654321098").field("userName", "收款演示").field("customerPid", digits);
    r.field("merchantId", "0002000030").field("productId", "0000000001").field("tradeCode", "02");
    return send(r)["respCode"];
  };
  // Holds the login by reference, so the Reply it points to has to outlive the list of steps.
  struct Step {
    const char* what;
    const Reply& who;
    const char* digits;
    const char* respCode;
  };
  // The holder's four wrong tries leave the card's count at 0, or the demo user's first guess
  // would already get 1017. The demo user brings the count to 4 and the merchant's single guess
  // makes it 5. No user makes five wrong tries alone, so the 1017 comes from the shared count. The
  // holder, with four of its own, still gets through.
  const Step steps[] = {
      {"the holder's own wrong digits count only against the holder", payee, "999999", "1009"},
      {"", payee, "999998", "1009"},
      {"", payee, "999997", "1009"},
      {"", payee, "999996", "1009"},
      {"a first user guesses", login, "000001", "1009"},
      {"", login, "000002", "1009"},
      {"", login, "000003", "1009"},
      {"", login, "000004", "1009"},
      {"a second user's guess is the card's fifth from others", merchant, "000005", "1017"},
      {"the card is closed to the others, right digits or not", merchant, "120023", "1017"},
      {"", login, "120023", "1017"},
      {"its holder still binds it", payee, "120023", "0000"},
  };
  for (const Step& step : steps) EXPECT_EQ(bind(step.who, step.digits), step.respCode) << step.what << step.digits;
  // The next day the card is open to the others again.
  advance(std::chrono::hours(24));
  // A new login goes with the jump of a day, so the result does not hang on how long a session
  // lasts.
  login = loginDemo();
  EXPECT_EQ(bind(login, "120023"), "0000");
}

// Each case sends an otherwise ordinary request with one field at or over its limit, and expects
// 1016 for the long ones.
TEST_F(ServiceRulesTest, FieldsLongerThanTheServiceKeepsAreRefused) {
  struct Case {
    const char* what;
    std::string code;
    std::string field;
    std::string value;
    const char* respCode;
  };
  // The character takes three bytes in UTF-8, so 256 of them are 768 bytes. That this length is
  // accepted and 257 is not shows that the description is measured in characters, not bytes.
  auto chinese = [](size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "字";
    return text;
  };
  // The made-up field shows that a name the service has no use for is limited as well. The remark
  // of 5 MiB must still get a proper reply and not a broken connection.
  const Case cases[] = {
      {"a description of 256 characters", "RequestOrder", "orderDesc", chinese(256), "0000"},
      {"a description of 257 characters", "RequestOrder", "orderDesc", chinese(257), "1016"},
      {"a remark of 5 MiB", "RequestOrder", "orderRemark", std::string(5 * 1024 * 1024, 'a'), "1016"},
      {"an address of 129 characters", "SaveReceivAddress", "address", chinese(129), "1016"},
      {"a made-up field of 1025 bytes", "KalvoAcctEnquiry", "note", std::string(1025, '1'), "1016"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request r = asUser(login, c.code);
    if (c.code == "RequestOrder") {
      r.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", "100");
      r.field("payTool", "01");
      // Sends the other of the two text fields empty, so the field under test appears once in the
      // request and is the only long one.
      r.field(c.field == "orderDesc" ? "orderRemark" : "orderDesc", "");
    }
    if (c.code == "KalvoAcctEnquiry") r.field("acctType", "00");
    r.field(c.field, c.value);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], c.respCode) << reply["respDesc"];
    if (std::string(c.respCode) == "0000") {
      // An accepted value must come back whole, which rules out that it was silently cut to fit.
      EXPECT_EQ(reply[c.field], c.value);
    }
  }
}

TEST_F(ServiceRulesTest, SmsCodesWithoutASessionAreLimitedPerSourceAndOverall) {
  int next = 0;
  // Builds the request from scratch, without asUser, so it belongs to no session. Each call uses a
  // new number, 13700001000 and upward, which keeps the one-minute wait per number out of play and
  // leaves only the limits per device and overall.
  auto ask = [&](const std::string& serial) {
    Request r{.code = "GetMobileMac"};
    r.mobileNo = "1370000" + std::to_string(1000 + next++);
    r.serial = serial;
    r.field("appType", "UserRegister");
    return send(r)["respCode"];
  };
  auto device = [](int n) { return std::string(32, 'B') + std::to_string(10000000 + n); };
  // Three a minute from one device.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ask(device(0)), "0000") << i;
  EXPECT_EQ(ask(device(0)), "1015");
  // Thirty a minute in all, whatever the device.
  for (int i = 3; i < 30; ++i) EXPECT_EQ(ask(device(i)), "0000") << i;
  // This device has not asked before, so only the overall limit can refuse it.
  EXPECT_EQ(ask(device(99)), "1015");
  advance(std::chrono::seconds(60));
  EXPECT_EQ(ask(device(0)), "0000");
}

// Runs the simulator on a database file in a folder of its own, so a test can stop it, start it
// again on the same file and see what was kept.
class DurableGuardsTest : public testenv::SimulatorFixture {
protected:
  // Left empty on purpose to keep the base class from starting a simulator. Each test creates the
  // folder first and then starts one on the file.
  void SetUp() override {}
  void TearDown() override {
    // The simulator goes first, so nothing has the database open when its folder is deleted.
    simulator.reset();
    std::filesystem::remove_all(folder);
  }
  void restart() {
    // Stopped before the new start, because both work on the same file.
    simulator->stop();
    ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  }
  // The process id keeps test runs going on at the same time out of each other's files.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-guards-" + std::to_string(::getpid()));
  std::filesystem::path file = folder / "paysim.sqlite";
};

TEST_F(DurableGuardsTest, LocksSmsSpacingAndSeenTraceNumbersSurviveARestart) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  // Five wrong passwords lock the login.
  for (int i = 0; i < 5; ++i) send(loginRequest(kDemo, "wrong1"));
  // A code was sent just now.
  Request code{.code = "GetMobileMac", .mobileNo = "13700137001"};
  code.field("appType", "UserRegister");
  ASSERT_EQ(send(code)["respCode"], "0000");
  // An envelope carried out once.
  Request notices{.code = "GetPublicNotice"};
  notices.field("noticeCode", "0");
  // Signed once and kept as text, so that the second posting below is the same envelope byte for
  // byte, trace number included.
  const std::string envelope = testenv::signedEnvelope(notices, testenv::kKey);
  ASSERT_EQ(client->postXml(envelope)["respCode"], "0000");

  restart();
  EXPECT_EQ(send(loginRequest(kDemo, "123456"))["respCode"], "1014");
  Request again = code;
  // With a new time this is a fresh request and no plain repeat of the first, so it has to meet
  // the wait between codes, 1015, and not the answer for a repeated envelope, 9994.
  again.transTime = testenv::chinaNow("%H%M%S");
  EXPECT_EQ(send(again)["respCode"], "1015");
  EXPECT_EQ(client->postXml(envelope)["respCode"], "9994");
}

TEST_F(DurableGuardsTest, InvestmentsAndRepaymentOrdersPaidAcrossARestartKeepTheirMoney) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  const sim::TestCard& card = sim::testCards()[0];
  // The helpers take the login as a parameter because the test logs in again after the restart.
  auto payByCard = [&](const Reply& login, const Reply& made) {
    return send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  };
  auto order = [&](const Reply& login, const char* merchantId, const char* productId, int64_t fen,
                   const std::string& desc, const std::string& remark) {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", std::to_string(fen));
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", "01");
    return send(r);
  };
  auto records = [&](const Reply& login) {
    Request r = asUser(login, "GetInvestmentRecord");
    r.field("curePage", "1").field("pageSize", "10").field("type", "0").field("productId", "");
    // With exceptions off, unreadable JSON gives a discarded value, which the contains check below
    // turns into an ordinary test failure.
    return nlohmann::json::parse(send(r)["data"], nullptr, false);
  };
  Reply login = loginDemo();
  ASSERT_EQ(send(asUser(login, "ApplyFinancing"))["respCode"], "0000");
  // The description repeats the amount of 100000 fen and the product number, separated by bars,
  // and the remark gives the product again.
  Reply invested = order(login, "9175213499", "0000000001", 100000, "100000|2026010001|", "2026010001");
  ASSERT_EQ(payByCard(login, invested)["respCode"], "0000");
  // A repayment of the demo user's credit card, ordered before the restart.
  Reply repayment = order(login, "0002000001", "0000000001", 10000, "6258091234567893", "演示用户,6258091234567893");
  ASSERT_EQ(repayment["respCode"], "0000") << repayment["respDesc"];

  restart();
  // The repayment order belongs to the earlier login, so paying it under this one shows that the
  // order itself came through the restart.
  login = loginDemo();
  const nlohmann::json mine = records(login);
  ASSERT_TRUE(mine.contains("resultBean") && mine["resultBean"].is_array());
  ASSERT_EQ(mine["resultBean"].size(), 1u) << mine.dump();
  EXPECT_EQ(mine["resultBean"][0]["fanchMoney"], "100000");
  // Paid after the restart, the repayment still reaches the card at its bank.
  const sim::TestCard& credit = sim::creditTestCard();
  auto bankBalance = [&](const sim::TestCard& which) {
    return std::stoll(send(testenv::cardBalanceRequest(asUser(login, "BankCardBalance"), which))["balance"]);
  };
  const int64_t before = bankBalance(credit);
  ASSERT_EQ(payByCard(login, repayment)["respCode"], "0000");
  // A repayment raises the credit card's balance at its bank by the full 10000 fen.
  EXPECT_EQ(bankBalance(credit) - before, 10000);
  // No card number in clear in the file.
  simulator->stop();
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator are needed. Without them C++ would read this
  // line as the declaration of a function.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* number : {"6258091234567893", "6222020200000000018"})
    EXPECT_EQ(bytes.find(number), std::string::npos) << number;
}

// An order of the collection merchant pays the user its description names by mobile
// number: "我要付款" to another user debits the payer's card once and credits the payee
// once, each with a record of its own; the own number is a collection, the collector's
// income. A number no user holds, or no number, is refused when the order is asked for.
// A restart keeps every balance and record.
TEST_F(DurableGuardsTest, ACollectionPaysTheUserItsOrderNamesOnceAcrossARestart) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  const sim::TestCard& card = sim::testCards()[0];
  Reply payer = loginDemo();
  Reply payee = send(loginRequest(kPayee, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");
  auto order = [&](const std::string& desc) {
    Request r = asUser(payer, "RequestOrder");
    r.field("merchantId", "0003000001").field("productId", "0000000002").field("orderAmt", "2000");
    r.field("orderDesc", desc).field("orderRemark", "餐饮服务-中式餐饮").field("payTool", "01");
    return send(r);
  };
  auto payByCard = [&](const Reply& made) {
    return send(testenv::cardPayRequest(asUser(payer, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  };
  auto balanceOf = [&](const Reply& who) {
    Request r = asUser(who, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  };
  auto cardBalance = [&] {
    return std::stoll(send(testenv::cardBalanceRequest(asUser(payer, "BankCardBalance"), card))["balance"]);
  };
  // Every record of the user, of each kind, as "kind name amount receiving-account note".
  auto records = [&](const Reply& who) {
    std::vector<std::string> rows;
    // The order of these codes sets the order of the rows, so the expected lists below name In2
    // before Detail2.
    for (const char* code : {"GetTradeRecordIn2", "GetTradeRecordOut2", "GetTradeRecordDetail2"}) {
      Request r = asUser(who, code);
      r.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
      const nlohmann::json page = nlohmann::json::parse(send(r)["data"]);
      for (const auto& row : page["resultBean"]) {
        auto value = [&row](const char* key) {
          const std::string text = row.value(key, std::string());
          const size_t bar = text.find('|');
          // Takes the text between the first and second bar: "a|2010|b" gives "2010". Without a
          // second bar the length runs past the end and substr stops at the end of the text, and
          // without any bar the whole text is returned.
          return bar == std::string::npos ? text : text.substr(bar + 1, text.find('|', bar + 1) - bar - 1);
        };
        // "GetTradeRecord" has 14 letters, so what is left is In2, Out2 or Detail2. The account is
        // taken whole, bars included.
        rows.push_back(std::string(code).substr(14) + " " + value("transName") + " " + value("amount") + " " +
                       row.value("account2", std::string()) + " " + value("payTag"));
      }
    }
    return rows;
  };

  // An eleven-digit number without a user gets 1006, while text that is no number, or nothing,
  // gets 1004.
  for (const auto& [desc, code] : {std::pair<std::string, std::string>{"13611112222", "1006"},
                                   {"餐饮服务", "1004"}, {"", "1004"}}) {
    SCOPED_TRACE(desc);
    Reply refused = order(desc);
    EXPECT_EQ(refused["respCode"], code);
    EXPECT_FALSE(refused["respDesc"].empty());
  }

  struct Case {
    const char* what;
    std::string desc;
    int64_t payerDelta, payeeDelta;
    std::vector<std::string> payerRecords, payeeRecords;  // newest first, each kind in turn
  };
  // The card pays 2000 + 10 = 2010 fen and the payee gets 2000. In the second case the payer is
  // also the payee, so its balance rises by 2000 while its card falls by 2010. The records add up:
  // the second case's lists still hold the rows of the first.
  const Case cases[] = {
      {"to another user", kPayee, 0, 2000, {"Detail2 商品收款 2010 收款账户|13900139000| 餐饮服务-中式餐饮"},
       {"In2 商品收款 2000 收款账户|13900139000| 餐饮服务-中式餐饮"}},
      {"to the own number, a collection", kDemo, 2000, 0,
       {"In2 商品收款 2010 收款账户|13800138000| 餐饮服务-中式餐饮",
        "Detail2 商品收款 2010 收款账户|13900139000| 餐饮服务-中式餐饮"},
       {"In2 商品收款 2000 收款账户|13900139000| 餐饮服务-中式餐饮"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply made = order(c.desc);
    ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
    EXPECT_EQ(made["realAmt"], "2010");
    const int64_t payerBefore = balanceOf(payer), payeeBefore = balanceOf(payee), cardBefore = cardBalance();
    Reply paid = payByCard(made);
    ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
    // Paid once: the same order again is refused and moves nothing.
    EXPECT_EQ(payByCard(made)["respCode"], "2002");
    // Measured after the second attempt as well, so a double charge would show here as -4020.
    EXPECT_EQ(cardBalance() - cardBefore, -2010);
    EXPECT_EQ(balanceOf(payer) - payerBefore, c.payerDelta);
    EXPECT_EQ(balanceOf(payee) - payeeBefore, c.payeeDelta);
    EXPECT_EQ(records(payer), c.payerRecords);
    EXPECT_EQ(records(payee), c.payeeRecords);
    // Gives the next payment a later time of its own, so that newest first has one clear meaning.
    advance(std::chrono::seconds(1));
  }

  const int64_t payerBalance = balanceOf(payer), payeeBalance = balanceOf(payee), cardLeft = cardBalance();
  const std::vector<std::string> payerRows = records(payer), payeeRows = records(payee);
  restart();
  // The helpers hold payer by reference, so they use the new session from here on. That is why
  // both logins come before the comparisons.
  payer = loginDemo();
  payee = send(loginRequest(kPayee, "123456"));
  EXPECT_EQ(balanceOf(payer), payerBalance);
  EXPECT_EQ(balanceOf(payee), payeeBalance);
  EXPECT_EQ(cardBalance(), cardLeft);
  EXPECT_EQ(records(payer), payerRows);
  EXPECT_EQ(records(payee), payeeRows);
}

TEST_F(DurableGuardsTest, PartnerMembersAreKeptAcrossRestartsAndNeverIssuedTwice) {
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  struct Step {
    const char* what;
    const char* mobileNo;
    bool restartFirst;
    const char* code;          // "AuthorizeOpenAccount" or "WhetherCertification"
    const char* memberId;      // the member the reply names; "" for none
  };
  // Each step works on what the earlier ones left. The numbers run 1001, 1002 and, after a
  // restart, 1003: a count begun afresh would hand the merchant a number already taken.
  const Step steps[] = {
      {"the demo user is the first member", kDemo, false, "WhetherCertification", "1001"},
      {"the payee has not opened the service", kPayee, false, "WhetherCertification", ""},
      {"the payee opens it as the next member", kPayee, false, "AuthorizeOpenAccount", "1002"},
      {"after a restart the payee is still that member", kPayee, true, "WhetherCertification", "1002"},
      {"the merchant opening after the restart gets a new number", sim::payment::kMerchantMobileNo, false,
       "AuthorizeOpenAccount", "1003"},
      {"opening again keeps the payee's number", kPayee, true, "AuthorizeOpenAccount", "1002"},
      {"and the demo user's", kDemo, false, "AuthorizeOpenAccount", "1001"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Comes before the login, so the session used in the step belongs to the restarted simulator.
    if (step.restartFirst) restart();
    Reply login = send(loginRequest(step.mobileNo, "123456"));
    ASSERT_EQ(login["respCode"], "0000") << login["respDesc"];
    Reply reply = send(asUser(login, step.code));
    ASSERT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    std::string member = reply["memberId"];
    if (std::string(step.code) == "WhetherCertification") {
      const nlohmann::json data = nlohmann::json::parse(reply["data"], nullptr, false);
      // The enquiry carries the member inside its data, not as a field of the reply. A missing one
      // becomes "?", which no step expects, and so is kept apart from the empty member of a user
      // who has not opened the service.
      member = data.is_object() ? data["resultBean"].value("memberId", "?") : "?";
    }
    EXPECT_EQ(member, step.memberId);
  }
}

}  // namespace
