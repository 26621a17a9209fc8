// Every payment passes one gate: while an earlier payment of the user is not known, no
// new one goes until the earlier one has been looked up and the person told; what is
// kept outlives the run and is looked up at the next sign-in; "not found" proves
// nothing while the payment may still arrive.
#include "PaymentTestSupport.h"

#include "../../kit/core/TempFolder.h"

#include "kit/ui/Alert.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"
#include "tarnwel/tools/ToolContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tarnwel::paymenttest {
namespace {

constexpr const char* kUser = "13800138000";

// A screen's request front: what came back, and what was said not sent.
class Sender final : public TWLInterfaceDelegate {
public:
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override {
    replies.push_back(purpose + " " + (reply.status ? reply.value("respCode") : std::string("lost")));
  }
  bool twlRequestNotSent(const std::string& /*purpose*/, const std::string& why) override {
    notSent.push_back(why);
    return true;
  }
  std::vector<std::string> replies, notSent;
};

Fields balancePayment(const std::string& orderId, int64_t fen) {
  return {{"application", "KalvoAcctPay"}, {"acctType", "00"},  {"password", "2468"},
          {"mobileMac", "246810"},         {"merchantId", "M"}, {"productId", "P"},
          {"orderAmt", std::to_string(fen)}, {"orderId", orderId}};
}

Fields withdrawal(int64_t fen) {
  return {{"application", "KalvoCash"}, {"mobileNo", kUser},     {"password", "2468"}, {"cashAmt", std::to_string(fen)},
          {"cashType", "0"},            {"cardIdx", "1"},        {"cardTag", "T"},     {"mobileMac", "0000"}};
}

double windowSeconds() { return std::chrono::duration<double>(TWLPaymentGate::kMayStillArrive).count(); }

class PaymentGateTest : public ::testing::Test {
protected:
  PaymentGateTest() {
    a.signIn(kUser);
    gate = dynamic_cast<TWLPaymentGate*>(ServiceContext::current().moneyGate());
    gate->onFoundPaid = [this](const std::string& orderId) { foundPaid.push_back(orderId); };
  }

  // Pays an order and lets the reply arrive.
  void pay(const std::string& orderId, int64_t fen) {
    ASSERT_TRUE(front.accountPay(balancePayment(orderId, fen)));
    a.flush();
  }
  std::string alertText() {
    auto alert = a.driver().alert();
    return alert ? alert->title() + "|" + alert->message() : std::string();
  }
  size_t sent(const char* code) { return a.service().requestsFor(code).size(); }

