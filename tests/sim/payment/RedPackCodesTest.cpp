// The payment simulator's red envelopes: the checks of envelope orders, paying a normal
// envelope (the receiver credited at once) and a lucky one (shares with passwords),
// opening shares with every refusal, the return of what is left after 24 hours, the
// pages of sent and received envelopes and the wallet top-up by card.
#include "sim/TestCards.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

namespace {

using testenv::Reply;
using testenv::Request;

// The receiver of the normal envelopes below and the second person who opens shares.
constexpr const char* kRpcPayee = "13900139000";

// Keeps two signed-in users and one helper per request. Helpers return the raw reply where a test
// needs to see a refusal, and expect "0000" themselves where any other answer would spoil the
// steps that follow.
class RedPackCodesTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    signIn();
  }

  // Both users sign in (again, after their sessions ran out).
  void signIn() {
    // Also called in the middle of a test, where it replaces both stored logins. ASSERT_EQ leaves
    // only this helper: a failure during SetUp keeps the test body from running, but a failure
    // later lets the calling test go on with the old payee.
    sender = loginDemo();
    Reply payeeLogin = send(loginRequest(kRpcPayee, "123456"));
    ASSERT_EQ(payeeLogin["respCode"], "0000");
    payee = payeeLogin;
  }

  // The amount is in fen. The meaning of desc and remark depends on the merchant: a normal
  // envelope takes the receiver's number and the greeting, a lucky one the sender's own number and
  // "count\|greeting". The reply is returned unchecked, so that refusals can be tested with it
  // too.
  Reply order(const Reply& who, const std::string& merchantId, int64_t fen, const std::string& desc,
              const std::string& remark) {
    Request r = asUser(who, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", "0000000000").field("orderAmt", std::to_string(fen));
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", "01");
    return send(r);
  }

  // Pays in two requests: the first has an SMS code issued for the payer, the second carries that
  // code, read back from the simulator, with the order's own fields repeated from the reply that
  // made it. Each call asks for a new code, so paying an order twice tests the order and not a
  // used code.
  Reply pay(const Reply& who, const Reply& made) {
    Request code = asUser(who, "GetMobileMac");
    code.field("appType", "KalvoCash");
    EXPECT_EQ(send(code)["respCode"], "0000");
    Request r = asUser(who, "KalvoAcctPay");
    r.field("acctType", "00").field("password", r.passwordBlock("123456"));
    r.field("mobileMac", simulator->smsCode(who.at("mobileNo"), "KalvoCash").value_or(""));
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("encodetype", "userpassword").field("provname", "").field("cityname", "");
    return send(r);
  }

  // An envelope ordered and paid by the demo user.
  Reply sendLucky(int count, int64_t fen, const std::string& greeting = "恭喜发财") {
    // The count travels in front of the greeting, so three shares with "大吉大利" are ordered as
    // "3\|大吉大利". The order's reply is returned because its orderId is the key to the passwords.
    Reply made = order(sender, "0002000017", fen, testenv::kDemo, std::to_string(count) + "|" + greeting);
    EXPECT_EQ(made["respCode"], "0000") << made["respDesc"];
    EXPECT_EQ(pay(sender, made)["respCode"], "0000");
    return made;
  }

  // Gives the available amount in fen. The tests compare it with an earlier reading, so they don't
  // depend on what a wallet starts with.
  int64_t balance(const Reply& who) {
    Request r = asUser(who, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  }

  // On a refusal the result is a null JSON value and the reason is found only through code; a
  // caller that passes no code sees just the null.
  nlohmann::json passwords(const Reply& who, const std::string& orderId, std::string* code = nullptr) {
    Request r = asUser(who, "GetRedPackCheckCode");
    r.field("orderId", orderId);
    Reply reply = send(r);
    if (code) *code = reply["respCode"];
    if (reply["respCode"] != "0000") return {};
    return nlohmann::json::parse(reply["data"]);
  }

  // Opening goes through a merchant of its own, which can't be ordered from: the order check below
  // expects 1005 for it. The whole reply is returned, since the refusals are told apart by their
  // respDesc.
  Reply open(const Reply& who, const std::string& password) {
    Request r = asUser(who, "CashRedPack");
    r.field("merchantId", "0002000018").field("productId", "0000000000").field("checkCode", password);
    return send(r);
  }

  // The offset is the position of the first record wanted, counted from 1. The data field is JSON
  // text inside the reply and has to be parsed a second time.
  nlohmann::json records(const Reply& who, bool sent, int offset) {
    Request r = asUser(who, sent ? "GetRedPackRecordOut" : "GetRedPackRecordIn");
    r.field("offset", std::to_string(offset));
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return nlohmann::json::parse(reply["data"]);
  }

  Reply sender;
  Reply payee;
};

// With a fixed SMS code the simulator gives serial passwords and even shares, so exact values can
// be expected. The code is set before the base SetUp, which already signs users in.
class RedPackDemoTest : public RedPackCodesTest {
protected:
  void SetUp() override {
    fixedSmsCode = "246810";
    RedPackCodesTest::SetUp();
  }
};

TEST_F(RedPackCodesTest, EnvelopeOrdersAreChecked) {
  struct Case {
    const char* merchantId;
    int64_t fen;
    const char* desc;
    const char* remark;
    const char* respCode;
  };
  // A lucky envelope needs a count from 1 to 50 before the bar and at least 100 fen for each
  // share: 499 fen for 5 is refused with 5104, 500 is taken. The row with 51 shares has 10000 fen,
  // about 196 each, so only the count can be the reason for 5103. An empty greeting is allowed.
  const Case cases[] = {
      {"0002000016", 1000, "13900139001", "hi", "5101"},  // nobody registered
      {"0002000016", 1000, "", "hi", "5101"},
      {"0002000016", 99, kRpcPayee, "hi", "5102"},
      {"0002000016", 100, kRpcPayee, "hi", "0000"},
      {"0002000017", 1000, testenv::kDemo, "0|hi", "5103"},
      {"0002000017", 10000, testenv::kDemo, "51|hi", "5103"},
      {"0002000017", 1000, testenv::kDemo, "hi", "5103"},
      {"0002000017", 100, testenv::kDemo, "1|hi", "0000"},
      {"0002000017", 5000, testenv::kDemo, "50|hi", "0000"},
      {"0002000017", 499, testenv::kDemo, "5|hi", "5104"},
      {"0002000017", 500, testenv::kDemo, "5|", "0000"},
      {"0002000017", 500, testenv::kDemo, "5|一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一", "5105"},
      {"0002000018", 500, testenv::kDemo, "", "1005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.merchantId) + " " + std::to_string(c.fen) + " " + c.remark);
    EXPECT_EQ(order(sender, c.merchantId, c.fen, c.desc, c.remark)["respCode"], c.respCode);
  }
}

TEST_F(RedPackCodesTest, NormalEnvelopeDebitsOnceAndCreditsTheReceiverAtOnce) {
  const int64_t senderBefore = balance(sender);
  const int64_t payeeBefore = balance(payee);
  Reply made = order(sender, "0002000016", 1000, kRpcPayee, "新年快乐");
  ASSERT_EQ(made["respCode"], "0000");
  EXPECT_EQ(pay(sender, made)["respCode"], "0000");
  // The second attempt brings a fresh SMS code, so 2002 is about the order. The balances are read
  // after both attempts and must show a single movement.
  EXPECT_EQ(pay(sender, made)["respCode"], "2002");  // paid already: nothing moves again
  EXPECT_EQ(balance(sender), senderBefore - 1000);
  EXPECT_EQ(balance(payee), payeeBefore + 1000);

  const nlohmann::json in = records(payee, false, 1);
  // Stops the test here if the record is absent, because the next line takes the first element.
  ASSERT_EQ(in["resultBean"].size(), 1u);
  const nlohmann::json& got = in["resultBean"][0];
  EXPECT_EQ(got["merchantId"], "0002000016");
  EXPECT_EQ(got["amount"], "1000");
  EXPECT_EQ(got["remark"], "新年快乐");
  EXPECT_EQ(got["sponsor"], testenv::kDemo);
  EXPECT_EQ(got["mobileno"], kRpcPayee);
  EXPECT_EQ(got["customername"], "收款演示");
  EXPECT_EQ(got["localDate"], "20260115");
  EXPECT_EQ(in["summary"]["isLast"], "1");
  const nlohmann::json out = records(sender, true, 1);
  ASSERT_EQ(out["resultBean"].size(), 1u);
  EXPECT_EQ(out["resultBean"][0]["merchantId"], "0002000016");
  // A normal envelope has no passwords to ask for.
  std::string code;
  passwords(sender, made["orderId"], &code);
  EXPECT_NE(code, "0000");
}

// The steps build on each other: serial passwords run on from one envelope to the next, and each
// refusal depends on who has opened what before it.
TEST_F(RedPackDemoTest, LuckySharesAreEvenWithSerialPasswordsAndOpenOncePerBatch) {
  const int64_t senderBefore = balance(sender);
  Reply made = sendLucky(3, 600, "大吉大利");
  // The whole amount leaves the sender at payment, before a share is opened.
  EXPECT_EQ(balance(sender), senderBefore - 600);
  const nlohmann::json data = passwords(sender, made["orderId"]);
  EXPECT_EQ(data["greets"], "大吉大利");
  EXPECT_EQ(data["resultBean"], nlohmann::json({"HB000001", "HB000002", "HB000003"}));
  std::string code;
  passwords(payee, made["orderId"], &code);  // not the payee's envelope
  EXPECT_EQ(code, "5115");

  const int64_t payeeBefore = balance(payee);
  Reply opened = open(payee, "HB000002");
  ASSERT_EQ(opened["respCode"], "0000") << opened["respDesc"];
  EXPECT_EQ(opened["orderAmt"], "200");
  EXPECT_EQ(balance(payee), payeeBefore + 200);

  struct Refusal {
    const Reply* who;
    const char* password;
    const char* respDesc;
  };
  // Each row has one reason to fail. The payee already holds a share of this batch, so even an
  // unopened one is refused; the sender holds none yet, so its refusals come from the share being
  // taken or the password not matching, case included.
  const Refusal refusals[] = {
      {&payee, "HB000003", "同一批次的红包只能兑换一次"},
      {&sender, "HB000002", "该红包已被领取"},
      {&sender, "hb000001", "红包密码不正确"},
      {&sender, "", "红包密码不正确"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.password);
    EXPECT_EQ(open(*r.who, r.password)["respDesc"], r.respDesc);
  }
  EXPECT_EQ(balance(payee), payeeBefore + 200);
  // The three refusals above didn't use up the sender's one opening in this batch.
  EXPECT_EQ(open(sender, "HB000003")["orderAmt"], "200");  // the sender may open one too

  // The next envelope goes on with the serial passwords; odd fen go to the first shares.
  Reply next = sendLucky(3, 1000);
  EXPECT_EQ(passwords(sender, next["orderId"])["resultBean"],
            nlohmann::json({"HB000004", "HB000005", "HB000006"}));
  // 1000 fen in 3 shares is 333 each with 1 left over, which makes the first share 334. The payee
  // may open again because this is a new batch.
  EXPECT_EQ(open(payee, "HB000004")["orderAmt"], "334");
  EXPECT_EQ(open(sender, "HB000006")["orderAmt"], "333");

  const nlohmann::json in = records(payee, false, 1);
  ASSERT_EQ(in["resultBean"].size(), 2u);
  const nlohmann::json& newest = in["resultBean"][0];
  EXPECT_EQ(newest["merchantId"], "0002000018");
  EXPECT_EQ(newest.count("orderId"), 0u);  // a received record names no envelope
  EXPECT_EQ(newest["amount"], "334");
  // A receiver sees all three shares of the batch, opened or not, which is why the passwords must
  // stay out of the record.
  EXPECT_EQ(newest["listRedPack"].size(), 3u);
  EXPECT_EQ(newest["listRedPack"][0]["reciever"], payee["customerId"]);
  EXPECT_EQ(newest["listRedPack"][0]["recvdate"], "20260115");
  EXPECT_EQ(newest["listRedPack"][0].count("password"), 0u);
  EXPECT_EQ(newest.dump().find("HB00000"), std::string::npos);  // no password leaves by a record

  const nlohmann::json out = records(sender, true, 1);
  ASSERT_EQ(out["resultBean"].size(), 2u);
  const nlohmann::json& first = out["resultBean"][1];
  EXPECT_EQ(first["merchantId"], "0002000017");
  EXPECT_EQ(first["orderId"], made["orderId"]);
  EXPECT_EQ(first["amount"], "600");
  // Status "1" counts the share still unopened, HB000001, and "2" the two opened by the payee and
  // the sender.
  EXPECT_EQ(first["listPackGroupBy"], nlohmann::json::parse(R"([{"status":"1","count":"1"},{"status":"2","count":"2"}])"));
}

TEST_F(RedPackDemoTest, WhatIsLeftOpenAfterADayGoesBackToTheSender) {
  Reply made = sendLucky(3, 900);
  ASSERT_EQ(open(payee, "HB000001")["respCode"], "0000");
  // Read after the payment, so the 900 fen are already gone and only later credits show.
  const int64_t senderBefore = balance(sender);
  advance(std::chrono::hours(24) - std::chrono::seconds(1));
  // The sessions have run out by now, and requests made from the old logins would no longer serve.
  signIn();
  EXPECT_EQ(balance(sender), senderBefore);
  ASSERT_EQ(open(sender, "HB000002")["respCode"], "0000");  // still open a second before
  advance(std::chrono::seconds(1));
  EXPECT_EQ(open(sender, "HB000003")["respDesc"], "该红包已过期");
  // The shares are 300 fen each: HB000002 was opened by the sender, HB000003 came back, and
  // HB000001 stays with the payee.
  EXPECT_EQ(balance(sender), senderBefore + 300 + 300);  // its own share and the rest
  EXPECT_EQ(open(sender, "HB000003")["respDesc"], "该红包已过期");
  EXPECT_EQ(balance(sender), senderBefore + 600);  // given back once
  const nlohmann::json out = records(sender, true, 1);
  bool expiredGroup = false;
  for (const auto& group : out["resultBean"][0]["listPackGroupBy"]) expiredGroup |= group["status"] == "3";
  EXPECT_TRUE(expiredGroup);
  (void)made;
}

TEST_F(RedPackCodesTest, RandomSharesAddUpWithUniquePasswords) {
  // Ten shares of at least 100 fen take 1000, which leaves 234 to be spread at random.
  Reply made = sendLucky(10, 1234);
  const nlohmann::json data = passwords(sender, made["orderId"]);
  std::set<std::string> seen;
  for (const auto& password : data["resultBean"]) {
    const std::string text = password.get<std::string>();
    EXPECT_EQ(text.size(), 8u);
    // The alphabet has no I, O, 0 or 1.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos);
    seen.insert(text);
  }
  // The set drops duplicates, so ten entries mean ten different passwords.
  EXPECT_EQ(seen.size(), 10u);
  int64_t total = 0;
  const nlohmann::json out = records(sender, true, 1);
  for (const auto& share : out["resultBean"][0]["listRedPack"]) {
    const int64_t fen = std::stoll(share["amount"].get<std::string>());
    EXPECT_GE(fen, 100);
    total += fen;
  }
  EXPECT_EQ(total, 1234);
}

TEST_F(RedPackDemoTest, SentRecordsComeInPagesOfTenNewestFirst) {
  std::vector<std::string> orderIds;
  for (int i = 0; i < 25; ++i) {
    // Gives each envelope its own second, so that newest first has only one possible order.
    advance(std::chrono::seconds(1));
    Reply made = order(sender, "0002000016", 100, kRpcPayee, "第" + std::to_string(i) + "个");
    ASSERT_EQ(pay(sender, made)["respCode"], "0000");
    orderIds.push_back(made["orderId"]);
  }
  std::vector<std::string> remarks;
  // Offsets 1, 11 and 21 fetch records 1 to 10, 11 to 20 and 21 to 25; only the last page says so.
  const std::pair<int, const char*> pages[] = {{1, "0"}, {11, "0"}, {21, "1"}};
  for (const auto& [offset, isLast] : pages) {
    const nlohmann::json page = records(sender, true, offset);
    EXPECT_EQ(page["summary"]["isLast"], isLast);
    for (const auto& row : page["resultBean"]) remarks.push_back(row["remark"]);
  }
  ASSERT_EQ(remarks.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(remarks[i], "第" + std::to_string(24 - i) + "个");
  // One past the end is an empty page, not an error, while an offset of 0 below is refused because
  // positions start at 1.
  EXPECT_EQ(records(sender, true, 26)["resultBean"].size(), 0u);
  Request bad = asUser(sender, "GetRedPackRecordOut");
  bad.field("offset", "0");
  EXPECT_EQ(send(bad)["respCode"], "1005");
}

TEST_F(RedPackCodesTest, CardPaymentToTheOwnNumberTopsUpTheWallet) {
  const sim::TestCard& card = sim::testCards()[0];
  const int64_t before = balance(sender);
  Reply own = order(sender, "0001000003", 10000, testenv::kDemo, "");
  ASSERT_EQ(own["respCode"], "0000");
  // The card is charged 49 fen on top of the 10000, but the wallet gains only the 10000 ordered.
  EXPECT_EQ(own["realAmt"], "10049");
  Reply paid = send(testenv::cardPayRequest(asUser(sender, "KalvoCardPay"), own, testenv::readCard(card, "123456", false)));
  ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
  EXPECT_EQ(balance(sender), before + 10000);
  // A payment to another number does not reach the payer's balance.
  Reply other = order(sender, "0001000003", 5000, kRpcPayee, "");
  ASSERT_EQ(send(testenv::cardPayRequest(asUser(sender, "KalvoCardPay"), other, testenv::readCard(card, "123456", false)))["respCode"], "0000");
  EXPECT_EQ(balance(sender), before + 10000);
}

}  // namespace
