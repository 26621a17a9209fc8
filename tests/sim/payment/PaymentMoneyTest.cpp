// The payment simulator moving money: orders paid by card (PIN typed on the phone or on
// the reader's keypad) and from the balance, what every refusal leaves untouched, the
// records of paid orders page by page, signatures and slips, the chip readers' keys,
// and face-to-face collection.
#include "sim/TestCards.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace {

using testenv::CardRead;
using testenv::hex;
using testenv::readCard;
using testenv::kDemo;
using testenv::Reply;
using testenv::Request;

const sim::TestCard& stripeCard() { return sim::testCards()[0]; }  // PIN 123456, 5000.00
const sim::TestCard& chipCard() { return sim::testCards()[1]; }    // PIN 123456, 10000.00
const sim::TestCard& poorStripe() { return sim::testCards()[2]; }  // PIN 654321, 10.00
const sim::TestCard& poorChip() { return sim::testCards()[3]; }    // PIN 888888, 0.50

constexpr const char* kNoOrder = "0000000000000000";

void setField(Request& request, const std::string& name, const std::string& value) {
  for (auto& field : request.fields)
    if (field.first == name) field.second = value;
}

class PaymentMoneyTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    login = loginDemo();
  }

  Reply order(const std::string& merchantId, const std::string& productId, const std::string& amount,
              const std::string& payTool = "01", const std::string& remark = "",
              const std::string& desc = "测试订单") {
    Request r = asUser(login, "RequestOrder");
    r.field("merchantId", merchantId).field("productId", productId).field("orderAmt", amount);
    r.field("orderDesc", desc).field("orderRemark", remark).field("payTool", payTool);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return reply;
  }
  Reply serviceOrder(const std::string& amount, const std::string& payTool = "01") {
    return order("0002000001", "0000000000", amount, payTool);
  }

  Request cardPay(const Reply& made, const CardRead& read) {
    return testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, read);
  }

  std::string paySmsCode() {
    // An unused code's successor is refused for 50 seconds.
    advance(std::chrono::seconds(50));
    Request r = asUser(login, "GetMobileMac");
    r.field("appType", "KalvoCash");
    EXPECT_EQ(send(r)["respCode"], "0000");
    return simulator->smsCode(kDemo, "KalvoCash").value_or("");
  }

  Request accountPay(const Reply& made, const std::string& password, const std::string& smsCode) {
    Request r = asUser(login, "KalvoAcctPay");
    r.field("acctType", "00").field("password", r.passwordBlock(password)).field("mobileMac", smsCode);
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("provname", "").field("cityname", "");
    return r;
  }

  Reply cardBalanceReply(const sim::TestCard& card) {
    CardRead read = readCard(card, card.pin, false);
    Request r = asUser(login, "BankCardBalance");
    r.field("cardInfo", read.cardInfo).field("cardPassword", r.pinBlock(kNoOrder, card.pin));
    r.field("transLogNo", testenv::nextTraceNumber()).field("orderId", kNoOrder).field("icData", read.icData);
    r.field("cardType", read.cardType).field("serialNum", read.serialNum);
    return send(r);
  }

  // Everything a payment may move: each card's bank balance, the account balance and
  // the number of records of each kind.
  std::vector<std::string> money() {
    std::vector<std::string> state;
    for (const sim::TestCard& card : sim::testCards()) state.push_back(cardBalanceReply(card)["balance"]);
    Request enquiry = asUser(login, "KalvoAcctEnquiry");
    enquiry.field("acctType", "00");
    Reply account = send(enquiry);
    state.push_back(account["availableAmt"] + "/" + account["cashAvailableAmt"]);
    for (const char* code : {"GetTradeRecordIn2", "GetTradeRecordOut2", "GetTradeRecordDetail2"}) {
      state.push_back(std::to_string(recordPage(code, "20991231", "235959")["resultBean"].size()));
    }
    return state;
  }

  nlohmann::json recordPage(const std::string& code, const std::string& date, const std::string& time) {
    Request r = asUser(login, code);
    r.field("tradeRecordDate", date).field("tradeRecordTime", time);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << code << " " << reply["respDesc"];
    return nlohmann::json::parse(reply["data"], nullptr, false);
  }

  Reply login;
};

