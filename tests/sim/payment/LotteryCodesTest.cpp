// The payment simulator's lottery: the calendar and prize rules, the current issue,
// the draws page by page, the checks of a saved bet and of its order, paying a bet from
// the balance and by card, the settlement at the draw on the service's clock, and the
// demonstration user's past bets.
#include "sim/TestCards.h"
#include "sim/payment/LotteryStore.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <set>

namespace {

using nlohmann::json;
using testenv::Reply;
using testenv::Request;

// A group as the application sends it.
json lcGroup(const std::string& code, int64_t count, const std::string& times, const std::string& saleId = "") {
  // The money is the price of the lines at 200 fen each without the multiple, so a bet's total is
  // the sum of money times timesCount over its groups. When no lotterySaleId is given, it follows
  // the count: "1" for more than one line, "0" otherwise.
  return {{"investType", "0"},
          {"investCount", std::to_string(count)},
          {"money", std::to_string(count * 200)},
          {"lotterySaleId", saleId.empty() ? (count > 1 ? "1" : "0") : saleId},
          {"timesCount", times},
          {"code", code}};
}

// A code with `hits` reds and the blue of the draw's code, the other reds missing it.
std::string lcCodeAgainst(const std::string& drawCode, int hits, bool blue) {
  // Keeps the first `hits` drawn reds and fills up to six with the lowest numbers that were not
  // drawn. For a draw of 03 08 15 21 27 33 and four hits this gives 03 08 15 21 01 02, sorted to
  // 010203081521. `hits` must not exceed the number of drawn reds, as the copy has no bound of its
  // own.
  std::vector<int> reds, blues;
  EXPECT_TRUE(sim::payment::lotteryCodeNumbers(drawCode, reds, blues));
  std::vector<int> mine(reds.begin(), reds.begin() + hits);
  for (int n = 1; n <= 33 && mine.size() < 6; ++n)
    if (std::find(reds.begin(), reds.end(), n) == reds.end()) mine.push_back(n);
  // The fill-in numbers were appended after the hits, and the service refuses a code whose reds
  // are out of order.
  std::sort(mine.begin(), mine.end());
  char text[8];
  std::string code;
  for (int n : mine) {
    std::snprintf(text, sizeof text, "%02d", n);
    code += text;
  }
  // A wrong blue is the next number, wrapping within 1 to 16: 07 becomes 08 and 16 becomes 01. It
  // therefore differs from the drawn blue and is still a valid number.
  std::snprintf(text, sizeof text, "%02d", blue ? blues[0] : blues[0] % 16 + 1);
  return code + "|" + text;
}

// The helpers sign their requests with the session in `user`. A test moves the clock through
// later(), which renews that session; a bare advance() could leave the helpers with an expired
// one.
class LotteryCodesTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    SimulatorFixture::SetUp();
    user = loginDemo();
  }

  // The clock moves on; the session has run out meanwhile, so the user signs in again.
  void later(std::chrono::seconds by) {
    advance(by);
    user = loginDemo();
  }

  // Parsing without exceptions turns text that is not JSON into a discarded value, so the checks
  // on the content fail rather than the parser throwing.
  json data(const Reply& reply) { return json::parse(reply.at("data"), nullptr, false); }

  // The total is passed as text so that a test can send one that does not match the groups. The
  // default issue is the one on sale at the fixture's starting time, 10:00 on 15 January 2026.
  Reply save(const json& groups, const std::string& total, const std::string& issue = "2026015") {
    Request r = asUser(user, "SaveLotteryBetOrder");
    r.field("issue", issue).field("lotteryId", "F001").field("totalAmt", total).field("betData", groups.dump());
    return send(r);
  }
  // Returns the messageId that order() needs, or an empty string after recording a failure when
  // the bet is refused.
  std::string saved(const json& groups, int64_t total) {
    Reply reply = save(groups, std::to_string(total));
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return reply["respCode"] == "0000" ? data(reply)["resultBean"]["messageId"].get<std::string>() : "";
  }
  // The saved bet is tied to the order by its messageId, which travels in orderDesc; the amount
  // must be the bet's total in fen.
  Reply order(const std::string& messageId, int64_t fen) {
    Request r = asUser(user, "RequestOrder");
    r.field("merchantId", "0004000002").field("productId", "0000000000").field("orderAmt", std::to_string(fen));
    r.field("orderDesc", messageId).field("orderRemark", "").field("payTool", "01");
    return send(r);
  }
  // Asks for an SMS code, reads it back from the simulator and pays the order with it. The
  // password block is made from the same request that carries it, because it is bound to that
  // request's date and time.
  Reply payFromBalance(const Reply& made) {
    Request code = asUser(user, "GetMobileMac");
    code.field("appType", "KalvoCash");
    EXPECT_EQ(send(code)["respCode"], "0000");
    Request r = asUser(user, "KalvoAcctPay");
    r.field("acctType", "00").field("password", r.passwordBlock("123456"));
    r.field("mobileMac", simulator->smsCode(testenv::kDemo, "KalvoCash").value_or(""));
    r.field("merchantId", made.at("merchantId")).field("productId", made.at("productId"));
    r.field("orderAmt", made.at("orderAmt")).field("orderId", made.at("orderId"));
    r.field("encodetype", "userpassword").field("provname", "").field("cityname", "");
    return send(r);
  }
  int64_t balance() {
    Request r = asUser(user, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return std::stoll(send(r)["availableAmt"]);
  }
  // The offset is the number of the first record wanted, counted from 1, not a page number: the
  // second page of ten starts at 11.
  json records(int offset) {
    Request r = asUser(user, "GetUserLotteryBetRecord");
    r.field("offset", std::to_string(offset));
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return data(reply);
  }
  // Flag "0" asks for the latest draw alone, flag "1" for the list, in pages of ten from the given
  // offset.
  json draws(const std::string& flag, int offset) {
    Request r = asUser(user, "GetLotteryAwardNumber");
    r.field("lotteryId", "F001").field("queryFlag", flag).field("offset", std::to_string(offset));
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return data(reply);
  }

  Reply user;
};