  PaymentApp a;
  Sender sender;
  TWLInterface front{&sender};
  TWLPaymentGate* gate = nullptr;
  std::vector<std::string> foundPaid;  // what the gate handed on as found made
};

// Q-coins paid from the balance, the answer lost, then another order paid: the earlier
// one is looked up by its order first, whatever the new one is for. One found made is
// handed on (to what follows its payment) once the person has closed the alert.
TEST_F(PaymentGateTest, ANewPaymentWaitsForTheEarlierOneNotKnown) {
  enum class Then { Held, Sent };
  struct Case {
    const char* name;
    Answer lookUp;
    double minutesLater;
    Then then;
    const char* told;
  };
  const Case cases[] = {
      {"found paid: nothing new in that tap", Answer::ok(), 0, Then::Held, "上一笔支付已成功，金额50.00元。"},
      {"not found while it may still arrive", Answer::code("2011", "订单未支付"), 1, Then::Held,
       "后仍未查到可再次支付"},
      {"no answer to the look-up either", Answer::failure(), 0, Then::Held, "的结果仍未确认"},
      {"not found once it can no longer arrive: the new one goes", Answer::code("2011", "订单未支付"),
       windowSeconds() / 60 + 1, Then::Sent, "上一笔支付未成功，金额50.00元未扣款。"},
  };
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string first = "Q" + std::to_string(++order), second = "Q" + std::to_string(++order);
    a.service().answer("KalvoAcctPay", Answer::failure());
    pay(first, 5000);
    ASSERT_EQ(gate->kept().size(), 1u);
    EXPECT_EQ(gate->kept().front().orderId, first);
    a.advance(c.minutesLater * 60);

    const size_t paysBefore = sent("KalvoAcctPay"), lookUpsBefore = sent("GetSignSalesSlipInfo");
    a.service().answer("GetSignSalesSlipInfo", c.lookUp);
    if (c.then == Then::Sent) a.service().answer("KalvoAcctPay", Answer::ok());
    pay(second, 3000);
    EXPECT_EQ(sent("GetSignSalesSlipInfo"), lookUpsBefore + 1);
    EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").back().field("orderId"), first);
    EXPECT_NE(alertText().find(c.told), std::string::npos) << alertText();
    const size_t toldBefore = sender.notSent.size();
    if (c.then == Then::Held) {
      EXPECT_EQ(sent("KalvoAcctPay"), paysBefore) << "nothing new while the earlier one is open";
      // The screen hears it was not sent once the person has closed the alert.
      EXPECT_EQ(sender.notSent.size(), toldBefore);
      a.driver().pressAlertButton(a.driver().alert()->buttonCount() - 1);
      a.flush();
      ASSERT_EQ(sender.notSent.size(), toldBefore + 1);
      EXPECT_EQ(sender.notSent.back(), kTWLGateNotSentText);
      const auto code = c.lookUp.reply.find("respCode");
      const bool paid = code != c.lookUp.reply.end() && code->second == "0000";
      EXPECT_EQ(foundPaid, paid ? std::vector<std::string>{first} : std::vector<std::string>{});
      foundPaid.clear();
    } else {
      EXPECT_EQ(sent("KalvoAcctPay"), paysBefore + 1);
      EXPECT_EQ(a.service().requestsFor("KalvoAcctPay").back().field("orderId"), second);
      EXPECT_EQ(sender.replies.back(), "KalvoAcctPay 0000");
      a.driver().pressAlertButton(a.driver().alert()->buttonCount() - 1);
      a.flush();
      EXPECT_EQ(sender.notSent.size(), toldBefore);
    }
    // Each case starts with nothing kept.
    for (const TWLPaymentGate::Kept& kept : gate->kept())
      ServiceContext::current().outcomeStore().erase(kUser, TWLPaymentGate::kKeptKind, kept.key);
  }
}

// What a reply says settles the payment; only a lost one leaves it kept, and the same
// order paid again needs no look-up (the service takes one payment of an order).
TEST_F(PaymentGateTest, OnlyALostReplyLeavesAPaymentKept) {
  struct Case {
    const char* name;
    Answer reply;
    size_t kept;
  };
  const Case cases[] = {
      {"paid", Answer::ok(), 0},
      {"refused in words", Answer::code("1001", "余额不足"), 0},
      {"never left the phone", Answer::neverSent(), 0},
      {"the connection broke", Answer::failure(), 1},
      {"a repeat the service saw before", Answer::code("9994", "重复的交易请求"), 1},
  };
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.service().answer("KalvoAcctPay", c.reply);
    pay("O" + std::to_string(++order), 1000);
    EXPECT_EQ(gate->kept().size(), c.kept);
    if (c.kept) {
      // Paid again, the same order goes at once and its answer settles it.
      const size_t lookUps = sent("GetSignSalesSlipInfo");
      a.service().answer("KalvoAcctPay", Answer::code("2002", "订单已支付"));
      pay("O" + std::to_string(order), 1000);
      EXPECT_EQ(sent("GetSignSalesSlipInfo"), lookUps);
      EXPECT_TRUE(gate->kept().empty());
    }
  }
}