// The value of a "caption|value|" field.
std::string valueOf(const nlohmann::json& row, const char* key) {
  std::string text = row.value(key, std::string());
  size_t first = text.find('|');
  if (first == std::string::npos) return "";
  size_t second = text.find('|', first + 1);
  return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

TEST_F(PaymentMoneyTest, OrdersArePaidByCardOrFromTheBalanceAndTheMoneyMovesOnce) {
  struct Case {
    const char* what;
    const char* merchantId;
    const char* productId;
    const char* amount;
    const sim::TestCard* card;  // none: from the balance
    bool keypad;
    int64_t realAmt;       // the order amount and its fee
    int64_t cardDelta;     // on the card's bank account
    int64_t balanceDelta;  // on the user's available balance
    const char* recordCode;
  };
  const Case cases[] = {
      {"stripe card, PIN on the phone", "0002000001", "0000000000", "1050", &stripeCard(), false, 1050, -1050, 0,
       "GetTradeRecordDetail2"},
      {"chip card, PIN on the reader's keypad", "0002000001", "0000000000", "2000", &chipCard(), true, 2000, -2000, 0,
       "GetTradeRecordDetail2"},
      {"collection with its fee, credited to the collector", "0003000001", "0000000001", "1250", &chipCard(), false,
       1257, -1257, 1250, "GetTradeRecordIn2"},
      {"from the balance", "0002000001", "0000000000", "30000", nullptr, false, 30000, 0, -30000,
       "GetTradeRecordOut2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A collection names its collector, the user itself.
    const std::string desc = sim::payment::isCollectionMerchant(c.merchantId) ? kDemo : "测试订单";
    Reply made = order(c.merchantId, c.productId, c.amount, c.card ? "01" : "02", "", desc);
    ASSERT_EQ(made["realAmt"], std::to_string(c.realAmt));
    const std::vector<std::string> before = money();
    Reply paid;
    if (c.card) {
      paid = send(cardPay(made, readCard(*c.card, c.card->pin, c.keypad)));
    } else {
      paid = send(accountPay(made, "123456", paySmsCode()));
    }
    ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
    EXPECT_EQ(paid["orderId"], made["orderId"]);
    EXPECT_EQ(paid["realAmt"], std::to_string(c.realAmt));
    EXPECT_FALSE(paid["tradeDesc"].empty());
    if (c.card) {
      // A chip read gets the issuer's authentication data to write back; a stripe read none.
      if (c.card->chip) {
        EXPECT_EQ(paid["icData"].substr(0, 4), "910a");
        EXPECT_EQ(paid["icData"].size(), 24u);
      } else {
        EXPECT_EQ(paid["icData"], "");
      }
    }
    const std::vector<std::string> after = money();
    const size_t cardIndex = c.card ? size_t(c.card - sim::testCards().data()) : 0;
    if (c.card) {
      EXPECT_EQ(std::stoll(after[cardIndex]) - std::stoll(before[cardIndex]), c.cardDelta);
    }
    // The account follows the cards' balances.
    const size_t account = sim::testCards().size();
    const int64_t availableBefore = std::stoll(before[account]);
    const int64_t availableAfter = std::stoll(after[account]);
    EXPECT_EQ(availableAfter - availableBefore, c.balanceDelta);
    // The withdrawable part never exceeds what is left.
    EXPECT_LE(std::stoll(after[account].substr(after[account].find('/') + 1)), availableAfter);

    // The order is paid once: a second payment is refused and moves nothing.
    Reply again = c.card ? send(cardPay(made, readCard(*c.card, c.card->pin, c.keypad)))
                         : send(accountPay(made, "123456", paySmsCode()));
    EXPECT_EQ(again["respCode"], "2002");
    EXPECT_EQ(money(), after);

    // The payment is the newest record of its kind.
    nlohmann::json page = recordPage(c.recordCode, "20991231", "235959");
    ASSERT_FALSE(page["resultBean"].empty());
    const nlohmann::json& row = page["resultBean"][0];
    EXPECT_EQ(valueOf(row, "orderId"), made["orderId"]);
    EXPECT_EQ(valueOf(row, "amount"), std::to_string(c.realAmt));
    EXPECT_EQ(valueOf(row, "bizAmount"), c.amount);
    EXPECT_EQ(valueOf(row, "payType"), c.card ? "01" : "02");
    advance(std::chrono::seconds(1));
  }
}

TEST_F(PaymentMoneyTest, CardBalanceEnquiryNeedsTheCardsPin) {
  Reply reply = cardBalanceReply(chipCard());
  EXPECT_EQ(reply["respCode"], "0000");
  EXPECT_EQ(reply["balance"], "1000000");
  EXPECT_EQ(reply["icData"].substr(0, 4), "910a");
  EXPECT_EQ(cardBalanceReply(stripeCard())["icData"], "");

  CardRead read = readCard(stripeCard(), "111111", false);
  Request wrong = asUser(login, "BankCardBalance");
  wrong.field("cardInfo", read.cardInfo).field("cardPassword", wrong.pinBlock(kNoOrder, "111111"));
  wrong.field("orderId", kNoOrder).field("icData", "");
  Reply refused = send(wrong);
  EXPECT_EQ(refused["respCode"], "2006");
  EXPECT_EQ(refused["respDesc"], "银行卡密码错误");
  EXPECT_EQ(refused.count("balance"), 0u);
}

TEST_F(PaymentMoneyTest, RefusedPaymentsLeaveEveryAccountAsItWas) {
  struct Case {
    const char* what;
    std::function<Request(const Reply& order)> request;
    const char* respCode;
    const char* amount = "1050";
  };
  const Case cases[] = {
      {"wrong PIN on the phone",
       [this](const Reply& o) { return cardPay(o, readCard(stripeCard(), "123457", false)); }, "2006"},
      {"wrong PIN on the reader's keypad",
       [this](const Reply& o) { return cardPay(o, readCard(chipCard(), "654321", true)); }, "2006"},
      {"another card's PIN",
       [this](const Reply& o) { return cardPay(o, readCard(poorStripe(), stripeCard().pin, false)); },
       "2006"},
      {"PIN block bound to another order",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "cardPassword", r.pinBlock(kNoOrder, stripeCard().pin));
         return r;
       },
       "9995"},
      {"PIN block empty (none could be made)",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "cardPassword", "");
         return r;
       },
       "9995"},
      {"amount not the order's",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "orderAmt", "1049");
         return r;
       },
       "2004"},
      {"amount as decimal text",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "orderAmt", "10.50");
         return r;
       },
       "2004"},
      {"another merchant",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "merchantId", "0002000012");
         return r;
       },
       "2003"},
      {"unknown order",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "orderId", "20260115999999999999");
         return r;
       },
       "2001"},
      {"unknown card",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "cardInfo", "FF000004" + std::string(8, 'A'));
         return r;
       },
       "2005"},
      {"plain card number instead of a card record",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "cardInfo", stripeCard().pan);
         return r;
       },
       "2005"},
      {"chip data from a stripe card",
       [this](const Reply& o) {
         Request r = cardPay(o, readCard(stripeCard(), stripeCard().pin, false));
         setField(r, "icData", "9f2608a1b2c3d4e5f60718");
         return r;
       },
       "2014"},
      {"card without the money",
       [this](const Reply& o) { return cardPay(o, readCard(poorChip(), poorChip().pin, true)); }, "2007"},
      {"wrong SMS code",
       [this](const Reply& o) {
         const std::string code = paySmsCode();
         return accountPay(o, "123456", code == "000000" ? "111111" : "000000");
       },
       "1003"},
      {"SMS code of another purpose",
       [this](const Reply& o) {
         Request r = asUser(login, "GetMobileMac");
         r.field("appType", "UserUpdatePwd");
         send(r);
         return accountPay(o, "123456", simulator->smsCode(kDemo, "UserUpdatePwd").value_or(""));
       },
       "1003"},
      {"wrong login password", [this](const Reply& o) { return accountPay(o, "654321", paySmsCode()); },
       "2009"},
      {"balance below the amount", [this](const Reply& o) { return accountPay(o, "123456", paySmsCode()); },
       "2008", "100001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reply made = serviceOrder(c.amount);
    const std::vector<std::string> before = money();
    Reply reply = send(c.request(made));
    EXPECT_EQ(reply["respCode"], c.respCode) << reply["respDesc"];
    EXPECT_FALSE(reply["respDesc"].empty());
    EXPECT_EQ(money(), before);
  }
  // A refused payment leaves the order payable.
  Reply made = serviceOrder("1050");
  EXPECT_EQ(send(cardPay(made, readCard(stripeCard(), "000001", false)))["respCode"], "2006");
  EXPECT_EQ(send(cardPay(made, readCard(stripeCard(), stripeCard().pin, false)))["respCode"], "0000");
}