TEST(LotteryRules, CalendarAndPrizes) {
  using namespace std::chrono;
  // An issue is the year followed by the day of the year in three digits, so 15 January is 015 and
  // the last day of the leap year 2024 is 366.
  EXPECT_EQ(sim::payment::lotteryIssueOfDay(sys_days{2026y / January / 15}), "2026015");
  EXPECT_EQ(sim::payment::lotteryIssueOfDay(sys_days{2024y / December / 31}), "2024366");
  EXPECT_EQ(sim::payment::lotteryDayOfIssue("2024366"), sys_days{2024y / December / 31});
  // In turn: day 366 of a year with 365 days, day zero, a digit too few, and a letter among the
  // digits.
  for (const char* bad : {"2025366", "2026000", "202601", "20260a5"}) EXPECT_FALSE(sim::payment::lotteryDayOfIssue(bad));

  const std::string draw = "030815212733|07";
  struct Case {
    std::string code;
    int64_t yuan;
  };
  // Some prizes are reached in two ways: five reds alone or four with the blue pay 200 yuan, four
  // reds alone or three with the blue pay 10. The blue pays 5 even with no red right, while three
  // reds without it pay nothing.
  const Case cases[] = {
      {draw, 5000000},
      {"030815212733|08", 100000},
      {"010308152127|07", 3000},
      {"010308152127|08", 200},
      {"010203081521|07", 200},
      {"010203081521|08", 10},
      {"010203040815|07", 10},
      {"010203040508|07", 5},
      {"010204050609|07", 5},
      {"010203040815|08", 0},
      // All six reds among seven, with the blue: one first prize and six third prizes.
      {"01030815212733|07", 5000000 + 6 * 3000},
      // Two blues, one of them right: a 6+1 and a 6+0.
      {"030815212733|0708", 5100000},
      {"not a code", 0},
  };
  // The table is in yuan and the function answers in fen, hence the factor of 100.
  for (const Case& c : cases) EXPECT_EQ(sim::payment::lotteryLinePrizeFen(c.code, draw), c.yuan * 100) << c.code;
  EXPECT_EQ(sim::payment::lotteryDrawText(draw), "03 08 15 21 27 33|07");
  std::vector<int> reds, blues;
  EXPECT_TRUE(sim::payment::lotteryCodeNumbers(sim::payment::lotteryDrawCode("2026015"), reds, blues));
  EXPECT_EQ(reds.size(), 6u);
  EXPECT_EQ(blues.size(), 1u);
}