// The person leaves the screen while its payment is on its way: what the reply says is
// told under the gate's heading, since no screen is there to read it. A lost reply
// stays kept for the next sign-in or payment, and says nothing now.
TEST_F(PaymentGateTest, AReplyWhoseScreenHasGoneIsToldByTheGate) {
  struct Case {
    const char* name;
    Answer reply;
    std::string told;  // "" for nothing
  };
  const Case cases[] = {
      {"paid", Answer::ok(), "上一笔支付|上一笔支付已成功，金额20.00元。"},
      {"refused in words", Answer::code("1001", "余额不足"), "上一笔支付|上一笔支付未成功，金额20.00元未扣款。"},
      {"lost", Answer::failure(), ""},
  };
  int order = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    a.service().answer("KalvoAcctPay", c.reply);
    auto gone = std::make_unique<Sender>();
    TWLInterface leftFront{gone.get()};
    ASSERT_TRUE(leftFront.accountPay(balancePayment("L" + std::to_string(++order), 2000)));
    gone.reset();
    a.flush();
    EXPECT_EQ(alertText(), c.told);
    if (a.driver().alert()) a.driver().pressAlertButton(a.driver().alert()->buttonCount() - 1);
    a.flush();
    EXPECT_EQ(gate->kept().size(), c.told.empty() ? 1u : 0u);
    for (const TWLPaymentGate::Kept& kept : gate->kept())
      ServiceContext::current().outcomeStore().erase(kUser, TWLPaymentGate::kKeptKind, kept.key);
  }
}

// A payment kept when the application was closed is looked up when its user signs in
// again: the person is told, and a final one is dropped.
TEST_F(PaymentGateTest, WhatIsKeptIsLookedUpAtTheNextSignIn) {
  a.service().answer("KalvoCash", Answer::failure());
  ASSERT_TRUE(front.withDrawal(withdrawal(10000)));
  a.flush();
  ASSERT_EQ(gate->kept().size(), 1u);
  const std::string trace = gate->kept().front().traceNo;
  EXPECT_FALSE(trace.empty()) << "a withdrawal is kept by its trace number";
  EXPECT_EQ(a.service().requestsFor("KalvoCash").back().field("transLogNo"), trace);

  // Another user signs in: nothing of the first user's is looked up or told.
  a.signIn("13900139000");
  gate->signedIn();
  a.flush();
  EXPECT_FALSE(a.driver().alert());
  EXPECT_TRUE(a.service().requestsFor("GetTradeRecordDeaw2").empty());

  // The first user again: his withdrawal is in the records.
  a.signIn(kUser);
  nlohmann::json rows = nlohmann::json::array(
      {{{"localLogNo", "流水号|" + trace + "|"}, {"amount", "交易金额|10000|"}, {"localDate", "交易日期|20991231|"},
        {"localTime", "交易时间|235959|"}}});
  a.service().answer("GetTradeRecordDeaw2",
                     Answer::ok({{"data", nlohmann::json{{"resultBean", rows}, {"summary", {{"isLast", "1"}}}}.dump()}}));
  gate->signedIn();
  a.flush();
  EXPECT_NE(alertText().find(kTWLGateSignInTitle), std::string::npos);
  EXPECT_NE(alertText().find("上一笔提款已成功，金额100.00元。"), std::string::npos) << alertText();
  EXPECT_TRUE(gate->kept().empty());
}

// Another user signs in while the earlier user's payment is being looked up: nothing of
// it is told to him, and what is still open stays kept for the earlier user.
TEST_F(PaymentGateTest, WhatIsFoundForOneUserIsNotToldToTheNext) {
  a.service().answer("KalvoAcctPay", Answer::failure());
  pay("A1", 5000);
  a.service().hold(true);
  a.service().answer("GetSignSalesSlipInfo", Answer::code("2011", "订单未支付"));
  ASSERT_TRUE(front.accountPay(balancePayment("A2", 3000)));
  a.flush();
  a.signIn("13900139000");
  a.service().hold(false);
  a.service().releaseAll();
  a.flush();
  EXPECT_FALSE(a.driver().alert()) << alertText();
  EXPECT_TRUE(a.service().requestsFor("KalvoAcctPay").size() == 1) << "nothing sent for either user";
  a.signIn(kUser);
  EXPECT_EQ(gate->kept().size(), 1u);
}