TEST_F(PaymentMoneyTest, TheSmsCodeConfirmsOneBalancePayment) {
  Reply first = serviceOrder("100", "02");
  Reply second = serviceOrder("100", "02");
  const std::string code = paySmsCode();
  ASSERT_EQ(send(accountPay(first, "123456", code))["respCode"], "0000");
  EXPECT_EQ(send(accountPay(second, "123456", code))["respCode"], "1003");
  advance(std::chrono::minutes(6));
  const std::string stale = paySmsCode();
  advance(std::chrono::minutes(6));
  EXPECT_EQ(send(accountPay(second, "123456", stale))["respCode"], "1003");
}

TEST_F(PaymentMoneyTest, RecordsListPaidOrdersNewestFirstPageByPage) {
  // Fourteen payments a minute apart, then twelve in one second: a page never ends
  // inside a second, so the date-and-time cursor neither skips nor repeats a record.
  std::vector<std::string> paid;
  for (int i = 0; i < 26; ++i) {
    if (i <= 14) advance(std::chrono::minutes(1));
    Reply made = order("0002000001", "0000000000", std::to_string(100 + i), "01", "单号|" + std::to_string(i));
    ASSERT_EQ(send(cardPay(made, readCard(stripeCard(), stripeCard().pin, false)))["respCode"], "0000");
    paid.push_back(made["orderId"]);
  }
  serviceOrder("999");  // not paid: no record
  Reply byBalance = serviceOrder("500", "02");
  ASSERT_EQ(send(accountPay(byBalance, "123456", paySmsCode()))["respCode"], "0000");

  std::vector<std::string> listed;
  std::vector<size_t> pageSizes;
  std::set<std::string> sums;
  std::string date = "20991231", time = "235959";
  for (int pages = 0; pages < 5; ++pages) {
    nlohmann::json page = recordPage("GetTradeRecordDetail2", date, time);
    sums.insert(page.value("sumAmount", ""));
    pageSizes.push_back(page["resultBean"].size());
    for (const auto& row : page["resultBean"]) {
      listed.push_back(valueOf(row, "orderId"));
      date = valueOf(row, "localDate");
      time = valueOf(row, "localTime");
      EXPECT_EQ(valueOf(row, "transName"), "特约商户");
      EXPECT_EQ(valueOf(row, "account"), "622588*********9012");
      // A "|" in the user's remark cannot shift the value.
      EXPECT_EQ(valueOf(row, "payTag").substr(0, 6), "单号");
    }
    if (page["summary"]["isLast"] == "1") break;
  }
  EXPECT_EQ(listed, std::vector<std::string>(paid.rbegin(), paid.rend()));
  EXPECT_EQ(pageSizes, (std::vector<size_t>{12, 10, 4}));
  int64_t total = 0;
  for (int i = 0; i < 26; ++i) total += 100 + i;
  EXPECT_EQ(sums, std::set<std::string>{std::to_string(total)});
  EXPECT_TRUE(recordPage("GetTradeRecordDetail2", "20260115", "100100")["resultBean"].empty());

  // Each kind lists its own; the flag of the older code chooses the kind.
  Request byFlag = asUser(login, "GetTradeRecord");
  byFlag.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959").field("flag", "OUT");
  nlohmann::json out = nlohmann::json::parse(send(byFlag)["data"]);
  ASSERT_EQ(out["resultBean"].size(), 1u);
  EXPECT_EQ(valueOf(out["resultBean"][0], "orderId"), byBalance["orderId"]);
  EXPECT_EQ(valueOf(out["resultBean"][0], "account"), "138****8000");
  EXPECT_TRUE(recordPage("GetTradeRecordIn2", "20991231", "235959")["resultBean"].empty());
  EXPECT_TRUE(recordPage("GetTradeRecordDeaw2", "20991231", "235959")["resultBean"].empty());

  // A bad cursor or flag is refused.
  for (auto [date2, time2, flag] : {std::tuple{"2026011", "100000", "DETAIL"}, std::tuple{"20260115", "10000a", "DETAIL"},
                                    std::tuple{"20260115", "100000", "OUT"}}) {
    Request bad = asUser(login, "GetTradeRecordDetail2");
    bad.field("tradeRecordDate", date2).field("tradeRecordTime", time2).field("flag", flag);
    EXPECT_EQ(send(bad)["respCode"], "1005") << date2 << " " << time2 << " " << flag;
  }
}