TEST_F(LotteryCodesTest, CurrentIssueFollowsTheClock) {
  auto period = [&] {
    Reply reply = send(asUser(user, "GetLotteryCurrentPeriod"));
    EXPECT_EQ(reply["respCode"], "0000");
    return data(reply)["resultBean"];
  };
  json entries = period();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["lottery_Id"], "F3");
  EXPECT_EQ(entries[1], (json{{"lottery_Id", "F001"}, {"issue", "2026014"}, {"status", "3"}, {"end_Time", "20260114193000"}}));
  EXPECT_EQ(entries[2], (json{{"lottery_Id", "F001"}, {"issue", "2026015"}, {"status", "4"}, {"end_Time", "20260115193000"}}));
  // From 10:00, nine and a half hours lead exactly to the end time, so this also pins that the
  // closing moment itself no longer belongs to the sale.
  later(std::chrono::hours(9) + std::chrono::minutes(30));  // 19:30: today's sales are over
  entries = period();
  EXPECT_EQ(entries[1]["issue"], "2026015");
  EXPECT_EQ(entries[2]["issue"], "2026016");
  EXPECT_EQ(entries[2]["end_Time"], "20260116193000");
}

TEST_F(LotteryCodesTest, DrawsComePageByPageNewestFirst) {
  json latest = draws("0", 1);
  ASSERT_EQ(latest["resultBean"]["TX_RECORD_SET"].size(), 1u);
  EXPECT_EQ(latest["resultBean"]["TX_RECORD_SET"][0]["issue"], "2026014");
  const std::regex shape("^\\d\\d( \\d\\d){5}\\|\\d\\d$");
  std::vector<std::string> issues;
  for (int offset : {1, 11, 21}) {
    json page = draws("1", offset);
    for (const json& row : page["resultBean"]["TX_RECORD_SET"]) {
      issues.push_back(row["issue"]);
      EXPECT_TRUE(std::regex_match(row["award_Number"].get<std::string>(), shape)) << row;
    }
    EXPECT_EQ(page["SUMMARY"]["isLast"], offset == 21 ? "1" : "0");
  }
  // Fourteen issues of 2026, 014 down to 001, and eleven of 2025, 365 down to 355, make the 25.
  ASSERT_EQ(issues.size(), 25u);
  EXPECT_EQ(issues.front(), "2026014");
  EXPECT_EQ(issues.back(), "2025355");  // across the new year
  // Read backwards the list must ascend; comparing as text works because the issues all have seven
  // digits. Equal neighbours would pass here, which is why the set below counts distinct issues.
  EXPECT_TRUE(std::is_sorted(issues.rbegin(), issues.rend()));
  EXPECT_EQ(std::set<std::string>(issues.begin(), issues.end()).size(), 25u);
  // After tonight's draw it leads the list.
  later(std::chrono::hours(11) + std::chrono::minutes(15));
  EXPECT_EQ(draws("0", 1)["resultBean"]["TX_RECORD_SET"][0]["issue"], "2026015");
  Request bad = asUser(user, "GetLotteryAwardNumber");
  bad.field("lotteryId", "F001").field("queryFlag", "1").field("offset", "0");
  EXPECT_EQ(send(bad)["respCode"], "1005");
}