// The person confirms a payment (the step before a card, a PIN, a password or a code):
// the gate speaks first. Nothing kept, or only the same order (the screen's own to look
// up): on at once, nothing looked up. Another order kept: looked up and told with the
// amount the person confirmed for it (fee included), and the payment goes on only once
// that one is final or can no longer arrive; "重新查询" answers under the same heading.
TEST_F(PaymentGateTest, AConfirmationIsHeldBeforeAnythingIsAskedWhileAnEarlierPaymentIsOpen) {
  enum class Then { OnAtOnce, Held, OnAfterTold };
  struct Case {
    const char* name;
    const char* kept;  // the order left not known, none: nothing kept
    const char* confirmed;
    Answer lookUp;
    double minutesLater;
    Then then;
    const char* told;
  };
  const Case cases[] = {
      {"nothing kept", nullptr, "C1", Answer::ok(), 0, Then::OnAtOnce, ""},
      {"the same order kept", "C2", "C2", Answer::ok(), 0, Then::OnAtOnce, ""},
      {"another order, told paid: this one is not paid with it", "C3", "C4", Answer::ok(), 0, Then::Held,
       "上一笔支付已成功，金额602.00元。"},
      {"another order, not found while it may still arrive", "C5", "C6", Answer::code("2011", "订单未支付"), 1,
       Then::Held, "上一笔支付（金额602.00元）暂未查到"},
      {"another order, no answer", "C7", "C8", Answer::failure(), 0, Then::Held, "上一笔支付（金额602.00元）的结果仍未确认"},
      {"another order, not paid and past arriving", "C9", "C10", Answer::code("2011", "订单未支付"),
       windowSeconds() / 60 + 1, Then::OnAfterTold, "上一笔支付未成功，金额602.00元未扣款。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing kept.
    for (const TWLPaymentGate::Kept& kept : gate->kept())
      ServiceContext::current().outcomeStore().erase(kUser, TWLPaymentGate::kKeptKind, kept.key);
    if (c.kept) {
      // Confirmed at 602.00 (600.00 and its fee of 2.00), sent, and its reply lost.
      bool went = false;
      gate->clear(c.kept, 60200, TWLMoneyRoad::Payment, [&] { went = true; }, [] {});
      ASSERT_TRUE(went);
      a.service().answer("KalvoAcctPay", Answer::failure());
      pay(c.kept, 60000);
      ASSERT_EQ(gate->kept().size(), 1u);
      EXPECT_EQ(gate->kept().front().shownAmount(), 60200);
      // Sent again as it was (a replay after a login): its row keeps what was confirmed.
      a.service().answer("KalvoAcctPay", Answer::failure());
      pay(c.kept, 60000);
      ASSERT_EQ(gate->kept().size(), 1u);
      EXPECT_EQ(gate->kept().front().shownAmount(), 60200);
      a.advance(c.minutesLater * 60);
    }
    const size_t lookUps = sent("GetSignSalesSlipInfo");
    if (c.then != Then::OnAtOnce) a.service().answer("GetSignSalesSlipInfo", c.lookUp);
    int went = 0, held = 0;
    gate->clear(c.confirmed, 10000, TWLMoneyRoad::Payment, [&] { ++went; }, [&] { ++held; });
    a.flush();
    if (c.then == Then::OnAtOnce) {
      EXPECT_EQ(went, 1);
      EXPECT_EQ(sent("GetSignSalesSlipInfo"), lookUps) << "nothing looked up";
      EXPECT_FALSE(a.driver().alert());
      // The same order's kept payment is left to the screen that pays it, which looks
      // it up before it asks for anything.
      EXPECT_EQ(ToolContext::current().orderOutcomes().isUnknown(kUser, c.confirmed), c.kept != nullptr);
      continue;
    }
    EXPECT_EQ(sent("GetSignSalesSlipInfo"), lookUps + 1);
    EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").back().field("orderId"), c.kept);
    EXPECT_NE(alertText().find(std::string("上一笔支付|")), std::string::npos) << alertText();
    EXPECT_NE(alertText().find(c.told), std::string::npos) << alertText();
    EXPECT_EQ(went + held, 0) << "nothing before the person has read it";
    if (c.then == Then::Held && a.driver().alert()->buttonTitle(0) == kTWLPaymentCheckAgain) {
      // Looked again: under the same heading, and still held.
      a.service().answer("GetSignSalesSlipInfo", c.lookUp);
      a.driver().pressAlertButton(kTWLPaymentCheckAgain);
      a.flush();
      EXPECT_EQ(sent("GetSignSalesSlipInfo"), lookUps + 2);
      EXPECT_EQ(alertText().rfind(std::string("上一笔支付|"), 0), 0u) << alertText();
      EXPECT_EQ(went + held, 0);
    }
    a.driver().pressAlertButton(a.driver().alert()->buttonCount() - 1);
    a.flush();
    EXPECT_EQ(went, c.then == Then::OnAfterTold ? 1 : 0);
    EXPECT_EQ(held, c.then == Then::Held ? 1 : 0);
    EXPECT_FALSE(a.driver().alert());
  }
}

// A payment on its way when its user signs in (replayed after the sign-in an expired
// session brought) is left to its own reply: the sign-in looks up nothing and says
// nothing, and the reply settles it. One payment, one word.
TEST_F(PaymentGateTest, ASignInDoesNotLookUpAPaymentOnItsWay) {
  a.service().hold(true);
  a.service().answer("KalvoCash", Answer::ok());
  ASSERT_TRUE(front.withDrawal(withdrawal(10000)));
  a.flush();
  ASSERT_EQ(gate->kept().size(), 1u);
  gate->signedIn();
  a.flush();
  EXPECT_TRUE(a.service().requestsFor("GetTradeRecordDeaw2").empty());
  EXPECT_FALSE(a.driver().alert()) << alertText();
  a.service().hold(false);
  a.service().releaseAll();
  a.flush();
  EXPECT_EQ(sender.replies.back(), "KalvoCash 0000");
  EXPECT_TRUE(gate->kept().empty());
  EXPECT_FALSE(a.driver().alert()) << alertText();
}

// "HH:mm后" is rounded up to the next minute: sent at 00:38:57 (China time) it may arrive
// until 00:58:57, and the person is told 00:59.
TEST_F(PaymentGateTest, TheTimeToldIsRoundedUpToTheNextMinute) {
  using namespace std::chrono;
  const sys_days day = year{2026} / December / 15;
  const struct {
    kit::TimePoint sentAt;  // UTC; China time is eight hours ahead
    const char* told;
  } cases[] = {
      {day + hours(16) + minutes(38) + seconds(57), "00:59"},
      {day + hours(16) + minutes(38), "00:58"},
      {day + hours(16) + minutes(38) + milliseconds(1), "00:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(TWLPaymentGate::untilText("%s", c.sentAt), c.told);
}

// What is found stored is outside input: a row that is not the gate's own is left out.
TEST_F(PaymentGateTest, AStoredRowThatIsNotOursIsLeftOut) {
  TWLOutcomeStore& store = ServiceContext::current().outcomeStore();
  const nlohmann::json good = {{"code", "KalvoAcctPay"}, {"orderId", "A1"}, {"traceNo", ""}, {"amount", 100}, {"sentAt", 0}};
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A1", good);
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A2", {{"code", "KalvoAcctPay"}, {"orderId", 7}});
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A3", "text");
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:B9", good);  // under another order's key
  nlohmann::json refund = good;
  refund["code"] = "KalvoRefund";
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A4", refund);
  nlohmann::json farOff = good;
  farOff["orderId"] = "A5";
  farOff["sentAt"] = INT64_MAX;  // beyond what the clock holds
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A5", farOff);
  // The confirmed amount is optional, but whole fen when there.
  nlohmann::json confirmed = good;
  confirmed["orderId"] = "A6";
  confirmed["confirmed"] = "1.00";
  store.put(kUser, TWLPaymentGate::kKeptKind, "order:A6", confirmed);
  ASSERT_EQ(gate->kept().size(), 1u);
  EXPECT_EQ(gate->kept().front().orderId, "A1");
  EXPECT_EQ(gate->kept().front().shownAmount(), 100) << "an older row shows the order's amount";
}

// Garbage in the stored outcomes: the store is made anew, the first sign-in is told once
// that earlier outcomes could not be read, and a payment held in that run is kept on the
// disk: after a restart its user's sign-in looks it up and tells it. The person's files
// are his only.
TEST(PaymentGateStoreTest, ADamagedStoreIsToldOnceAndWhatComesAfterOutlivesARestart) {
  kit::testing::TempFolder home;
  home.write("Library/outcomes.sqlite", "this is not a database, it was damaged");
  auto told = [](PaymentApp& app) {
    auto alert = app.driver().alert();
    return alert ? alert->title() + "|" + alert->message() : std::string();
  };
  {
    PaymentApp a(home.path());
    Sender sender;
    TWLInterface front{&sender};
    auto* gate = dynamic_cast<TWLPaymentGate*>(ServiceContext::current().moneyGate());
    a.signIn(kUser);
    gate->signedIn();
    a.flush();
    EXPECT_EQ(told(a), std::string(kTWLGateDamagedTitle) + "|" + kTWLGateDamagedText);
    a.driver().pressAlertButton(0);
    a.flush();
    gate->signedIn();
    a.flush();
    EXPECT_FALSE(a.driver().alert()) << "told once: " << told(a);

    a.service().answer("KalvoAcctPay", Answer::failure());
    ASSERT_TRUE(front.accountPay(balancePayment("H1", 2500)));
    a.flush();
    ASSERT_EQ(gate->kept().size(), 1u);

    namespace fs = std::filesystem;
    const fs::path library = home.path() / "Library";
    EXPECT_EQ(fs::status(library / "outcomes.sqlite").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(library).permissions() & fs::perms::all, fs::perms::owner_all);
  }
  // The application started again on what the first run left.
  PaymentApp a(home.path());
  auto* gate = dynamic_cast<TWLPaymentGate*>(ServiceContext::current().moneyGate());
  a.signIn(kUser);
  a.service().answer("GetSignSalesSlipInfo", Answer::ok());
  gate->signedIn();
  a.flush();
  EXPECT_NE(told(a).find(kTWLGateSignInTitle), std::string::npos) << told(a);
  EXPECT_NE(told(a).find("上一笔支付已成功，金额25.00元。"), std::string::npos) << told(a);
  EXPECT_EQ(a.service().requestsFor("GetSignSalesSlipInfo").back().field("orderId"), "H1");
}

// No store can be written (its folder cannot be made): a payment is not sent, and its
// screen hears so in words.
// A payment or a withdrawal whose row cannot be written does not go, and its screen is
// handed the gate's reason in its own word; each money screen says that reason as it
// stands (a try again would meet the same), where the held case says nothing more.
TEST(PaymentGateStoreTest, APaymentWhoseRowCannotBeWrittenIsNotSent) {
  struct Case {
    const char* code;
    const char* told;
  };
  const Case cases[] = {{"KalvoAcctPay", "支付记录无法保存，本次未发起支付，未扣款"},
                        {"KalvoCash", "提款记录无法保存，本次未发起提款，余额未扣除"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    kit::testing::TempFolder home;
    home.write("Library", "a file where the folder should be");
    PaymentApp a(home.path());
    Sender sender;
    TWLInterface front{&sender};
    auto* gate = dynamic_cast<TWLPaymentGate*>(ServiceContext::current().moneyGate());
    a.signIn(kUser);
    a.service().answer(c.code, Answer::ok());
    if (std::string(c.code) == "KalvoCash") {
      front.withDrawal(withdrawal(1000));
    } else {
      front.accountPay(balancePayment("W1", 1000));
    }
    a.flush();
    EXPECT_TRUE(a.service().requestsFor(c.code).empty()) << "nothing leaves";
    ASSERT_EQ(sender.notSent.size(), 1u);
    EXPECT_EQ(sender.notSent.back(), c.told);
    EXPECT_EQ(twlGateNotSentWords(sender.notSent.back(), kTWLPaymentNotSentText), c.told);
    EXPECT_TRUE(gate->kept().empty()) << "nothing kept of what did not go";
  }
  EXPECT_EQ(twlGateNotSentWords(kTWLGateNotSentText, kTWLPaymentNotSentText), "") << "the gate's alert said it";
  EXPECT_EQ(twlGateNotSentWords(kTWLRequestNotSentOffline, kTWLPaymentNotSentText), kTWLPaymentNotSentText);
}

}  // namespace
}  // namespace tarnwel::paymenttest