TEST_F(PaymentMoneyTest, MoneyAndRecordsSurviveARestartWithAFile) {
  const auto file = std::filesystem::temp_directory_path() /
                    ("paysim-money-" + std::to_string(::getpid()) + "-" + std::to_string(clockSeconds.load()) + ".sqlite");
  std::filesystem::remove(file);
  simulator->stop();
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  login = loginDemo();
  Reply made = serviceOrder("1050");
  ASSERT_EQ(send(cardPay(made, readCard(stripeCard(), stripeCard().pin, false)))["respCode"], "0000");
  const std::vector<std::string> paid = money();

  simulator->stop();
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  login = loginDemo();
  EXPECT_EQ(money(), paid);
  EXPECT_EQ(paid[0], std::to_string(stripeCard().bankBalanceFen - 1050));
  EXPECT_EQ(send(cardPay(made, readCard(stripeCard(), stripeCard().pin, false)))["respCode"], "2002");
  simulator->stop();
  std::filesystem::remove(file);
}

TEST_F(PaymentMoneyTest, SignatureIsCheckedStoredAndServedWithTheSlip) {
  Reply made = order("0003000001", "0000000002", "1250", "01", "餐饮服务-中式餐饮", kDemo);
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string("signature strokes\0\x01\x02", 20);
  auto upload = [&](const std::string& picture, const std::string& digest) {
    Request r = asUser(login, "UserSignatureUpload");
    r.field("longitude", "121.47").field("latitude", "31.23").field("merchantId", made["merchantId"]);
    r.field("orderId", made["orderId"]).field("signPicAscii", hex(picture)).field("picSign", digest);
    return send(r);
  };
  const std::string md5 = testenv::md5Upper(png);
  EXPECT_EQ(upload(png, testenv::md5Upper(png + "x"))["respCode"], "2010");
  EXPECT_EQ(upload("GIF89a" + png, testenv::md5Upper("GIF89a" + png))["respCode"], "2010");
  Reply stored = upload(png, md5);
  ASSERT_EQ(stored["respCode"], "0000") << stored["respDesc"];

  Request slip = asUser(login, "GetSignSalesSlipInfo");
  slip.field("orderId", made["orderId"]).field("flag", "0");
  EXPECT_EQ(send(slip)["respCode"], "2011");  // not paid yet

  ASSERT_EQ(send(cardPay(made, readCard(chipCard(), chipCard().pin, false)))["respCode"], "0000");
  EXPECT_EQ(upload(png, md5)["respCode"], "2002");  // a paid order keeps its signature

  Reply info = send(slip);
  ASSERT_EQ(info["respCode"], "0000") << info["respDesc"];
  nlohmann::json entry = nlohmann::json::parse(info["data"])["resultBean"][0];
  EXPECT_EQ(entry["orderId"], "订单号|" + made["orderId"] + "|");
  EXPECT_EQ(entry["amount"], "金额|1257|");
  EXPECT_EQ(entry["account"], "卡号|621700*********1098|");
  EXPECT_EQ(entry["bankName"], "发卡行|中国建设银行|");
  EXPECT_EQ(entry["valid"], "有效期|2030/06|");
  EXPECT_EQ(entry["date"], "日期/时间|2026/01/15 10:00:00|");
  for (const char* key : {"hostMerchantName", "acqMerchantId", "acqTermId", "operatorNum", "acqBranchName",
                          "tradeType", "tradeType2", "batchNo", "hostLogNo", "hostAuthCode", "hostRefNo"}) {
    EXPECT_FALSE(valueOf(entry, key).empty()) << key;
  }

  // The income record points at the stored picture.
  nlohmann::json page = recordPage("GetTradeRecordIn2", "20991231", "235959");
  ASSERT_EQ(page["resultBean"].size(), 1u);
  const std::string address = valueOf(page["resultBean"][0], "signPic");
  const std::string prefix = "https://127.0.0.1:" + std::to_string(simulator->port());
  ASSERT_EQ(address, prefix + "/signature/" + made["orderId"] + ".png?token=" + login["token"]);
  httplib::SSLClient http("127.0.0.1", simulator->port());
  http.set_ca_cert_path((testenv::keyFolder() / "ca.pem").c_str());
  http.enable_server_certificate_verification(true);
  auto picture = http.Get(address.substr(prefix.size()));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->body, png);
  EXPECT_EQ(http.Get("/signature/20260115999999999999.png?token=" + login["token"])->status, 404);
  EXPECT_EQ(http.Get("/signature/" + made["orderId"] + ".png")->status, 404) << "without the session";

  // Another user's order is not theirs to sign.
  Request foreign = asUser(login, "GetSignSalesSlipInfo");
  foreign.field("orderId", "20260115999999999999").field("flag", "0");
  EXPECT_EQ(send(foreign)["respCode"], "2001");
}

