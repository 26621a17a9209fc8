// The payment simulator against guessing and replaying on loopback: captured and old
// envelopes, wrong passwords, wrong PINs and SMS codes asked for again and again, another
// user's signature, and the card numbers of an older database file.
#include "sim/TestCards.h"
#include "sim/payment/BankBranches.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using testenv::Reply;
using testenv::Request;

constexpr const char* kGuessNoOrder = "0000000000000000";

class GuessingLimitsTest : public testenv::SimulatorFixture {
protected:
  // A card-balance enquiry with the PIN typed for the card.
  Reply balanceWithPin(const Reply& login, const sim::TestCard& card, const std::string& pin) {
    testenv::CardRead read = testenv::readCard(card, pin, false);
    Request r = asUser(login, "BankCardBalance");
    r.field("cardInfo", read.cardInfo).field("cardPassword", r.pinBlock(kGuessNoOrder, pin));
    r.field("transLogNo", testenv::nextTraceNumber()).field("orderId", kGuessNoOrder).field("icData", read.icData);
    r.field("cardType", read.cardType).field("serialNum", read.serialNum);
    return send(r);
  }

  Reply askCode(const std::string& mobile, const std::string& appType) {
    Request r{.code = "GetMobileMac", .phone = mobile, .mobileNo = mobile};
    r.field("appType", appType);
    return send(r);
  }

  std::pair<int, std::string> get(const std::string& path) {
    httplib::SSLClient http("127.0.0.1", simulator->port());
    http.set_ca_cert_path((testenv::keyFolder() / "ca.pem").c_str());
    http.enable_server_certificate_verification(true);
    auto result = http.Get(path);
    if (!result) return {-1, httplib::to_string(result.error())};
    return {result->status, result->body};
  }
};

TEST_F(GuessingLimitsTest, ACapturedOrOldEnvelopeIsRefused) {
  // The same login envelope twice: the second is a replay.
  const std::string captured = testenv::signedEnvelope(loginRequest(testenv::kDemo, "123456"), testenv::kKey);
  EXPECT_EQ(client->postXml(captured)["respCode"], "0000");
  Reply replayed = client->postXml(captured);
  EXPECT_EQ(replayed["respCode"], "9994");
  EXPECT_EQ(replayed["respDesc"], "重复的交易请求");

  // Dated by a clock too far off the service's, either way; a little off is fine.
  struct Case {
    const char* what;
    std::string date, time, respCode;
  };
  const Case cases[] = {
      {"a captured envelope of 2020", "20200101", "100000", "9993"},
      {"eleven minutes ahead", "20260115", "101100", "9993"},
      {"eleven minutes late", "20260115", "094900", "9993"},
      {"a date that does not exist", "20260230", "100000", "9997"},
      {"nine minutes late", "20260115", "095100", "0000"},
      {"nine minutes ahead", "20260115", "100900", "0000"},
  };
  for (const Case& c : cases) {
    Request r = loginRequest(testenv::kDemo, "123456");
    r.transDate = c.date;
    r.transTime = c.time;
    r.fields[1].second = r.passwordBlock("123456");  // the block is bound to the date and time
    EXPECT_EQ(send(r)["respCode"], c.respCode) << c.what;
  }

  // A request refused for an expired session may come again with its trace number once
  // the user has signed in again, as the client replays it.
  Reply login = loginDemo();
  Request enquiry = asUser(login, "KalvoAcctEnquiry");
  enquiry.field("acctType", "00").field("transLogNo", "777777");
  Request stale = enquiry;
  stale.token = "expiredtoken0000";
  EXPECT_EQ(send(stale)["respCode"], "0001");
  EXPECT_EQ(send(enquiry)["respCode"], "0000");
  EXPECT_EQ(send(enquiry)["respCode"], "9994");
  // The next day the device's counter may meet the number again.
  advance(std::chrono::hours(24));
  login = loginDemo();
  Request tomorrow = asUser(login, "KalvoAcctEnquiry");
  tomorrow.field("acctType", "00").field("transLogNo", "777777");
  EXPECT_EQ(send(tomorrow)["respCode"], "0000");
}