TEST_F(LotteryCodesTest, SavedBetsAreCheckedStrictly) {
  // Seven reds make 7 lines of six and eight make 28; 35 lines at 200 fen and multiple 3 come to
  // 21000.
  const json good = json::array({lcGroup("01020304050607|01", 7, "3"), lcGroup("0102030405060708|01", 28, "3")});
  EXPECT_FALSE(saved(good, 21000).empty());
  struct Case {
    const char* name;
    json groups;
    std::string total;
    std::string issue = "2026015";
  };
  // Each altered copy differs from the accepted bet in one field, so its refusal can only come
  // from that field.
  json tampered = good;
  tampered[0]["investCount"] = "1";
  json cheap = good;
  cheap[1]["money"] = "200";
  json wrongType = good;
  wrongType[0]["lotterySaleId"] = "0";
  json mixedTimes = good;
  mixedTimes[1]["timesCount"] = "2";
  // The total past 32 bits is 2^32 + 21000, which would pass as the right 21000 if it were cut to
  // 32 bits. In the cases over a limit the sums do add up: fifteen reds with two blues are 5005 x
  // 2 = 10010 lines, or 2002000 fen, so the limit itself must refuse them.
  const Case cases[] = {
      {"a tampered count", tampered, "21000"},
      {"a tampered money", cheap, "21000"},
      {"a wrong kind", wrongType, "21000"},
      {"two multiples", mixedTimes, "21000"},
      {"a total that does not add up", good, "2100"},
      {"a total past 32 bits", good, "4294988296"},
      {"five reds", json::array({lcGroup("0102030405|01", 0, "1", "0")}), "0"},
      {"seventeen reds", json::array({lcGroup("0102030405060708091011121314151617|01", 12376, "1")}), "2475200"},
      {"a repeated red", json::array({lcGroup("010203040505|01", 1, "1")}), "200"},
      {"reds out of order", json::array({lcGroup("020103040506|01", 1, "1")}), "200"},
      {"red 34", json::array({lcGroup("010203040534|01", 1, "1")}), "200"},
      {"blue 17", json::array({lcGroup("010203040506|17", 1, "1")}), "200"},
      {"no blue", json::array({lcGroup("010203040506|", 0, "1", "0")}), "0"},
      {"over 10 000 bets", json::array({lcGroup("010203040506070809101112131415|0102", 10010, "1")}), "2002000"},
      {"multiple 0", json::array({lcGroup("010203040506|01", 1, "0")}), "0"},
      {"multiple 100", json::array({lcGroup("010203040506|01", 1, "100")}), "20000"},
      {"no group", json::array(), "0"},
      {"eleven groups", json(std::vector<json>(11, lcGroup("010203040506|01", 1, "1"))), "2200"},
      {"not JSON", "[", "200"},
      {"a closed issue", json::array({lcGroup("010203040506|01", 1, "1")}), "200", "2026014"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request r = asUser(user, "SaveLotteryBetOrder");
    r.field("issue", c.issue).field("lotteryId", "F001").field("totalAmt", c.total);
    // A case held as a JSON string is sent as its raw text. dump() would put quotes round "[" and
    // make it valid JSON.
    r.field("betData", c.groups.is_string() ? c.groups.get<std::string>() : c.groups.dump());
    EXPECT_NE(send(r)["respCode"], "0000");
  }
  // Ten full groups at the highest multiple.
  const json most(std::vector<json>(10, lcGroup("0102030405060708091011121314|010203", 9009, "99")));
  // Fourteen reds with three blues are 3003 x 3 = 9009 lines, within the 10 000 allowed for a
  // group.
  EXPECT_FALSE(saved(most, 10LL * 9009 * 99 * 200).empty());
}

TEST_F(LotteryCodesTest, PaidFromTheBalanceAwaitsTheDrawAndIsSettled) {
  // The draw's code can be computed from the issue before the draw takes place, which lets the
  // test place a bet whose prize is known.
  const std::string drawCode = sim::payment::lotteryDrawCode("2026015");
  // Four reds and the blue at multiple 2: 400 yuan into the balance tonight.
  const std::string code = lcCodeAgainst(drawCode, 4, true);
  const std::string messageId = saved(json::array({lcGroup(code, 1, "2")}), 400);
  // Orders must name the user's unpaid bet for its total.
  EXPECT_EQ(order(messageId, 200)["respCode"], "5204");
  // The amount of 200 above is the price without the multiple; here the amount is right but no bet
  // has this messageId, and the two refusals have different codes.
  EXPECT_EQ(order("LT000", 400)["respCode"], "5203");
  Reply made = order(messageId, 400);
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
  EXPECT_EQ(made["merchantName"], "彩票订单");
  const int64_t before = balance();
  ASSERT_EQ(payFromBalance(made)["respCode"], "0000");
  EXPECT_EQ(balance(), before - 400);
  EXPECT_EQ(order(messageId, 400)["respCode"], "5203");  // paid: no second order

  json first = records(1)["resultBean"]["TX_RECORD_SET"][0];
  EXPECT_EQ(first["orderInfo"]["orderId"], made["orderId"]);
  EXPECT_EQ(first["orderInfo"]["issue"], "2026015");
  EXPECT_EQ(first["orderInfo"]["orderAmount"], "400");
  EXPECT_EQ(first["orderInfo"]["awardNumber"], "");
  EXPECT_EQ(first["orderInfo"]["betDate"].get<std::string>().substr(0, 8), "20260115");
  ASSERT_EQ(first["detailInfo"].size(), 1u);
  EXPECT_EQ(first["detailInfo"][0], (json{{"code", code}, {"lotterySaleId", "0"}, {"invest_count", "1"},
                                          {"timesCount", "2"}, {"award_ststus", "9"}}));

  // The clock stood at 10:00, so this is one minute before the draw at 21:15, and the bet must
  // still be shown as waiting, "9".
  later(std::chrono::hours(11) + std::chrono::minutes(14));  // 21:14: not yet
  EXPECT_EQ(records(1)["resultBean"]["TX_RECORD_SET"][0]["detailInfo"][0]["award_ststus"], "9");
  later(std::chrono::minutes(1));
  first = records(1)["resultBean"]["TX_RECORD_SET"][0];
  EXPECT_EQ(first["detailInfo"][0]["award_ststus"], "1");
  // Four reds and the blue pay 200 yuan, doubled by the multiple: 400 yuan, or 40000 fen.
  EXPECT_EQ(first["orderInfo"]["awardAmt"], "40000");
  EXPECT_EQ(first["orderInfo"]["awardNumber"], drawCode);
  EXPECT_EQ(balance(), before - 400 + 40000);
  // Asking again shows that a later request does not credit the prize a second time.
  EXPECT_EQ(balance(), before - 400 + 40000);  // settled once
}

TEST_F(LotteryCodesTest, PaidByCardAndRefusedOnceSalesClose) {
  const std::string messageId = saved(json::array({lcGroup("01020304050607|01", 7, "1")}), 1400);
  Reply made = order(messageId, 1400);
  ASSERT_EQ(made["respCode"], "0000");
  const sim::TestCard& card = sim::testCards()[0];
  Reply paid =
      send(testenv::cardPayRequest(asUser(user, "KalvoCardPay"), made, testenv::readCard(card, "123456", false)));
  ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];
  EXPECT_EQ(records(1)["resultBean"]["TX_RECORD_SET"][0]["orderInfo"]["orderId"], made["orderId"]);

  // Ordered before 19:30 and paid after: refused, nothing taken.
  const std::string late = saved(json::array({lcGroup("010203040506|01", 1, "1")}), 200);
  // The order is made while sales are open, so the refusal further down comes from the check at
  // payment and not from the one at ordering.
  Reply lateOrder = order(late, 200);
  ASSERT_EQ(lateOrder["respCode"], "0000");
  later(std::chrono::hours(9) + std::chrono::minutes(31));
  EXPECT_EQ(order(late, 200)["respCode"], "5202");
  // Read only after the clock has moved, so that the comparison covers nothing but the refused
  // payment.
  const int64_t before = balance();
  Reply refused = payFromBalance(lateOrder);
  EXPECT_EQ(refused["respCode"], "5202");
  EXPECT_EQ(refused["respDesc"], "本期已截止销售");
  EXPECT_EQ(balance(), before);
}

TEST_F(LotteryCodesTest, TheDemoUserStartsWithTwelvePastBets) {
  std::vector<json> all;
  for (int offset : {1, 11}) {
    json page = records(offset);
    for (const json& row : page["resultBean"]["TX_RECORD_SET"]) all.push_back(row);
    EXPECT_EQ(page["SUMMARY"]["isLast"], offset == 11 ? "1" : "0");
  }
  ASSERT_EQ(all.size(), 12u);
  int won = 0, voided = 0;
  for (const json& row : all) {
    won += std::stoll(row["orderInfo"]["awardAmt"].get<std::string>()) > 0 ? 1 : 0;
    voided += row["orderInfo"]["getOrderStatus"] == "2" ? 1 : 0;
    // None of the past bets may still be waiting for its draw.
    EXPECT_NE(row["detailInfo"][0]["award_ststus"], "9");
  }
  EXPECT_EQ(won, 3);
  EXPECT_EQ(voided, 1);
  EXPECT_EQ(all[0]["orderInfo"]["issue"], "2026014");
  // Twelve bets from issue 014 back to 003 match one bet for each daily issue, newest first.
  EXPECT_EQ(all[11]["orderInfo"]["issue"], "2026003");
}

}  // namespace
