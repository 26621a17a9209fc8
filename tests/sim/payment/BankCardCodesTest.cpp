// The payment simulator's bank cards: the cards bound per user and purpose, unbinding
// and the settlement mark, banks and branch pages, binding a withdrawal card, and
// withdrawals of the balance with their limits and records.
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using testenv::Reply;
using testenv::Request;

// Each test sends requests through the fixture's simulator and checks the response code, then
// often reads the state back with another request, so refusals are also held to have changed
// nothing. The helpers build a request from a login reply, fill in its fields and hand back the
// reply or the rows in its data. Most tests share the demo user's login made in SetUp, and those
// about the merchant sign it in themselves. The test of the name repair runs on a database file of
// its own, because it edits that file between two runs of the simulator.
constexpr const char* kMerchant = "13700137000";
// The last four digits, 0018, are the cardTag the demo user's withdrawals must send.
constexpr const char* kDemoCard = "6222020200000000018";
constexpr const char* kBeijing = "110000";
constexpr const char* kBeijingCity = "110100";

// The data field holds JSON as text. parse throws on malformed text, so a broken reply ends the
// test with an exception.
nlohmann::json dataOf(const Reply& reply) { return nlohmann::json::parse(reply.at("data")); }

class BankCardCodesTest : public testenv::SimulatorFixture {
protected:
  // The base SetUp has to run first, since loginDemo already sends a request to the simulator.
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  // A refused request is reported here and yields an empty array. ASSERT_* cannot stand in a
  // function that returns a value, so the caller goes on with no rows.
  nlohmann::json cards(const Reply& who, const std::string& bindType = "01") {
    Request r = asUser(who, "GetBankCardList2");
    r.field("bindType", bindType).field("cardIdx", "0").field("cardNum", "100");
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    // The conditional yields a json by value, so the rows are copied out before the parsed
    // temporary is destroyed.
    return reply["respCode"] == "0000" ? dataOf(reply)["resultBean"] : nlohmann::json::array();
  }

  // offset is the number of rows already taken, not a page number.
  Reply branches(const std::string& bankId, const std::string& condition, size_t offset,
                 const std::string& city = kBeijingCity) {
    Request r = asUser(login, "GetBankBranch");
    r.field("bankId", bankId).field("bankProvinceId", kBeijing).field("bankCityId", city);
    r.field("condition", condition).field("offset", std::to_string(offset));
    return send(r);
  }

  // branchId is the twelve-digit branch number, though the field is called bankId. Binding at
  // 105110100003 later lists the card with bankId 105 and that number as branchBankId.
  Reply bind(const Reply& who, const std::string& branchId, const std::string& accountNo,
             const std::string& userType = "00") {
    Request r = asUser(who, "BankCardBind");
    r.field("bankType", "01").field("bankId", branchId).field("accountNo", accountNo).field("userType", userType);
    return send(r);
  }

  Reply withdraw(const std::string& cardIdx, const std::string& cardTag, const std::string& amount,
                 const std::string& cashType, const std::string& password = "123456") {
    return withdrawAs(login, cardIdx, cardTag, amount, cashType, password);
  }
  // amount is in fen, as text. cashType "1" asks for a real-time withdrawal and "0" for normal
  // settlement. The password goes in as the block the request makes of it, not as plain text.
  Reply withdrawAs(const Reply& who, const std::string& cardIdx, const std::string& cardTag, const std::string& amount,
                   const std::string& cashType, const std::string& password = "123456") {
    Request r = asUser(who, "KalvoCash");
    r.field("password", r.passwordBlock(password)).field("cashAmt", amount).field("cashType", cashType);
    r.field("cardIdx", cardIdx).field("cardTag", cardTag).field("mobileMac", "0000");
    return send(r);
  }