TEST_F(PaymentMoneyTest, ChipReaderGetsItsKeysUntilItHasLoadedThem) {
  auto keys = [&](const std::string& psam) {
    Request r = asUser(login, "GetPublicKey");
    r.field("psamid", psam);
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return nlohmann::json::parse(reply["data"], nullptr, false);
  };
  nlohmann::json first = keys("8860000000100008");
  ASSERT_EQ(first["resultBean"].size(), 3u);
  ASSERT_EQ(first["resultAic"].size(), 3u);
  for (const auto& key : first["resultBean"]) {
    // The client loads "31" + rid + keyIndex + icKeys as one parameter page.
    const std::string page = "31" + key["rid"].get<std::string>() + key["keyIndex"].get<std::string>() +
                             key["icKeys"].get<std::string>();
    EXPECT_EQ(page.substr(0, 20), "319F0605A0000003339F");
    EXPECT_NE(page.find("DF028180"), std::string::npos);
  }
  EXPECT_EQ(first["resultAic"][0].get<std::string>().substr(0, 22), "9F0608A000000333010101");

  Request update = asUser(login, "UpdatePsamid");
  update.field("psamid", "8860000000100008");
  EXPECT_EQ(send(update)["respCode"], "0000");
  EXPECT_TRUE(keys("8860000000100008")["resultBean"].empty());
  EXPECT_EQ(keys("8860000000100009")["resultBean"].size(), 3u);

  for (const std::string& bad : {std::string(), std::string("88600000 0100008"), std::string(33, '8')}) {
    Request r = asUser(login, "GetPublicKey");
    r.field("psamid", bad);
    EXPECT_EQ(send(r)["respCode"], "1005") << bad;
  }
}

