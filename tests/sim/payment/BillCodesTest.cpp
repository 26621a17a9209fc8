// The payment simulator's utility bills: the region, bill-type, unit and class lists,
// the bill of an account, the bill order that must name an open bill and its whole
// balance, and the payment that settles the bill once.
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using testenv::Reply;
using testenv::Request;

// Asks the simulator for bills as the demo user and follows one from the enquiry through the order
// to the card payment. The requests are built by ask, and rows flattens the lists that come back
// into texts that compare in one step. An order's reply is the input of its payment, which takes
// the order number, merchant and amount from it. Bills live in the simulator, so a payment changes
// what later enquiries and orders on that account are told.
constexpr const char* kBillMerchant = "0002000021";

class BillCodesTest : public testenv::SimulatorFixture {
protected:
  // The login comes after the base SetUp because it needs the simulator to answer.
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  // Fields are sent just as given: a pair left out is absent from the request, while one with an
  // empty value is sent empty. The refusal cases rely on that difference.
  Reply ask(const std::string& code, const std::vector<std::pair<std::string, std::string>>& fields) {
    Request r = asUser(login, code);
    for (const auto& [key, value] : fields) r.field(key, value);
    return send(r);
  }
  // The rows of an OK reply, as "key=value,..." texts of the keys named.
  std::vector<std::string> rows(const Reply& reply, const std::vector<std::string>& keys) {
    EXPECT_EQ(reply.at("respCode"), "0000") << reply.at("respDesc");
    std::vector<std::string> out;
    nlohmann::json data = nlohmann::json::parse(reply.at("data"), nullptr, false);
    // A reply object without resultBean counts as having no rows.
    for (const auto& row : data.value("resultBean", nlohmann::json::array())) {
      std::string text;
      // A key the row lacks shows as "-", which sets it apart from an empty value.
      for (const std::string& key : keys) text += (text.empty() ? "" : ",") + row.value(key, std::string("-"));
      out.push_back(text);
    }
    return out;
  }
  // The unit's code stays 440301 whatever name is given, so passing another unitName makes a name
  // and code that do not belong together.
  Reply balance(const std::string& account, const std::string& unitName = "深圳市水务集团") {
    return ask("QueryBalance", {{"provname", "广东省"},
                                {"cityname", "深圳市"},
                                {"type", "1"},
                                {"chargecompanyname", unitName},
                                {"chargecompanycode", "440301"},
                                {"cardid", "44030101"},
                                {"account", account}});
  }
  // The balance appears twice in different units: in yuan inside desc, such as 56.78, and in fen
  // as amount, such as 5678.
  Reply billOrder(const std::string& desc, const std::string& amount, const std::string& payTool = "01") {
    return ask("RequestOrder", {{"merchantId", kBillMerchant},
                                {"productId", "0000000000"},
                                {"orderAmt", amount},
                                {"orderDesc", desc},
                                {"orderRemark", testenv::kDemo},
                                {"payTool", payTool}});
  }
  // made must be the reply to an accepted order, because the payment copies its fields and the PIN
  // block is built with its order number. The card is read without a keypad, so the PIN goes in as
  // typed on the phone.
  Reply payByCard(const Reply& made) {
    const sim::TestCard& card = sim::testCards()[0];
    return send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  }

  Reply login;
};