  int64_t cashAvailable() {
    Request r = asUser(login, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    // stoll throws when the amount is missing or is not a number, so a failed enquiry cannot pass
    // for a balance of zero.
    return std::stoll(send(r).at("cashAvailableAmt"));
  }

  // Counts the rows of a single reply, which is enough to tell no withdrawal from one.
  size_t withdrawalRecords() {
    Request r = asUser(login, "GetTradeRecordDeaw2");
    r.field("tradeRecordDate", "20990101").field("tradeRecordTime", "000000").field("flag", "DEAW");
    Reply reply = send(r);
    return dataOf(reply)["resultBean"].size();
  }

  // Needs the demo card still bound and first in the list. With an empty list the conversion of a
  // null to a string throws.
  std::string demoCardIdx() { return cards(login)[0]["cardIdx"]; }

  Reply login;
};

TEST_F(BankCardCodesTest, DemoUserStartsWithItsWithdrawalCardAndEveryRowKey) {
  nlohmann::json list = cards(login);
  ASSERT_EQ(list.size(), 1u);
  const nlohmann::json& card = list[0];
  EXPECT_EQ(card["accountNo"], kDemoCard);
  EXPECT_EQ(card["bankId"], "102");
  EXPECT_EQ(card["bankName"], "中国工商银行");
  EXPECT_EQ(card["name"], "演示用户");
  EXPECT_EQ(card["bankProvinceId"], kBeijing);
  EXPECT_EQ(card["bankCityId"], kBeijingCity);
  EXPECT_EQ(card["bankCity"], "北京市");
  for (const char* key : {"cardIdx", "flagInfo", "bankProvince", "branchBankId", "branchBankName", "remark"})
    EXPECT_TRUE(card.contains(key)) << key;
  // Purposes 02 and 04 are known but hold no cards: cards() itself expects 0000, so these are
  // empty successes. Purpose 03 below is refused with 1005 instead.
  EXPECT_TRUE(cards(login, "02").empty());
  EXPECT_TRUE(cards(login, "04").empty());
  Request bad = asUser(login, "GetBankCardList2");
  bad.field("bindType", "03").field("cardIdx", "0").field("cardNum", "100");
  EXPECT_EQ(send(bad)["respCode"], "1005");
}

TEST_F(BankCardCodesTest, UnbindRemovesOnlyTheUsersOwnCard) {
  const std::string idx = demoCardIdx();
  Reply merchant = send(loginRequest(kMerchant, "123456"));
  ASSERT_EQ(merchant["respCode"], "0000");
  Request other = asUser(merchant, "BankCardUnBind");
  other.field("cardIdx", idx);
  // Another user's card gets the same 2101 as a card that does not exist.
  EXPECT_EQ(send(other)["respCode"], "2101");
  EXPECT_EQ(cards(login).size(), 1u);

  Request own = asUser(login, "BankCardUnBind");
  own.field("cardIdx", idx);
  EXPECT_EQ(send(own)["respCode"], "0000");
  EXPECT_TRUE(cards(login).empty());
  EXPECT_EQ(send(own)["respCode"], "2101");  // a second delete finds nothing
}

TEST_F(BankCardCodesTest, SettlementMarkIsSetOnce) {
  // A second card is bound first, so that the later refusal to mark it comes from the mark already
  // set and not from a missing card.
  ASSERT_EQ(bind(login, "105110100001", "6217000987654321098")["respCode"], "0000");
  auto mark = [&](const std::string& accountNo) {
    Request r = asUser(login, "BankCardBindTX");
    r.field("accountNo", accountNo);
    return send(r)["respCode"];
  };
  EXPECT_EQ(mark("6222020200000000018"), "0000");
  EXPECT_EQ(cards(login)[0]["flagInfo"], "01");
  // The mark does not move to another card: once the demo card has it, a different bound card gets
  // 2102. A number that is not bound still gets 2101, even with the mark taken.
  EXPECT_EQ(mark("6217000987654321098"), "2102");
  EXPECT_EQ(mark("6200000000000000000"), "2101");
}

TEST_F(BankCardCodesTest, BanksAndBranchPagesWithKeyword) {
  Reply banks = send(asUser(login, "GetBankHeadQuarter"));
  ASSERT_EQ(banks["respCode"], "0000");
  std::set<std::string> ids;
  // The parsed document needs a name. operator[] returns a reference into it, and a range-for over
  // a temporary's element would be left with a dangling reference.
  const nlohmann::json bankData = dataOf(banks);
  for (const auto& bank : bankData["resultBean"]) ids.insert(bank["bankId"].get<std::string>());
  EXPECT_EQ(ids.size(), 22u);
  EXPECT_TRUE(ids.count("105") && ids.count("671"));

  std::vector<std::string> all;
  // Walks the pages by adding the rows received to the offset until isLast is "1". Twenty-five
  // branches, for instance, would come as 10, 10 and 5 rows at offsets 0, 10 and 20.
  for (size_t offset = 0;; ) {
    Reply page = branches("105", "", offset);
    ASSERT_EQ(page["respCode"], "0000") << page["respDesc"];
    nlohmann::json data = dataOf(page);
    // In a branch row bankId and bankName are the branch's own, not those of the bank it belongs
    // to.
    for (const auto& row : data["resultBean"]) all.push_back(row["bankId"]);
    offset += data["resultBean"].size();
    ASSERT_LE(data["resultBean"].size(), 10u);
    if (data["summary"]["isLast"] == "1") break;
    // A page that is not the last must be full. This also ends the loop if the service keeps
    // sending empty pages, where the offset would stand still.
    ASSERT_EQ(data["resultBean"].size(), 10u);
  }
  EXPECT_GE(all.size(), 25u);
  // As a set the numbers keep their count, so no branch was repeated from one page to the next.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());

  nlohmann::json found = dataOf(branches("105", "中关村", 0));
  ASSERT_EQ(found["resultBean"].size(), 1u);
  EXPECT_EQ(found["resultBean"][0]["bankName"], "中国建设银行北京中关村支行");
  EXPECT_EQ(found["summary"]["isLast"], "1");
  // An unknown bank is refused, not answered with an empty page.
  EXPECT_EQ(branches("999", "", 0)["respCode"], "1005");
}

TEST_F(BankCardCodesTest, BindRefusesUnknownBranchBadNumberAndDuplicate) {
  // The account number is acceptable here, so the refusal can only come from the branch. The cases
  // below keep a known branch and vary the number or the user type.
  EXPECT_EQ(bind(login, "105110199999", "6217000987654321098")["respCode"], "2103");
  // Fourteen digits are too few, and the 21 of the next case too many. The third number has 19
  // characters but contains a letter.
  EXPECT_EQ(bind(login, "105110100003", "62170009876543")["respCode"], "2104");
  EXPECT_EQ(bind(login, "105110100003", "621700098765432109812")["respCode"], "2104");
  EXPECT_EQ(bind(login, "105110100003", "62170009876543210a8")["respCode"], "2104");
  EXPECT_EQ(bind(login, "105110100003", "6217000987654321098", "01")["respCode"], "1005");  // not a merchant
  EXPECT_EQ(bind(login, "105110100003", kDemoCard)["respCode"], "2105");
  ASSERT_EQ(bind(login, "105110100003", "621700098765432")["respCode"], "0000");  // 15 digits
  nlohmann::json list = cards(login);
  // The demo card and the 15-digit one: none of the refused attempts left a row behind.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["name"], "演示用户");
  EXPECT_EQ(list[1]["bankId"], "105");
  EXPECT_EQ(list[1]["branchBankId"], "105110100003");
}

// The merchant's names as the user query defines them: the real name its legal person's,
// the customer name the enterprise's; an enterprise account ("01") is bound in the
// enterprise's name, a personal one in the legal person's.
TEST_F(BankCardCodesTest, MerchantBindsInTheEnterpriseOrLegalPersonsName) {
  Reply merchant = send(loginRequest(kMerchant, "123456"));
  ASSERT_EQ(merchant["respCode"], "0000");
  Reply info = send(asUser(merchant, "UserInfoQuery"));
  ASSERT_EQ(info["respCode"], "0000");
  const nlohmann::json bean = dataOf(info)["resultBean"];
  EXPECT_EQ(bean["realName"], "商户法人");
  EXPECT_EQ(bean["customerName"], "演示商贸有限公司");
  // Both accounts are bound at the same branch, so the user type is what decides the name. The
  // list keeps the order of binding, which puts the enterprise account first.
  ASSERT_EQ(bind(merchant, "102110100001", "6225880123456789012", "01")["respCode"], "0000");
  ASSERT_EQ(bind(merchant, "102110100001", "6217000987654321098", "00")["respCode"], "0000");
  nlohmann::json list = cards(merchant);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["name"], "演示商贸有限公司");
  EXPECT_EQ(list[1]["name"], "商户法人");
}

