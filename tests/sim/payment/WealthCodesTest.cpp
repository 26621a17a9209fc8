// The payment simulator's wealth products: applying and the login mark, the real-name
// answer, the product pages, the checks of an investment order, its card payment with
// records, totals and repayment at the end date, and the wealth red envelope.
#include "sim/TestCards.h"
#include "sim/payment/WealthStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <vector>

namespace {

using testenv::Reply;
using testenv::Request;

// Follows an investment through its whole life: the product list, the order, the card payment, the
// records, the repayment and the envelope that comes with it. Setup logs the demo user in and
// applies for the wealth service, and the helpers then send as whichever login the user field
// holds. An order and its payment are separate steps, so tests can put another payment or a
// refused attempt between them. Time moves only when a test advances the clock, and after a jump
// of 90 days the tests log in again before asking anything more. Amounts are in fen throughout.
constexpr const char* kWctFirst = "2026010001";  // 稳盈3个月, with an envelope

class WealthCodesTest : public testenv::SimulatorFixture {
protected:
  // The application has to follow the login and come before any list request, since a user who has
  // not applied is answered 4001. A fatal failure here makes gtest skip the test body.
  void SetUp() override {
    SimulatorFixture::SetUp();
    user = loginDemo();
    ASSERT_EQ(send(asUser(user, "ApplyFinancing"))["respCode"], "0000");
  }

  // Strict on purpose: at() throws when the reply has no data field and parse() throws on
  // malformed text, so a refused request fails the test here instead of giving empty rows.
  nlohmann::json data(const Reply& reply) { return nlohmann::json::parse(reply.at("data")); }

  // The page is text, not a number, so that tests can send pages such as x or an empty one.
  Reply list(const std::string& page, const std::string& size = "10") {
    Request r = asUser(user, "GetFinancingList");
    r.field("curePage", page).field("pageSize", size);
    return send(r);
  }

  // An empty desc stands for the matching description, so 100000 fen of the first product sends
  // 100000|2026010001| with the closing bar. Pass a desc to send one that disagrees with the
  // order; an empty description itself cannot be sent this way.
  Reply invest(const std::string& productId, int64_t fen, std::string desc = "") {
    Request r = asUser(user, "RequestOrder");
    if (desc.empty()) desc = std::to_string(fen) + "|" + productId + "|";
    r.field("merchantId", "9175213499").field("productId", "0000000001").field("orderAmt", std::to_string(fen));
    r.field("orderDesc", desc).field("orderRemark", productId).field("payTool", "01");
    return send(r);
  }

  Reply payByCard(const Reply& made) {
    return send(testenv::cardPayRequest(asUser(user, "KalvoCardPay"), made,
                                        testenv::readCard(sim::magneticTestCard(), "123456", false)));
  }

  // Without a productId the answer holds the user's own investments; with one it holds that
  // product's buyers, other users included.
  Reply records(const std::string& type, const std::string& productId = "", const std::string& page = "1") {
    Request r = asUser(user, "GetInvestmentRecord");
    r.field("curePage", page).field("pageSize", "10").field("type", type).field("productId", productId);
    return send(r);
  }

  // The flag changes what the other two fields mean. With 1 they are a product and the amount
  // invested in it, and the answer is the offer. With 2 productId carries the id of the envelope
  // order and amount its value, and the answer is the keys.
  Reply redPacket(const std::string& flag, const std::string& productId, const std::string& amount) {
    Request r = asUser(user, "GetRedPacket");
    r.field("productId", productId).field("payAmount", amount).field("flag", flag);
    return send(r);
  }

  // The remark begins with 5, the same count that the offer gives. The order is accepted only
  // after an offer, and only for the offered amount.
  Reply envelopeOrder(const std::string& fen) {
    Request r = asUser(user, "RequestOrder");
    r.field("merchantId", "3835896754").field("productId", "0000000000").field("orderAmt", fen);
    r.field("orderDesc", testenv::kDemo).field("orderRemark", "5|恭喜发财").field("payTool", "01");
    return send(r);
  }

  // The order's own fields are copied from its reply, and at() throws if one is absent, so pass
  // the reply of an accepted order. The same code goes into both password and mobileMac.
  Reply envelopePay(const Reply& made, const std::string& code) {
    Request r = asUser(user, "KalvoAcctPay");
    r.field("acctType", "00").field("password", code).field("mobileMac", code);
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("provname", "").field("cityname", "");
    return send(r);
  }

