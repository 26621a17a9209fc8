// What the record detail screens ask of the payment simulator: a paid top-up or gift
// card has a record whose merchant id one of the detail's field lists holds, carrying
// every field of that list; a withdrawal's record carries its stage, which moves on
// with the service's clock; a paid prepaid card's number and password are given to its
// buyer, for that order only.
#include "sim/TestCards.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testenv::Reply;
using testenv::Request;

// The detail screen's field lists: the merchant ids of each, and the record fields its
// rows are made of (besides the fixed rows, which need no field).
struct DetailList {
  // An id stands in one list at most, so the search in the tests below has a single answer.
  std::vector<std::string> merchantIds;
  // The lists differ in small ways that matter: some want amount where others want bizAmount, and
  // some have no fee.
  std::vector<std::string> keys;
};
// The lists are built on the first call and the same vector is returned each time. The test relies
// on this when it takes begin and end from separate calls, since iterators of two vectors could
// not be compared.
const std::vector<DetailList>& detailLists() {
  static const std::vector<DetailList> lists = {
      {{"0001000003", "0001000004", "0001000005", "0001000006", "0002000002", "0003000001", "0005000001", "0002000004",
        "0002000027", "0002000031"},
       {"orderId", "transName", "account2", "localTime", "bizAmount", "fee", "mobileno", "payType", "account"}},
      {{"0002000003", "0002000032", "0002000001", "0002000029", "0002000021"},
       {"orderId", "transName", "account2", "localTime", "amount", "fee", "payType", "account"}},
      {{"0002000005", "0002000006", "0002000007", "0002000008", "0002000009", "0002000010", "0002000011", "0002000012",
        "0002000013", "0002000014", "0002000015", "0002000019", "0002000020"},
       {"orderId", "transName", "account2", "localTime", "bizAmount", "payType", "account"}},
      {{"0001000001", "0002000040"}, {"orderId", "transName", "account2", "localTime", "amount", "payType", "account"}},
      {{"0002000028"}, {"orderId", "transName", "localTime", "amount", "payType"}},
      {{"0002000041"}, {"orderId", "transName", "account2", "localTime", "amount", "fee", "realityAmount"}},
  };
  return lists;
}