TEST_F(BillCodesTest, ListsRegionsBillTypesUnitsAndClasses) {
  // The vectors are compared whole, so the order of the rows is checked along with their content.
  EXPECT_EQ(rows(ask("QueryProvince", {}), {"provinceid", "provincename"}),
            (std::vector<std::string>{"44,广东省", "11,北京市"}));
  EXPECT_EQ(rows(ask("QueryCity", {{"provinceid", "44"}}), {"provinceid", "cityid", "cityname"}),
            (std::vector<std::string>{"44,4403,深圳市", "44,4401,广州市"}));
  EXPECT_EQ(rows(ask("QueryPayProject", {{"provinceid", "44"}, {"cityid", "4403"}}), {"payprojectname"}),
            (std::vector<std::string>{"水费", "电费", "燃气费"}));
  EXPECT_EQ(rows(ask("QueryPayProject", {{"provinceid", "44"}, {"cityid", "4401"}}), {"payprojectname"}),
            (std::vector<std::string>{"水费", "电费"}));
  // A known city with no bill types gives an empty success. An unknown region, as in the refusals
  // below, is an error.
  EXPECT_TRUE(rows(ask("QueryPayProject", {{"provinceid", "11"}, {"cityid", "1101"}}), {"payprojectname"}).empty());
  EXPECT_EQ(rows(ask("QueryPayUnit", {{"provinceid", "44"}, {"cityid", "4403"}, {"type", "1"}}),
                 {"payunitid", "payunitname"}),
            (std::vector<std::string>{"440301,深圳市水务集团", "440302,深圳市物业代收点"}));
  auto classes = [&](const char* unit) {
    return rows(ask("QueryClassId", {{"provinceid", "44"}, {"cityid", "4403"}, {"type", "1"}, {"chargecompanycode", unit}}),
                {"productid", "productname"});
  };
  EXPECT_EQ(classes("440301"), (std::vector<std::string>{"44030101,居民生活用水", "44030102,非居民用水"}));
  // Likewise a unit may be known and have no classes.
  EXPECT_TRUE(classes("440302").empty());

  // A missing or empty field, or a region, type or unit the service does not know.
  struct Refused {
    const char* code;
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // Several rows use values that are valid alone but not together: city 4403 belongs to province
  // 44 and not 11, city 4401 does not offer type 3, and unit 440301 collects type 1 and not type
  // 2.
  const Refused refused[] = {
      {"QueryCity", {}},
      {"QueryCity", {{"provinceid", "99"}}},
      {"QueryPayProject", {{"provinceid", "11"}, {"cityid", "4403"}}},
      {"QueryPayUnit", {{"provinceid", "44"}, {"cityid", "4401"}, {"type", "3"}}},
      {"QueryPayUnit", {{"provinceid", "44"}, {"cityid", "4403"}, {"type", ""}}},
      {"QueryClassId", {{"provinceid", "44"}, {"cityid", "4403"}, {"type", "2"}, {"chargecompanycode", "440301"}}},
  };
  for (const Refused& r : refused) {
    Reply reply = ask(r.code, r.fields);
    EXPECT_EQ(reply.at("respDesc"), "请求参数错误") << r.code;
  }
}

TEST_F(BillCodesTest, TheBillOfAnAccount) {
  Reply found = balance("0755001");
  EXPECT_EQ(rows(found, {"accountName", "account", "balance", "contractNo"}),
            (std::vector<std::string>{"张三,0755001,56.78,HT0001"}));
  // This account's bill has no contract number, hence the "-" that rows puts in.
  EXPECT_EQ(rows(balance("0755002"), {"balance", "contractNo"}), (std::vector<std::string>{"12.30,-"}));
  // An account without a bill has its own message, while a unit name that does not match the code,
  // or an empty account, is a parameter error.
  EXPECT_EQ(balance("0755999").at("respDesc"), "未查询到该户号的账单");
  EXPECT_EQ(balance("0755001", "深圳供电局").at("respDesc"), "请求参数错误");
  EXPECT_EQ(balance("").at("respDesc"), "请求参数错误");
}

TEST_F(BillCodesTest, BillOrderMustNameTheOpenBillAndItsBalance) {
  // Eight fields parted by bars: class, balance in yuan, account, contract number, province, city,
  // bill type and unit code.
  const std::string desc = "44030101|56.78|0755001|HT0001|44|4403|1|440301";
  struct Case {
    std::string desc;
    const char* amount;
    const char* payTool;
    const char* respDesc;
  };
  // Most rows change one thing in the good order. Seven or nine fields are refused like a wrong
  // value, and so is class 44030102 in place of 44030101. Account 0755999 is well formed but has
  // no bill, so it gets the enquiry's message.
  const Case cases[] = {
      {desc, "5677", "01", "交易信息与订单不符"},  // a fen short
      {desc, "5679", "01", "交易信息与订单不符"},
      {"44030101|56.78|0755001||44|4403|1|440301", "5678", "01", "交易信息与订单不符"},  // contract left out
      {"44030101|56.78|0755001|HT0001|44|4403|1", "5678", "01", "交易信息与订单不符"},
      {"44030101|56.78|0755001|HT|0001|44|4403|1|440301", "5678", "01", "交易信息与订单不符"},
      {"44030102|56.78|0755001|HT0001|44|4403|1|440301", "5678", "01", "交易信息与订单不符"},
      {desc, "5678", "02", "交易信息与订单不符"},  // bills are paid by card
      {"44030101|1.00|0755999||44|4403|1|440301", "100", "01", "未查询到该户号的账单"},
      {"44030101|56.78|0755001|(null)|44|4403|1|440301", "5678", "01", "交易信息与订单不符"},  // it has one
      {"44030101|12.30|0755002||44|4403|1|440301", "1230", "01", "交易信息与订单不符"},  // "(null)" left out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc + " " + c.amount);
    EXPECT_EQ(billOrder(c.desc, c.amount, c.payTool).at("respDesc"), c.respDesc);
  }
  // The bill without a contract number is named with "(null)" in the fourth field.
  Reply plain = billOrder("44030101|12.30|0755002|(null)|44|4403|1|440301", "1230");
  EXPECT_EQ(plain.at("respCode"), "0000") << plain.at("respDesc");
  // 1 % of 1230 fen is 12.3, which rounds up to 13 and makes 1243.
  EXPECT_EQ(plain.at("realAmt"), "1243");

  Reply made = billOrder(desc, "5678");
  ASSERT_EQ(made.at("respCode"), "0000") << made.at("respDesc");
  EXPECT_EQ(made.at("merchantName"), "公共缴费");
  // Here 1 % is 56.78 fen, so 57 are added to 5678.
  EXPECT_EQ(made.at("realAmt"), "5735");  // 1 % rounded up to the fen
}

TEST_F(BillCodesTest, PayingSettlesTheBillOnce) {
  const std::string desc = "44030101|56.78|0755001|HT0001|44|4403|1|440301";
  Reply first = billOrder(desc, "5678");
  // Both orders are placed while the bill is open. Placing an order does not close the bill, so
  // the second is accepted too.
  Reply second = billOrder(desc, "5678");
  ASSERT_EQ(second.at("respCode"), "0000");
  Reply paid = payByCard(first);
  ASSERT_EQ(paid.at("respCode"), "0000") << paid.at("respDesc");
  // The message gives the amount with the fee, 5735 fen, and not the bill's 56.78 yuan.
  EXPECT_EQ(paid.at("tradeDesc"), "支付成功，金额57.35元");

  EXPECT_EQ(balance("0755001").at("respDesc"), "该户号当前无欠费");
  EXPECT_EQ(billOrder(desc, "5678").at("respDesc"), "该户号当前无欠费");
  // An order placed before the payment cannot pay the bill again.
  EXPECT_EQ(payByCard(second).at("respCode"), "2002");
  // The other account's bill stays open, so the payment settled just the bill its order named.
  EXPECT_EQ(rows(balance("0755002"), {"balance"}), (std::vector<std::string>{"12.30"}));
}

TEST_F(BillCodesTest, BillAndPaymentHelpPagesAreListed) {
  Reply note = ask("GetUserNote", {});
  ASSERT_EQ(note.at("respCode"), "0000") << note.at("respDesc");
  for (const char* id : {"TwapyMuch.info", "TwpayLittle.info", "TwapySuper.info", "TwapyFree.info", "TwPay.info",
                         "MobileAccPay.info", "publicrecharge.info", "pubreagreement.info"}) {
    // Searches the raw data text, so it does not matter where in the reply a page is listed. The
    // names must match letter for letter, including their uneven spelling.
    EXPECT_NE(note.at("data").find(std::string("/help/") + id), std::string::npos) << id;
  }
}

}  // namespace