// SetUp and TearDown replace the fixture's own, so no simulator runs until the test starts one on
// the file.
class MerchantNamesFileTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The process id keeps test processes running at the same time out of each other's folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-merchant-" + std::to_string(::getpid()));
  // Members are initialised in the order they are declared, so folder must stay above file.
  std::filesystem::path file = folder / "paysim.sqlite";
};

// A file made while the simulator wrote the merchant's names crossed gets them back the
// right way round when it is opened.
TEST_F(MerchantNamesFileTest, CrossedNamesOfAnEarlierFileArePutRight) {
  // Both names joined into one text, so a single comparison checks the two columns and which name
  // is in which.
  const std::string names = "SELECT real_name || '/' || customer_name FROM users WHERE mobile_no = '13700137000'";
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  // Stopped before the file is edited directly, so the edit does not run beside a live simulator.
  simulator->stop();
  ASSERT_EQ(testenv::sqlText(file, names), "商户法人/演示商贸有限公司");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const char* crossed =
      "UPDATE users SET real_name = '演示商贸有限公司', customer_name = '商户法人' WHERE mobile_no = '13700137000'";
  ASSERT_EQ(sqlite3_exec(db, crossed, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  // Starting again on the edited file is the step that must put the names back.
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  Reply merchant = send(loginRequest(kMerchant, "123456"));
  ASSERT_EQ(merchant["respCode"], "0000");
  const nlohmann::json bean = dataOf(send(asUser(merchant, "UserInfoQuery")))["resultBean"];
  EXPECT_EQ(bean["realName"], "商户法人");
  EXPECT_EQ(bean["customerName"], "演示商贸有限公司");
  // The names are read once through the service and once from the file after the stop, which shows
  // that the repair was stored and not just made up for the reply.
  simulator->stop();
  EXPECT_EQ(testenv::sqlText(file, names), "商户法人/演示商贸有限公司");
}

TEST_F(BankCardCodesTest, WithdrawalDebitsOnceAndKeepsARecord) {
  const std::string idx = demoCardIdx();
  ASSERT_EQ(cashAvailable(), 80000);
  // A wrong password must neither debit the account nor leave a record. Both are checked before
  // the good withdrawal, so its 80000 - 10000 = 70000 starts from an untouched balance.
  Reply wrong = withdraw(idx, "0018", "10000", "0", "654321");
  EXPECT_EQ(wrong["respCode"], "2009");
  EXPECT_EQ(wrong["respDesc"], "账户登录密码错误");
  EXPECT_EQ(cashAvailable(), 80000);
  EXPECT_EQ(withdrawalRecords(), 0u);

  Reply done = withdraw(idx, "0018", "10000", "0");
  ASSERT_EQ(done["respCode"], "0000") << done["respDesc"];
  EXPECT_EQ(cashAvailable(), 70000);
  EXPECT_EQ(withdrawalRecords(), 1u);
}

TEST_F(BankCardCodesTest, WithdrawalRefusalsLeaveTheBalance) {
  const std::string idx = demoCardIdx();
  struct Case {
    // Each row spoils one thing. 80001 is one fen over the balance. 500001 exceeds both the
    // balance and the single limit and gets 2108, so for a real-time withdrawal the limit is
    // checked ahead of the balance.
    std::string cardIdx, cardTag, amount, cashType, code;
  } cases[] = {
      {idx, "0018", "0", "0", "2107"},
      {idx, "0018", "80001", "0", "2109"},          // more than may be withdrawn
      {idx, "0018", "500001", "1", "2108"},         // over the real-time limit of one withdrawal
      {idx, "1234", "100", "0", "1005"},            // another card's tag
      {"999999", "0018", "100", "0", "2101"},       // no such card
      {idx, "0018", "100", "2", "1005"},            // no such kind
      {idx, "0018", "1.00", "0", "1005"},           // fen are whole numbers
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withdraw(c.cardIdx, c.cardTag, c.amount, c.cashType)["respCode"], c.code) << c.amount << " " << c.cashType;
  }
  // Checked once after all the cases, since a single debit or record among them would show here.
  EXPECT_EQ(cashAvailable(), 80000);
  EXPECT_EQ(withdrawalRecords(), 0u);
}

TEST_F(BankCardCodesTest, RealTimeWithdrawalsStayWithinTheDaysLimit) {
  // The merchant may take 200.00 yuan a day out in real time.
  Reply merchant = send(loginRequest(kMerchant, "123456"));
  ASSERT_EQ(bind(merchant, "102110100001", "6225880123456789012", "01")["respCode"], "0000");
  // The merchant starts with no cards, so the first row is the one just bound. Its number ends in
  // 9012, the tag used below.
  const std::string idx = cards(merchant)[0]["cardIdx"];
  EXPECT_EQ(withdrawAs(merchant, idx, "9012", "15000", "1")["respCode"], "0000");
  // 15000 + 5001 = 20001 is one fen over the day's 20000. The refused amount is not counted, so
  // 5000 still fits afterwards and the limit may be reached exactly.
  EXPECT_EQ(withdrawAs(merchant, idx, "9012", "5001", "1")["respCode"], "2110");
  EXPECT_EQ(withdrawAs(merchant, idx, "9012", "5000", "1")["respCode"], "0000");
  EXPECT_EQ(withdrawAs(merchant, idx, "9012", "10000", "0")["respCode"], "0000");  // normal settlement has no day limit
  // The limit is used up by now, so the 10000 accepted after the clock moves on shows that the
  // count starts afresh the next day.
  advance(std::chrono::hours(24));
  merchant = send(loginRequest(kMerchant, "123456"));
  EXPECT_EQ(withdrawAs(merchant, idx, "9012", "10000", "1")["respCode"], "0000");
}

}  // namespace