// The value of a "caption|value|" field; nothing without the separator.
std::optional<std::string> valueOf(const nlohmann::json& row, const std::string& key) {
  // A field that is absent or not a string counts as having no value, so a badly formed row makes
  // a check fail instead of throwing.
  if (!row.contains(key) || !row[key].is_string()) return std::nullopt;
  const std::string text = row[key];
  const size_t first = text.find('|');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = text.find('|', first + 1);
  // For fee|0| the bars are at 3 and 5, so one character, the 0, is taken. With fee|| the result
  // is an empty text, which still counts as a value. Without a second bar the rest of the text is
  // taken.
  return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

class RecordDetailTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    // The base class comes first, because the login needs a running simulator.
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  // Places an order in the session of the given login and returns the whole reply, which the
  // payment step needs for the order's details.
  Reply order(const Reply& who, const std::string& merchantId, const std::string& productId, const std::string& amount,
              const std::string& desc, const std::string& remark) {
    Request r = asUser(who, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", amount);
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", "01");
    return send(r);
  }
  Reply payByCard(const Reply& who, const Reply& made) {
    // Pays with the first test card and its own PIN, so the payment itself is not what the tests
    // here put in doubt.
    const sim::TestCard& card = sim::testCards()[0];
    return send(testenv::cardPayRequest(asUser(who, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  }
  nlohmann::json records(const std::string& code) {
    Request r = asUser(login, code);
    // The moment asked for lies in 2099, far past the fixture's clock, so the records made by the
    // tests come before it.
    r.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    // With exceptions off, text that is not JSON gives a discarded value, which is no object, and
    // the result is an empty array. The caller then fails on its own check, with the failed
    // respCode already reported above.
    const nlohmann::json data = nlohmann::json::parse(reply["data"], nullptr, false);
    return data.is_object() && data.contains("resultBean") ? data["resultBean"] : nlohmann::json::array();
  }
  Reply cardPassword(const Reply& who, const std::string& orderId) {
    Request r = asUser(who, "GetCardPassword");
    r.field("orderId", orderId);
    return send(r);
  }

  // The demo user's session. A test that moves the clock far enough must replace it, since an idle
  // session ends.
  Reply login;
};

TEST_F(RecordDetailTest, PaidTopUpsAndGiftCardsHaveRecordsTheDetailScreenLists) {
  const std::string address = "10.18.0.21";
  struct Case {
    const char* what;
    const char* merchantId;
    const char* productId;
    const char* amount;
    std::string desc;
    const char* remark;
  };
  // Each kind of product has its own layout for the description. Where it has bars, its second
  // part repeats the order amount: 500M|1990|... goes with an amount of 1990. The phone credit row
  // is just the number and has no remark.
  const Case cases[] = {
      {"shopping card", "0002000031", "0000000071", "10000", "SC7001|10000|13900139000|" + address, "13900139000"},
      {"alipay", "0002000027", "0000000051", "5000", "00|5000|13900139000|00", "13900139000"},
      {"fuel card", "0002000005", "0000000031", "10000", "13900139000|10000|1000113100000000001|张三",
       "1000113100000000001"},
      {"phone credit", "0001000001", "0000000011", "5000", "13900139000", ""},
      {"data", "0002000019", "0000000021", "1990", "500M|1990|13900139000|1", "13900139000"},
      {"q-coins", "0002000015", "0000000041", "1000", "QB4001|1000|12345|" + address, "12345"},
      {"game coins", "0002000004", "0000000081", "950", "GM8001|950|abc|" + address, "abc"},
      {"JD gift card", "0002000006", "0000000000", "9950", "CARD60261|9950|13900139000|" + address, "13900139000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply made = order(login, c.merchantId, c.productId, c.amount, c.desc, c.remark);
    // Without an order there is nothing to pay, so the test stops here with the service's own
    // description.
    ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
    ASSERT_EQ(payByCard(login, made)["respCode"], "0000");
    const nlohmann::json rows = records("GetTradeRecordDetail2");
    // The rows share one login and its records pile up, so the record is found by its order id and
    // not by its position.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const nlohmann::json& r) { return valueOf(r, "orderId") == made["orderId"]; });
    // The iterator is read on the next line, so an absent record must end the test first.
    ASSERT_NE(row, rows.end());
    ASSERT_EQ(valueOf(*row, "merchantId"), c.merchantId);
    // Looks for the list that holds this merchant id. A product whose id is in no list would have
    // a record that the detail screen cannot lay out.
    auto list = std::find_if(detailLists().begin(), detailLists().end(), [&](const DetailList& l) {
      return std::find(l.merchantIds.begin(), l.merchantIds.end(), c.merchantId) != l.merchantIds.end();
    });
    ASSERT_NE(list, detailLists().end()) << "no detail list holds " << c.merchantId;
    // A field may be empty but must have its separator, since valueOf gives nothing without one.
    for (const std::string& key : list->keys) EXPECT_TRUE(valueOf(*row, key).has_value()) << key;
    // The date is eight digits, as in 20260115; an absent field counts as length 0 and fails.
    EXPECT_EQ(valueOf(*row, "localDate").value_or("").size(), 8u);
  }
}

TEST_F(RecordDetailTest, AWithdrawalsRecordCarriesItsStageAsTheServiceClockMovesOn) {
  // The card index is taken from the card list the service returns, so the withdrawal names a card
  // that the user really has bound. The cash type is 0 for a normal withdrawal and 1 for a
  // real-time one.
  auto withdraw = [&](const char* cashType) {
    Request cards = asUser(login, "GetBankCardList2");
    cards.field("bindType", "01").field("cardIdx", "0").field("cardNum", "100");
    const std::string cardIdx = nlohmann::json::parse(send(cards)["data"])["resultBean"][0]["cardIdx"];
    Request r = asUser(login, "KalvoCash");
    r.field("password", r.passwordBlock("123456")).field("cashAmt", "500").field("cashType", cashType);
    r.field("cardIdx", cardIdx).field("cardTag", "0018").field("mobileMac", "0000");
    return send(r);
  };
  // The stage of each withdrawal, newest first.
  auto stages = [&] {
    // One character for each record, so 21 reads as the newest at stage 2 and the older one at
    // stage 1. A record without the field shows as a dash instead of being passed over.
    std::string out;
    for (const nlohmann::json& row : records("GetTradeRecordDeaw2")) out += valueOf(row, "deawstatus").value_or("-");
    return out;
  };
  struct Step {
    const char* what;
    int advanceMinutes;
    const char* withdrawCashType;  // nullptr: none
    const char* stages;            // newest first
  };
  // The minutes are added to those before: 0, 0, 10, 60, 120 and 1440 in all. Both kinds pass
  // through stages 1 to 3 but at their own pace: the real-time one reaches 2 after ten minutes and
  // 3 after two hours, the normal one after an hour and a day. The real-time one was made second,
  // so its digit comes first.
  const Step steps[] = {
      {"a normal withdrawal is submitted", 0, "0", "1"},
      {"a real-time one is submitted", 0, "1", "11"},
      {"ten minutes on the real-time one is with the bank", 10, nullptr, "21"},
      {"an hour on the normal one is with the bank too", 50, nullptr, "22"},
      {"two hours on the real-time one has arrived", 60, nullptr, "32"},
      {"a day on the normal one has arrived too", 22 * 60, nullptr, "33"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    advance(std::chrono::minutes(step.advanceMinutes));
    // Ten idle minutes end a session and the smallest step is ten, so the old token would be
    // refused. The login comes after the clock has moved, or it would expire with it.
    if (step.advanceMinutes > 0) login = loginDemo();
    if (step.withdrawCashType) {
      Reply reply = withdraw(step.withdrawCashType);
      ASSERT_EQ(reply["respCode"], "0000") << reply["respDesc"];
      // Two withdrawals in the same second would have equal times, and their order in the list
      // would be left open.
      advance(std::chrono::seconds(1));  // the next one is a second newer
    }
    EXPECT_EQ(stages(), step.stages);
  }
}

TEST_F(RecordDetailTest, APaidPrepaidCardsNumberAndPasswordAreGivenToItsBuyerOnly) {
  const std::string address = "10.18.0.21";
  // Four orders are placed but three are paid. The last one shows that an order for a card is not
  // enough to be given the card.
  Reply giftCard = order(login, "0002000006", "0000000000", "9950", "CARD60261|9950|13900139000|" + address,
                         "13900139000");
  Reply shoppingCard =
      order(login, "0002000031", "0000000071", "10000", "SC7001|10000|13900139000|" + address, "13900139000");
  Reply qCoins = order(login, "0002000015", "0000000041", "1000", "QB4001|1000|12345|" + address, "12345");
  // The pointers are to const replies, so at() is used, as operator[] could insert a key.
  for (const Reply* made : {&giftCard, &shoppingCard, &qCoins}) ASSERT_EQ(made->at("respCode"), "0000");
  Reply unpaid = order(login, "0002000007", "0000000000", "10000", "CARD60320|10000|13900139000|" + address,
                       "13900139000");
  ASSERT_EQ(unpaid["respCode"], "0000") << unpaid["respDesc"];
  for (const Reply* made : {&giftCard, &shoppingCard, &qCoins}) ASSERT_EQ(payByCard(login, *made)["respCode"], "0000");
  // A second user with a valid session, so that the refusal below is about who owns the order and
  // not about the login.
  Reply payee = send(loginRequest(sim::payment::kPayeeMobileNo, "123456"));
  ASSERT_EQ(payee["respCode"], "0000");

  // Turns a reply into number/password, or a dash when it holds no card. A reply without data is
  // parsed as empty text, which with exceptions off yields no object and so the dash.
  auto card = [&](const Reply& reply) {
    const nlohmann::json data = nlohmann::json::parse(reply.count("data") ? reply.at("data") : "", nullptr, false);
    if (!data.is_object() || !data.contains("resultBean")) return std::string("-");
    return data["resultBean"].value("cardNo", "") + "/" + data["resultBean"].value("cardPassword", "");
  };
  struct Case {
    const char* what;
    // A reference, which is sound because both logins live until the end of the test.
    const Reply& who;
    std::string orderId;
    const char* respCode;
  };
  // Another user's order and one that does not exist get the same 2001, so the reply does not
  // reveal that the order is there. A paid order of another kind gives 2003, an unpaid card order
  // 2011.
  const Case cases[] = {
      {"the gift card's buyer", login, giftCard["orderId"], "0000"},
      {"the shopping card's buyer", login, shoppingCard["orderId"], "0000"},
      {"another user", payee, giftCard["orderId"], "2001"},
      {"an unknown order", login, "20260115999999999999", "2001"},
      {"no order", login, "", "2001"},
      {"a paid order that delivers no card", login, qCoins["orderId"], "2003"},
      {"an unpaid gift card", login, unpaid["orderId"], "2011"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = cardPassword(c.who, c.orderId);
    EXPECT_EQ(reply["respCode"], c.respCode) << reply["respDesc"];
    // A refusal must not carry any part of a card, whatever its code says.
    if (std::string(c.respCode) != "0000") {
      EXPECT_EQ(card(reply), "-");
      continue;
    }
    const std::string shown = card(reply);
    // Sixteen characters of number, the slash and eight of password make 25.
    EXPECT_EQ(shown.size(), 16u + 1u + 8u) << shown;
    // The same card each time it is asked for.
    EXPECT_EQ(card(cardPassword(c.who, c.orderId)), shown);
  }
  // Two orders of one buyer must not be given the same card.
  EXPECT_NE(card(cardPassword(login, giftCard["orderId"])), card(cardPassword(login, shoppingCard["orderId"])));
}

}  // namespace