TEST_F(PaymentMoneyTest, PaymentsToAMobileNumberHaveTheirNameAndFee) {
  struct Case {
    const char* merchantId;
    const char* productId;
    const char* amount;
    const char* payTool;
    const char* merchantName;
    const char* realAmt;
  };
  const Case cases[] = {
      {"0001000003", "0000000000", "10000", "01", "小额付款", "10049"},
      {"0001000003", "0000000000", "1", "01", "小额付款", "2"},  // a part of a fen is a whole fen
      {"0001000004", "0000000000", "10000", "01", "大额付款", "10100"},
      {"0001000004", "0000000000", "500000", "01", "大额付款", "503500"},  // at the cap
      {"0001000004", "0000000000", "900000", "01", "大额付款", "903500"},  // above it
      {"0001000005", "0000000000", "10000", "01", "超级付款", "10078"},
      {"0001000006", "0000000000", "10000", "01", "自由付", "10125"},
      {"0002000002", "0000000004", "10000", "02", "手机号付款", "10000"},
      {"0003000001", "0000000002", "1250", "01", "商品收款", "1257"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.merchantId) + " " + c.amount);
    // Payments to a mobile number name their payee.
    Reply made = order(c.merchantId, c.productId, c.amount, c.payTool, "", sim::payment::kPayeeMobileNo);
    EXPECT_EQ(made["merchantName"], c.merchantName);
    EXPECT_EQ(made["orderAmt"], c.amount);
    EXPECT_EQ(made["realAmt"], c.realAmt);
    EXPECT_EQ(made["productId"], c.productId);
  }
}

