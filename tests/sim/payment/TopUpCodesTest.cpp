// The top-up requests of the payment simulator over HTTPS: the product types of each
// service flag, the data packages of a number, the denominations of each gift-card and
// game-point product, and the orders of their merchants (named, priced from the lists
// only, their descriptions in the product's form, the shopping-card fee on top).
#include "tests/sim/payment/SimulatorFixture.h"

#include <nlohmann/json.hpp>

namespace {

using testenv::Reply;
using testenv::Request;

// Checks top-up behaviour from the outside, by the codes and fields of the simulator's replies. A
// fresh login is made before each test, and the helpers send their requests as that user.
// Catalogue answers carry their rows as JSON text inside the reply's data field, so they go
// through data() before a test looks at them, while orders are judged on the plain reply fields.
// Catalogue prices are decimal yuan and order amounts are whole fen, so the 19.9 of a data package
// is ordered as 1990.
class TopUpCodesTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  // A reply without the field is parsed as empty text, and with exceptions switched off that gives
  // a discarded value instead of a throw. Looking up a key in that value still throws, so a test
  // that expected rows fails either way.
  nlohmann::json data(const Reply& reply) {
    auto it = reply.find("data");
    return nlohmann::json::parse(it == reply.end() ? std::string() : it->second, nullptr, false);
  }
  Reply types(const std::string& flag) {
    Request r = asUser(login, "GetShoppingCardType");
    r.field("flag", flag);
    return send(r);
  }
  // The amount goes out exactly as the text given and is not compared with desc here, so a row can
  // send any mix of product, price and description and leave the judging to the simulator.
  Reply order(const std::string& merchantId, const std::string& productId, const std::string& amount,
              const std::string& desc, const std::string& remark, const std::string& payTool = "01") {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", amount);
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", payTool);
    return send(r);
  }

  Reply login;
};