  // In fen, so results can be compared directly with invested amounts and incomes.
  int64_t balance() {
    Request r = asUser(user, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  }

  // The login that the helpers send with. Tests replace it after a long clock jump, and the
  // helpers pick up the new one by themselves.
  Reply user;
};

// The expected figures fit fen × rate / 10000 × (days − 1) / 365, cut down to whole fen. For
// 1000000 at 850 over 90 days that is 85000 × 89 / 365 = 20726.03, so 20726. One day therefore
// earns nothing, and zero days, which the formula would make negative, must also give 0.
TEST(WealthIncome, FollowsTheDayCountAndNeverGoesBelowZero) {
  struct Case {
    int64_t fen, rate, days, income;
  } cases[] = {
      {1000000, 850, 90, 20726}, {1000000, 850, 91, 20958}, {1000000, 850, 30, 6753}, {100000, 850, 90, 2072},
      {1000000, 850, 1, 0},      {1000000, 850, 0, 0},      {1000000, 0, 90, 0},      {0, 850, 90, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sim::payment::wealthIncomeFen(c.fen, c.rate, c.days), c.income) << c.fen << " " << c.days;
  // The first date crosses a 28-day February: 16 days left in January, 28, 31, then 15 in April.
  // The second crosses the end of the year.
  EXPECT_EQ(sim::payment::wealthAddDays("20260115", 90), "20260415");
  EXPECT_EQ(sim::payment::wealthAddDays("20261215", 30), "20270114");
}

TEST_F(WealthCodesTest, TheInvestmentNoticeAndItsAgreementsAreHelpPages) {
  // Built without a login, unlike the other requests here, so the notes must be readable before
  // signing in.
  Request note{.code = "GetUserNote"};
  note.field("instrVersion", "0.0.0");
  std::set<std::string> ids;
  // Kept in a named copy because the loop needs it alive. Looping directly over an element of the
  // temporary that data() returns would leave a dangling reference.
  const nlohmann::json pages = data(send(note))["resultBean"];
  for (const auto& page : pages) ids.insert(page["paramId"].get<std::string>());
  // Looks for these ids among whatever comes back, so further help pages do not break the test.
  for (const char* id : {"confirmationInvestment.info", "confirmation.info", "buyback.info", "advisoryServices.info",
                         "customerPrompt.info", "loanContract.info", "guaranteeContract.info"})
    EXPECT_TRUE(ids.count(id)) << id;
}

TEST_F(WealthCodesTest, ApplyingMarksLaterLoginsAndApprovedUsersNeedNoCertification) {
  // This login is not stored. The requests below go on with the one from setup, which must stay
  // usable after a second login.
  EXPECT_EQ(loginDemo()["authKey"], "Y");
  Reply payee = send(loginRequest("13900139000", "123456"));
  // For a user who never applied the mark is absent altogether, not sent with another value.
  EXPECT_EQ(payee.count("authKey"), 0u);
  Request cert = asUser(user, "GetCertification");
  cert.field("merchantId", "9175213499").field("productId", "0000000001");
  EXPECT_EQ(send(cert)["dtOrct"], "C");
  Request bad = asUser(user, "GetCertification");
  // Differs from the accepted request in its product id alone, so the refusal can have no other
  // cause.
  bad.field("merchantId", "9175213499").field("productId", "0000000002");
  EXPECT_EQ(send(bad)["respCode"], "1005");
  // The list is for users that applied.
  Request notApplied = asUser(payee, "GetFinancingList");
  notApplied.field("curePage", "1").field("pageSize", "10");
  EXPECT_EQ(send(notApplied)["respCode"], "4001");
}

// The application applies again when an application's answer was lost: the service
// holds one application per user and answers each later one as the first, and the list
// stays given.
TEST_F(WealthCodesTest, ASecondApplicationIsAnsweredAsTheFirst) {
  // Setup has applied once already, so both passes are repeats. The second one shows that
  // answering a repeat does not itself change the next answer.
  for (int i = 0; i < 2; ++i) {
    Reply again = send(asUser(user, "ApplyFinancing"));
    EXPECT_EQ(again["respCode"], "0000");
    EXPECT_EQ(again["respDesc"], "开通成功");
    EXPECT_EQ(list("1")["respCode"], "0000");
  }
  EXPECT_EQ(loginDemo()["authKey"], "Y");
}

TEST_F(WealthCodesTest, ListsTwelveProductsInPagesOfTen) {
  nlohmann::json first = data(list("1"));
  ASSERT_EQ(first["resultBean"].size(), 10u);
  EXPECT_EQ(first["summary"]["isLast"], "0");
  // Refers into first, which must therefore outlive it and not be reassigned before the last check
  // on p.
  const auto& p = first["resultBean"][0];
  EXPECT_EQ(p["productName"], "稳盈3个月");
  // In hundredths of a percent, so 850 is 8.5% a year, the same scale as the rate of
  // wealthIncomeFen.
  EXPECT_EQ(p["annualizedReturn"], "850");
  EXPECT_EQ(p["termType"], "M");
  EXPECT_EQ(p["startPrice"], "100000");
  EXPECT_EQ(p["productPrice"], "10000000");
  EXPECT_EQ(p["surplus"], "2500000");
  EXPECT_EQ(p["saleRatio"], "70");
  EXPECT_EQ(p["redPacketsFlag"], "1");
  // 10:00 in China: twelve hours to the end of the day's sale.
  EXPECT_EQ(p["countDown"], "43200");
  int soldOut = 0;
  // Adds each comparison as 0 or 1. Just the first page is counted, so a finished product on the
  // second page would not show here.
  for (const auto& row : first["resultBean"]) soldOut += row["countDown"] == "0";
  EXPECT_EQ(soldOut, 2);
  nlohmann::json second = data(list("2"));
  EXPECT_EQ(second["resultBean"].size(), 2u);
  EXPECT_EQ(second["summary"]["isLast"], "1");
  // A page past the end is a valid request with no rows, while page zero, a letter or nothing at
  // all is refused.
  EXPECT_EQ(data(list("3"))["resultBean"].size(), 0u);
  for (const auto& bad : {"0", "x", ""}) EXPECT_EQ(list(bad)["respCode"], "1005") << bad;
}

// The limits are tested from both sides. The first product starts at 100000 and has 2500000 open,
// so 99999 and 2500001 are refused with different codes and both limits themselves are accepted.
// The last two rows also show that an unpaid order reserves nothing: 2500000 still passes right
// after the order for 100000.
TEST_F(WealthCodesTest, AnInvestmentOrderIsCheckedStrictly) {
  struct Case {
    std::string productId;
    int64_t fen;
    std::string desc;
    std::string code;
  } cases[] = {
      {kWctFirst, 99999, "", "4004"},     {kWctFirst, 2500001, "", "4005"},
      {"2026010006", 100000, "", "4003"}, {"2026010004", 100000, "", "4003"},  // sold out; a range of terms
      {"nothing", 100000, "", "4003"},    {kWctFirst, 100000, "100000|x|", "1005"},
      {kWctFirst, 100000, "", "0000"},    {kWctFirst, 2500000, "", "0000"},
  };
  for (const Case& c : cases) {
    Reply made = invest(c.productId, c.fen, c.desc);
    EXPECT_EQ(made["respCode"], c.code) << c.productId << " " << c.fen;
    if (c.code == "0000") {
      // An investment carries no fee, so the charge equals the amount ordered.
      EXPECT_EQ(made["realAmt"], std::to_string(c.fen));
    }
  }
}

TEST_F(WealthCodesTest, CardPaymentRecordsTheInvestmentAndRepaysAtTheEndDate) {
  Reply made = invest(kWctFirst, 100000);
  ASSERT_EQ(made["respCode"], "0000");
  // Accepted as an order because nothing has been paid yet. The open amount is checked again at
  // payment, which is where this one must fail.
  Reply other = invest(kWctFirst, 2500000);  // the whole open amount, paid second
  ASSERT_EQ(payByCard(made)["respCode"], "0000");
  // The open amount went down meanwhile: refused and nothing charged.
  Reply shortPay = payByCard(other);
  EXPECT_EQ(shortPay["respCode"], "4005");
  nlohmann::json first = data(list("1"))["resultBean"][0];
  // The 2500000 open at the start less the 100000 paid; the refused payment must leave no trace
  // here.
  EXPECT_EQ(first["surplus"], "2400000");
  Request whether = asUser(user, "QueryWhetherBuy");
  whether.field("productId", kWctFirst);
  EXPECT_EQ(data(send(whether))["allcount"], "1");
  nlohmann::json mine = data(records("0"));
  ASSERT_EQ(mine["resultBean"].size(), 1u);
  EXPECT_EQ(mine["resultBean"][0]["fanchMoney"], "100000");
  // By the day count: 100000 × 8.5% × 89 / 365 = 2072.6, cut to 2072.
  EXPECT_EQ(mine["resultBean"][0]["expectProfit"], "2072");
  EXPECT_EQ(mine["resultBean"][0]["status"], "投资中");
  EXPECT_EQ(mine["resultBean"][0]["endDate"], "20260415");
  EXPECT_EQ(data(records("3"))["allcount"], "0");
  nlohmann::json buyers = data(records("0", kWctFirst));
  // The demo user's single purchase and twelve other buyers that the simulator already lists. The
  // new purchase must come first.
  EXPECT_EQ(buyers["allcount"], "13");
  EXPECT_EQ(buyers["resultBean"][0]["userName"], testenv::kDemo);
  nlohmann::json totals = data(send(asUser(user, "GetPersonalMoney")))["resultFinancingInfo"];
  EXPECT_EQ(totals["totalInvestment"], "100000");
  EXPECT_EQ(totals["dueInProfit"], "2072");
  EXPECT_EQ(totals["productNum"], "1");

  // Read after the card payment, so the difference below is the repayment and nothing else.
  const int64_t before = balance();
  // Ninety days lead from 15 January to 15 April 2026, exactly the end date in the record.
  advance(std::chrono::hours(24 * 90));
  user = loginDemo();
  // Principal and income come back together: 100000 + 2072.
  EXPECT_EQ(balance(), before + 102072);
  nlohmann::json settled = data(records("3"));
  ASSERT_EQ(settled["resultBean"].size(), 1u);
  EXPECT_EQ(settled["resultBean"][0]["hasProfit"], "2072");
  EXPECT_EQ(data(send(asUser(user, "GetPersonalMoney")))["resultFinancingInfo"]["totalProfit"], "2072");
  // Repaid once only.
  user = loginDemo();
  EXPECT_EQ(balance(), before + 102072);
}

TEST_F(WealthCodesTest, TheEnvelopeIsOfferedOncePaidFromPromotionFundsAndOpenedByFiveKeys) {
  Reply made = invest(kWctFirst, 100000);
  ASSERT_EQ(payByCard(made)["respCode"], "0000");
  // Nothing for another amount or a product without an envelope.
  EXPECT_EQ(redPacket("1", kWctFirst, "100001")["respCode"], "4006");
  EXPECT_EQ(redPacket("1", "2026010002", "100000")["respCode"], "4006");
  EXPECT_EQ(envelopeOrder("1000")["respCode"], "4007");  // before the offer
  Reply offer = redPacket("1", kWctFirst, "100000");
  ASSERT_EQ(offer["respCode"], "0000");
  // One percent of the 100000 invested.
  EXPECT_EQ(data(offer)["resultBean"]["redMoney"], "1000");
  EXPECT_EQ(data(offer)["resultBean"]["count"], "5");
  EXPECT_EQ(redPacket("1", kWctFirst, "100000")["respCode"], "4006");  // once
  EXPECT_EQ(envelopeOrder("999")["respCode"], "4007");
  Reply order = envelopeOrder("1000");
  ASSERT_EQ(order["respCode"], "0000");
  EXPECT_EQ(redPacket("2", order["orderId"], "1000")["respCode"], "4006");  // not paid yet
  // The balance is taken before both attempts and compared after them, so neither the refused code
  // nor the accepted payment may touch the user's own money.
  const int64_t before = balance();
  // A wrong code must not use up the order, since the next line pays the same one.
  EXPECT_EQ(envelopePay(order, "0000")["respCode"], "2009");
  ASSERT_EQ(envelopePay(order, "5820")["respCode"], "0000");
  EXPECT_EQ(balance(), before);
  // A paid order cannot be paid again, even with the right code.
  EXPECT_EQ(envelopePay(order, "5820")["respCode"], "2002");
  nlohmann::json keys = data(redPacket("2", order["orderId"], "1000"))["resultBeans"];
  ASSERT_EQ(keys.size(), 5u);
  // Asking again must give the same five keys, so a client that lost the answer can repeat the
  // request without new keys being made.
  EXPECT_EQ(keys, data(redPacket("2", order["orderId"], "1000"))["resultBeans"]);
  EXPECT_EQ(redPacket("2", order["orderId"], "999")["respCode"], "4006");
  // The envelope code pays nothing but these orders.
  Reply topUp = send([&] {
    Request r = asUser(user, "RequestOrder");
    r.field("merchantId", "0001000003").field("productId", "0000000000").field("orderAmt", "1000");
    r.field("orderDesc", testenv::kDemo).field("orderRemark", "").field("payTool", "02");
    return r;
  }());
  ASSERT_EQ(topUp["respCode"], "0000");
  // Fixes just that the payment is refused, leaving the simulator free to choose the code.
  EXPECT_NE(envelopePay(topUp, "5820")["respCode"], "0000");
}

// The application asks for the offer with the investment's whole yuan, in fen; an ask
// with the fen of the fraction, or with another yuan, finds no investment.
TEST_F(WealthCodesTest, TheOfferIsAskedWithTheWholeYuanOfTheInvestment) {
  // The three investments stay in place together, so their whole yuan must differ (1000, 1500 and
  // 2000) and no refused ask may equal another row's. Together they take 450155 of the 2500000
  // open, so each order still fits.
  struct Case {
    int64_t investedFen;
    std::vector<const char*> refused;  // asks answered 4006
    const char* asked;                 // the ask that has the offer
    const char* redMoney;
  } cases[] = {
      {100056, {"100056", "100100", "99900"}, "100000", "1000"},
      {150000, {"150001", "149999"}, "150000", "1500"},
      {200099, {"200099", "201000"}, "200000", "2000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.investedFen);
    Reply made = invest(kWctFirst, c.investedFen);
    ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
    ASSERT_EQ(payByCard(made)["respCode"], "0000");
    // The refused asks come first to show that a miss does not spend the offer, which is given
    // once only.
    for (const char* amount : c.refused) EXPECT_EQ(redPacket("1", kWctFirst, amount)["respCode"], "4006") << amount;
    Reply offer = redPacket("1", kWctFirst, c.asked);
    ASSERT_EQ(offer["respCode"], "0000") << offer["respDesc"];
    // The envelope is 1% of the whole yuan: 200099 is asked as 200000 and gives 2000.
    EXPECT_EQ(data(offer)["resultBean"]["redMoney"], c.redMoney);
  }
}

TEST_F(WealthCodesTest, PlanAndFundRecordsFollowThePaymentAndTheRepayment) {
  Reply made = invest(kWctFirst, 100000);
  ASSERT_EQ(payByCard(made)["respCode"], "0000");
  // Status 1 asks for repayments still due and 2 for those made. Any other value a caller passes
  // goes out unchanged, which the check on 3 uses.
  auto plan = [&](const std::string& status) {
    Request r = asUser(user, "GetPaymentRecord");
    r.field("curePage", "1").field("pageSize", "10").field("status", status);
    return send(r);
  };
  auto money = [&] {
    Request r = asUser(user, "GetMoneyRecord");
    r.field("curePage", "1").field("pageSize", "10").field("type", "0");
    return data(send(r));
  };
  nlohmann::json open = data(plan("1"));
  ASSERT_EQ(open["resultBean"].size(), 1u);
  // The two similar names hold different sums: txnamount is the principal and txnamt the income.
  EXPECT_EQ(open["resultBean"][0]["txnamount"], "100000");
  EXPECT_EQ(open["resultBean"][0]["txnamt"], "2072");
  EXPECT_EQ(open["resultBean"][0]["staName"], "未还");
  EXPECT_EQ(open["resultBean"][0]["txndate"], "20260415");
  EXPECT_EQ(plan("3")["respCode"], "1005");
  nlohmann::json moves = money();
  ASSERT_EQ(moves["resultBean"].size(), 1u);
  EXPECT_EQ(moves["resultBean"][0]["txAmount"], "100000");
  advance(std::chrono::hours(24 * 90));
  user = loginDemo();
  EXPECT_EQ(data(plan("2"))["resultBean"][0]["staName"], "已还");
  // The entry has to move from one status to the other, not appear under both.
  EXPECT_EQ(data(plan("1"))["allcount"], "0");
  moves = money();
  ASSERT_EQ(moves["resultBean"].size(), 2u);
  // The newest movement comes first, so the repayment of 100000 + 2072 stands ahead of the
  // original payment.
  EXPECT_EQ(moves["resultBean"][0]["accttype"], "D3");
  EXPECT_EQ(moves["resultBean"][0]["sumAmount"], "102072");
}

TEST_F(WealthCodesTest, TheWealthCardIsChangedAfterReviewAndBoundOncePerUser) {
  auto cards = [&](const Reply& who) {
    Request r = asUser(who, "GetFinancingCardList");
    r.field("tradeCode", "400001").field("status", "1,2").field("bindType", "L");
    return data(send(r))["resultBean"];
  };
  nlohmann::json mine = cards(user);
  ASSERT_TRUE(mine.is_array());
  // The card lies three levels down in the answer. In nlohmann back() takes the last child of an
  // array or an object alike, so the path needs no keys, but it must not be called on an empty
  // container.
  EXPECT_EQ(mine.back().back().back()["cardNo"], "6222020200000000018");
  EXPECT_EQ(mine.back().back().back()["status"], "1");
  EXPECT_EQ(mine.back().back().back()["cardLastNumber"], "0018");
  const std::string png = "89504E470D0A1A0A0000000D49484452";
  // The parameters are the fields that the cases vary. The card being replaced is fixed to the one
  // the demo user starts with, so this helper fits only until the change has gone through.
  auto change = [&](const std::string& branch, const std::string& bank, const std::string& city,
                    const std::string& accountNo, const std::string& picture) {
    Request r = asUser(user, "UplodFinancingPic");
    r.field("tradeCode", "200001").field("userName", "演示用户").field("bankId", branch).field("cardIdx", bank);
    r.field("bindType", "L").field("cardNo", "6222020200000000018").field("accountNo", accountNo);
    r.field("pidImg", png).field("pidAntiImg", png).field("pic", picture).field("cityid", city);
    r.field("certPid", "110101199003070011");
    return send(r)["respCode"];
  };
  // The order of the rows matters. The refused ones must leave the card open to change, or the
  // fifth would not be accepted, and the last repeats the fifth to meet the review it started.
  struct Case {
    std::string branch, bank, city, accountNo, picture, code;
  } cases[] = {
      {"105110100001", "102", "110100", "6217000987654321098", png, "4011"},      // branch of another bank
      {"105110100001", "105", "310100", "6217000987654321098", png, "4011"},      // another city
      {"105110100001", "105", "110100", "62170009876543", png, "4010"},           // 14 digits
      {"105110100001", "105", "110100", "6217000987654321098", "FFD8FF", "4012"}, // no PNG
      {"105110100001", "105", "110100", "6217000987654321098", png, "0000"},
      {"105110100001", "105", "110100", "6217000987654321098", png, "4013"},      // under review already
  };
  for (const Case& c : cases) EXPECT_EQ(change(c.branch, c.bank, c.city, c.accountNo, c.picture), c.code) << c.code;
  EXPECT_EQ(cards(user).back().back().back()["status"], "2");
  EXPECT_EQ(cards(user).back().back().back()["statusDesc"], "换卡申请审核中");
  // The change takes effect through time alone: after ten seconds the list shows the new card and
  // its bank with no further request.
  advance(std::chrono::seconds(10));
  EXPECT_EQ(cards(user).back().back().back()["cardNo"], "6217000987654321098");
  EXPECT_EQ(cards(user).back().back().back()["bankId"], "105");

  // Binding: one card per user, a new card by its branch and bank.
  Reply payee = send(loginRequest("13900139000", "123456"));
  // A user without a card gets an empty string in place of the array, so clients have to check the
  // type before walking into it.
  EXPECT_EQ(cards(payee), "");
  auto bind = [&](const Reply& who, const std::string& branch, const std::string& idx, const std::string& accountNo) {
    Request r = asUser(who, "BindFinancingCard");
    r.field("tradeCode", "100001").field("userName", "收款演示").field("bankId", branch).field("bindType", "L");
    r.field("accountNo", accountNo).field("cardIdx", idx);
    return send(r)["respCode"];
  };
  EXPECT_EQ(bind(payee, "105110100001", "102", "6217000987654321098"), "4011");
  EXPECT_EQ(bind(payee, "105110100001", "105", "62170009876543"), "4010");
  // This is the number the demo user has just changed to. The limit is one card for each user, not
  // one user for each card.
  EXPECT_EQ(bind(payee, "105110100001", "105", "6217000987654321098"), "0000");
  EXPECT_EQ(cards(payee).back().back().back()["cardLastNumber"], "1098");
  EXPECT_EQ(bind(payee, "105110100001", "105", "6217000987654321098"), "4009");
}

}  // namespace