TEST_F(PaymentMoneyTest, CollectionTypesMerchantsAndReasons) {
  Reply types = send(asUser(login, "GetMerchantType"));
  ASSERT_EQ(types["respCode"], "0000");
  nlohmann::json list = nlohmann::json::parse(types["data"])["resultBean"];
  ASSERT_EQ(list.size(), 3u);
  for (const auto& type : list) {
    EXPECT_EQ(type["merchantId"], "0003000001");
    Request info = asUser(login, "GetMerchantInfo");
    info.field("merchantTypeId", type["merchantType"].get<std::string>());
    nlohmann::json merchants = nlohmann::json::parse(send(info)["data"])["resultBean"];
    ASSERT_FALSE(merchants.empty());
    EXPECT_EQ(merchants[0]["merchantTypeId"], type["merchantType"]);
    EXPECT_FALSE(merchants[0]["merchantName"].get<std::string>().empty());
  }
  Request unknown = asUser(login, "GetMerchantInfo");
  unknown.field("merchantTypeId", "99");
  EXPECT_EQ(send(unknown)["respCode"], "2012");

  Request add = asUser(login, "VxCollecReasonAdd");
  add.field("reason", "午餐费").field("status", "01");
  Reply added = send(add);
  ASSERT_EQ(added["respCode"], "0000");
  struct Case {
    const char* reasonId;
    const char* reason;
    const char* respCode;
  };
  for (const Case& c : {Case{added["reasonId"].c_str(), "晚餐费", "0000"}, Case{"999", "晚餐费", "2013"},
                        Case{"abc", "晚餐费", "2013"}, Case{added["reasonId"].c_str(), "", "1005"}}) {
    Request update = asUser(login, "VxCollecReasonUpd");
    update.field("reason", c.reason).field("status", "01").field("reasonId", c.reasonId);
    EXPECT_EQ(send(update)["respCode"], c.respCode) << c.reasonId << " " << c.reason;
  }
}

}  // namespace