TEST_F(TopUpCodesTest, EachFlagListsItsTypesUnderItsOwnMerchant) {
  struct Case {
    const char* flag;
    const char* merchantId;
    size_t types;
    const char* rate;
  };
  const Case cases[] = {
      {"7", "0002000031", 2, "手续费为充值金额的1%"}, {"5", "0002000027", 1, "免手续费"},
      {"3", "0002000005", 1, "免手续费"},             {"1", "0001000001", 1, "免手续费"},
      {"2", "0002000019", 1, "免手续费"},             {"4", "0002000015", 1, "免手续费"},
      {"8", "0002000004", 2, "免手续费"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    Reply reply = types(c.flag);
    ASSERT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    const nlohmann::json list = data(reply)["getRbPassOnInfo"];
    // Fatal on purpose: with an empty list the loop below would run zero times and the flag would
    // pass unchecked.
    ASSERT_EQ(list.size(), c.types);
    for (const auto& type : list) {
      for (const char* key : {"merchantId", "productId", "gameName", "gameId", "rate"}) {
        // The contains() test has to come first. The list is const, and nlohmann's const
        // operator[] has undefined behaviour for a key that is absent.
        ASSERT_TRUE(type.contains(key) && type[key].is_string() && !type[key].get<std::string>().empty()) << key;
      }
      EXPECT_EQ(type["merchantId"], c.merchantId);
      EXPECT_EQ(type["rate"], c.rate);
      ASSERT_TRUE(type["transactionValue"].is_array());
      // The data packages are priced per number instead.
      EXPECT_EQ(type["transactionValue"].empty(), std::string(c.flag) == "2");
    }
  }
  // Game coins carry the fractional price; flag 9 lists the repayment modes instead
  // (RepaymentCodesTest).
  EXPECT_EQ(data(types("8"))["getRbPassOnInfo"][0]["transactionValue"][0]["praValue"], "9.5");
  EXPECT_EQ(types("10")["respCode"], "1005");
  EXPECT_EQ(types("")["respCode"], "1005");
}

TEST_F(TopUpCodesTest, DataPackagesNeedAWellFormedNumber) {
  // The id is taken from the simulator's own type list, as a client would get it, so the test
  // holds no copy of it that could go stale.
  const std::string gameId = data(types("2"))["getRbPassOnInfo"][0]["gameId"];
  auto ask = [&](const std::string& id, const std::string& phone) {
    Request r = asUser(login, "GetPrepaidPhoneInfo");
    r.field("gameId", id).field("prepaidPhone", phone);
    return send(r);
  };
  Reply reply = ask(gameId, "13900139000");
  ASSERT_EQ(reply["respCode"], "0000") << reply["respDesc"];
  const nlohmann::json rows = data(reply)["resultBean"];
  // Must stay fatal, because the next check indexes the second row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]["parvalue"], "19.9");
  for (const auto& row : rows)
    for (const char* key : {"onlinename", "parvalue", "flowvalue", "nettype"}) EXPECT_TRUE(row.contains(key)) << key;
  // The bad numbers are, in order: empty, one digit short, eleven digits starting with 2, and
  // eleven characters ending in a letter. They share the code 1004, which keeps them apart from
  // the 1005 of an unknown product id.
  for (const char* phone : {"", "1390013900", "23900139000", "1390013900a"}) EXPECT_EQ(ask(gameId, phone)["respCode"], "1004") << phone;
  EXPECT_EQ(ask("NOPE", "13900139000")["respCode"], "1005");
}

TEST_F(TopUpCodesTest, NineProductsHaveDenominationsAndUnknownIdsAreRefused) {
  auto ask = [&](const std::string& gameId) {
    Request r = asUser(login, "GetGameMoney");
    r.field("gameId", gameId);
    return send(r);
  };
  for (const char* gameId : {"CARD60261", "CARD60320", "CARD60280", "CARD60303", "GAME52182", "GAME1983", "GAME3993",
                             "GAME1066", "GAME24180"}) {
    Reply reply = ask(gameId);
    ASSERT_EQ(reply["respCode"], "0000") << gameId;
    // A lower bound, so a product may gain denominations without breaking the test. The exact
    // value that the order test relies on is checked separately below.
    EXPECT_GE(data(reply)["resultBean"].size(), 3u) << gameId;
  }
  // The order test buys this same denomination as 9950 fen.
  EXPECT_EQ(data(ask("CARD60261"))["resultBean"][1]["parvalue"], "99.5");
  EXPECT_EQ(ask("GAME0")["respCode"], "1005");
}

TEST_F(TopUpCodesTest, OrdersAreNamedPricedFromTheListsAndChecked) {
  const std::string address = "10.18.0.21";
  struct Case {
    const char* what;
    const char* merchantId;
    const char* productId;
    const char* amount;
    // The form depends on the product. Shopping cards, coins and points use code, amount, account
    // and address; a fuel card uses phone, amount, card number and holder's name, where an empty
    // name or one holding a bar is refused; phone credit is the bare number with an empty remark.
    std::string desc;
    const char* remark;
    const char* name;  // nullptr: refused
    // What is charged, which differs from the order amount for shopping cards alone. Their 1% is
    // rounded to whole fen: 9950 gives 99.5, taken as 100, so 10050; 9900 gives 99, so 9999.
    const char* realAmt;
  };
  // A price with a fraction may be ordered exactly or by its whole yuan: 99.5 as 9950 or 9900, and
  // 9.5 as 950 or 900. A near miss is refused, such as 800 for the coins or 1989 for the 19.9
  // package. The same 9900 is refused for product 0000000071, whose row at 10000 is accepted.
  const Case cases[] = {
      {"shopping card 99.5", "0002000031", "0000000072", "9950", "SC7002|9950|13900139000|" + address, "13900139000",
       "购物卡充值", "10050"},
      {"shopping card, fee rounded up", "0002000031", "0000000071", "10000", "SC7001|10000|13900139000|" + address,
       "13900139000", "购物卡充值", "10100"},
      {"price not listed", "0002000031", "0000000071", "9900", "SC7001|9900|13900139000|" + address, "13900139000",
       nullptr, ""},
      {"other type's product", "0002000031", "0000000041", "10000", "SC7001|10000|13900139000|" + address,
       "13900139000", nullptr, ""},
      {"public address", "0002000031", "0000000071", "10000", "SC7001|10000|13900139000|8.8.8.8", "13900139000",
       nullptr, ""},
      {"alipay", "0002000027", "0000000051", "5000", "00|5000|13900139000|00", "13900139000", "支付宝充值", "5000"},
      {"fuel card", "0002000005", "0000000031", "10000", "13900139000|10000|1000113100000000001|张三",
       "1000113100000000001", "加油卡充值", "10000"},
      {"fuel card without a name", "0002000005", "0000000031", "10000", "13900139000|10000|1000113100000000001|",
       "1000113100000000001", nullptr, ""},
      {"fuel card with a bar in the name", "0002000005", "0000000031", "10000",
       "13900139000|10000|1000113100000000001|张|三", "1000113100000000001", nullptr, ""},
      {"phone credit", "0001000001", "0000000011", "5000", "13900139000", "", "手机充值", "5000"},
      {"data 19.9", "0002000019", "0000000021", "1990", "500M|1990|13900139000|1", "13900139000", "流量充值", "1990"},
      {"data 19.89", "0002000019", "0000000021", "1989", "500M|1989|13900139000|1", "13900139000", nullptr, ""},
      {"q-coins", "0002000015", "0000000041", "1000", "QB4001|1000|12345|" + address, "12345", "Q币充值", "1000"},
      {"game coins 9.5", "0002000004", "0000000081", "950", "GM8001|950|abc|" + address, "abc", "游戏币充值", "950"},
      {"game coins 9.5 by its whole yuan", "0002000004", "0000000081", "900", "GM8001|900|abc|" + address, "abc",
       "游戏币充值", "900"},
      {"game coins 8.00", "0002000004", "0000000081", "800", "GM8001|800|abc|" + address, "abc", nullptr, ""},
      {"shopping card 99.5 by its whole yuan", "0002000031", "0000000072", "9900",
       "SC7002|9900|13900139000|" + address, "13900139000", "购物卡充值", "9999"},
      {"JD 99.5", "0002000006", "0000000000", "9950", "CARD60261|9950|13900139000|" + address, "13900139000", "京东卡",
       "9950"},
      {"JD to a game account", "0002000006", "0000000000", "5000", "CARD60261|5000|abc|" + address, "abc", nullptr,
       ""},
      {"ShiJiTianCheng", "0002000011", "0000000000", "1000", "GAME1983|1000|any account|" + address, "any account",
       "世纪天成点数", "1000"},
      {"BoKe, other game", "0002000014", "0000000000", "1000", "GAME1983|1000|abc|" + address, "abc", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = order(c.merchantId, c.productId, c.amount, c.desc, c.remark);
    if (!c.name) {
      // The refused rows share one code whatever their reason, so the trace label is what tells a
      // failing row from the others.
      EXPECT_EQ(reply["respCode"], "1005");
      continue;
    }
    ASSERT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    EXPECT_EQ(reply["merchantName"], c.name);
    // The fee must not leak into the order amount, which is echoed as it was sent.
    EXPECT_EQ(reply["orderAmt"], c.amount);
    EXPECT_EQ(reply["realAmt"], c.realAmt);
  }
}

}  // namespace