TEST_F(GuessingLimitsTest, WrongPasswordsLockTheLoginForHalfAnHour) {
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(send(loginRequest(testenv::kDemo, "000000"))["respCode"], "1001") << i;
  // A right password clears the count.
  Reply login = loginDemo();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(send(loginRequest(testenv::kDemo, "000000"))["respCode"], "1001") << i;
  Reply fifth = send(loginRequest(testenv::kDemo, "000000"));
  EXPECT_EQ(fifth["respCode"], "1014");
  EXPECT_EQ(fifth["respDesc"], "密码错误次数过多，账户已锁定，请30分钟后再试");
  // Locked: the right password is refused too, at login and where a payment asks for it.
  EXPECT_EQ(send(loginRequest(testenv::kDemo, "123456"))["respCode"], "1014");
  Request order = asUser(login, "RequestOrder");
  order.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", "100");
  order.field("orderDesc", "测试订单").field("orderRemark", "").field("payTool", "02");
  Reply made = send(order);
  ASSERT_EQ(made["respCode"], "0000");
  Request code = asUser(login, "GetMobileMac");
  code.field("appType", "KalvoCash");
  ASSERT_EQ(send(code)["respCode"], "0000");
  Request pay = asUser(login, "KalvoAcctPay");
  pay.field("acctType", "00").field("password", pay.passwordBlock("123456"));
  pay.field("mobileMac", simulator->smsCode(testenv::kDemo, "KalvoCash").value_or(""));
  pay.field("merchantId", made["merchantId"]).field("productId", made["productId"]);
  pay.field("orderAmt", made["orderAmt"]).field("orderId", made["orderId"]).field("provname", "").field("cityname", "");
  EXPECT_EQ(send(pay)["respCode"], "1014");
  // Another user is not affected; half an hour later the login opens again.
  EXPECT_EQ(send(loginRequest(sim::payment::kPayeeMobileNo, "123456"))["respCode"], "0000");
  advance(std::chrono::minutes(29));
  EXPECT_EQ(send(loginRequest(testenv::kDemo, "123456"))["respCode"], "1014");
  advance(std::chrono::minutes(1));
  EXPECT_EQ(loginDemo()["respCode"], "0000");
}

TEST_F(GuessingLimitsTest, ThreeWrongPinsBlockTheCardUntilTheNextDay) {
  const sim::TestCard& card = sim::testCards()[0];
  const sim::TestCard& other = sim::testCards()[1];
  Reply login = loginDemo();
  EXPECT_EQ(balanceWithPin(login, card, "000000")["respCode"], "2006");
  EXPECT_EQ(balanceWithPin(login, card, "000000")["respCode"], "2006");
  Reply third = balanceWithPin(login, card, "000000");
  EXPECT_EQ(third["respCode"], "2015");
  EXPECT_EQ(third["respDesc"], "银行卡密码错误次数超限，该卡今日已锁定");
  EXPECT_EQ(balanceWithPin(login, card, card.pin)["respCode"], "2015");
  EXPECT_EQ(balanceWithPin(login, other, other.pin)["respCode"], "0000");
  // 10:00 on the 15th: blocked until midnight, China time.
  advance(std::chrono::hours(13) + std::chrono::minutes(59));
  login = loginDemo();
  EXPECT_EQ(balanceWithPin(login, card, card.pin)["respCode"], "2015");
  advance(std::chrono::minutes(1));
  login = loginDemo();
  EXPECT_EQ(balanceWithPin(login, card, card.pin)["respCode"], "0000");
}

TEST_F(GuessingLimitsTest, SmsCodesForOneNumberAreSpaced) {
  const std::string mobile = "13911112222";
  EXPECT_EQ(askCode(mobile, "UserRegister")["respCode"], "0000");
  Reply again = askCode(mobile, "UserRegister");
  EXPECT_EQ(again["respCode"], "1015");
  EXPECT_EQ(again["respDesc"], "短信验证码发送过于频繁，请稍后再试");
  EXPECT_EQ(askCode("13911113333", "UserRegister")["respCode"], "0000");
  advance(std::chrono::seconds(49));
  EXPECT_EQ(askCode(mobile, "UserRegister")["respCode"], "1015");
  advance(std::chrono::seconds(1));
  EXPECT_EQ(askCode(mobile, "UserRegister")["respCode"], "0000");
  EXPECT_EQ(sms.size(), 3u);

  // A code that was used lets the next be asked for at once: two balance payments in a row.
  Reply login = loginDemo();
  for (int i = 0; i < 2; ++i) {
    Request order = asUser(login, "RequestOrder");
    order.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", "100");
    order.field("orderDesc", "测试订单").field("orderRemark", "").field("payTool", "02");
    Reply made = send(order);
    Request code = asUser(login, "GetMobileMac");
    code.field("appType", "KalvoCash");
    ASSERT_EQ(send(code)["respCode"], "0000") << i;
    Request pay = asUser(login, "KalvoAcctPay");
    pay.field("acctType", "00").field("password", pay.passwordBlock("123456"));
    pay.field("mobileMac", simulator->smsCode(testenv::kDemo, "KalvoCash").value_or(""));
    pay.field("merchantId", made["merchantId"]).field("productId", made["productId"]);
    pay.field("orderAmt", made["orderAmt"]).field("orderId", made["orderId"]).field("provname", "").field("cityname", "");
    EXPECT_EQ(send(pay)["respCode"], "0000") << i;
  }
}

TEST_F(GuessingLimitsTest, ASignatureIsServedOnlyToTheOwnerOfItsOrder) {
  Reply owner = loginDemo();
  Reply stranger = send(loginRequest(sim::payment::kPayeeMobileNo, "123456"));
  ASSERT_EQ(stranger["respCode"], "0000");
  Request order = asUser(owner, "RequestOrder");
  order.field("merchantId", "0003000001").field("productId", "0000000000").field("orderAmt", "100");
  order.field("orderDesc", testenv::kDemo).field("orderRemark", "测试订单").field("payTool", "01");
  Reply made = send(order);
  ASSERT_EQ(made["respCode"], "0000");
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "signature";
  Request upload = asUser(owner, "UserSignatureUpload");
  upload.field("orderId", made["orderId"]).field("merchantId", made["merchantId"]);
  upload.field("longitude", "0").field("latitude", "0").field("signPicAscii", testenv::hex(png));
  upload.field("picSign", testenv::md5Upper(png));
  ASSERT_EQ(send(upload)["respCode"], "0000");

  const std::string path = "/signature/" + made["orderId"] + ".png";
  EXPECT_EQ(get(path).first, 404) << "without a token";
  EXPECT_EQ(get(path + "?token=" + stranger["token"]).first, 404) << "another user's token";
  EXPECT_EQ(get(path + "?token=0000").first, 404) << "no session";
  auto mine = get(path + "?token=" + owner["token"]);
  EXPECT_EQ(mine.first, 200);
  EXPECT_EQ(mine.second, png);
  // Once the session has ended the address serves nothing.
  simulator->expireAllSessions();
  EXPECT_EQ(get(path + "?token=" + owner["token"]).first, 404);
}


class StoredCardNumbersTest : public GuessingLimitsTest {
protected:
  void SetUp() override {}
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-cards-" + std::to_string(::getpid()));
  std::filesystem::path file = folder / "paysim.sqlite";

  std::string fileBytes() {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The card list and the device list as the client receives them.
  std::pair<nlohmann::json, nlohmann::json> lists() {
    Reply login = loginDemo();
    Request cards = asUser(login, "GetBankCardList2");
    cards.field("bindType", "01").field("cardNum", "10").field("cardIdx", "0");
    Request devices = asUser(login, "QueryBindTerminalAndCard");
    return {nlohmann::json::parse(send(cards)["data"], nullptr, false),
            nlohmann::json::parse(send(devices)["data"], nullptr, false)};
  }
};

TEST_F(StoredCardNumbersTest, NoTableHoldsAFullCardNumberAndTheClientGetsWhatItDid) {
  const std::string demoCard = "6222020200000000018";
  const std::string bound = "6217000010000000004";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  auto [cardsBefore, devicesBefore] = lists();
  ASSERT_EQ(cardsBefore["resultBean"].size(), 1u);
  EXPECT_EQ(cardsBefore["resultBean"][0]["accountNo"], demoCard);
  EXPECT_EQ(devicesBefore["resultBean"][0]["accountNo"], "622202*********0018");
  simulator->stop();
  EXPECT_EQ(fileBytes().find(demoCard), std::string::npos);

  // A file of an earlier version with the numbers in clear: converted when opened, and
  // the client receives the same lists.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "UPDATE devices SET account_no = '" + demoCard + "'; UPDATE bank_cards SET account_no = '" + demoCard +
      "'; UPDATE bound_cards SET account_no = '" + demoCard + "', account_sealed = ''; "
      "INSERT INTO bound_cards(customer_id, bind_type, account_no, holder_name, branch_id, bound_at) "
      "SELECT customer_id, '01', '" + bound + "', real_name, '" + std::string(sim::payment::kDemoCardBranchId) + "', '20260101000000' FROM users "
      "WHERE mobile_no = '13800138000';";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_NE(fileBytes().find(demoCard), std::string::npos);

  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  auto [cards, devices] = lists();
  ASSERT_EQ(cards["resultBean"].size(), 2u);
  EXPECT_EQ(cards["resultBean"][0]["accountNo"], demoCard);
  EXPECT_EQ(cards["resultBean"][1]["accountNo"], bound);
  EXPECT_EQ(devices, devicesBefore);
  simulator->stop();
  EXPECT_EQ(testenv::sqlText(file, "SELECT account_no FROM bank_cards"), "622202*********0018");
  EXPECT_EQ(testenv::sqlText(file, "SELECT COUNT(*) FROM bound_cards WHERE account_no LIKE 'hmac:%'"), "2");
  // The conversion runs again without harm.
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  EXPECT_EQ(lists().first, cards);
  simulator->stop();
  // Nor do the pages that held the old values keep them.
  const std::string bytes = fileBytes();
  EXPECT_EQ(bytes.find(demoCard), std::string::npos);
  EXPECT_EQ(bytes.find(bound), std::string::npos);
}

}  // namespace
