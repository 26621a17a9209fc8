// The partner simulator's account and funds paths end to end over loopback: the profile
// from the member's funds, card binding by SMS code, charges with their limits and
// polling, withdrawals, bills and messages, feedback, the avatar, the injected bank
// refusals and the state file.
#include "sim/partner/PartnerSimulator.h"

#include "tests/sim/partner/PartnerMemberFixture.h"

#include "kit/gfx/ImageCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

using partnertest::json;
using partnertest::Reply;

// Plays one member against a running simulator: requests go over HTTP, and the tests check answer
// codes, amounts, bills and messages. Time is the clockSeconds counter, which a test moves forward
// by hand to let a bank charge, a price step or a ticket's life pass. A binding, and likewise a
// charge, takes two requests, the first handing out a ticket and the second confirming it with the
// SMS code. Amounts in requests are in yuan, while balancesOf counts in fen, a hundredth of that.
// Tests of saved state call start again with the same state file.
constexpr int64_t kMonday10am = 1772416800;  // 2026-03-02 10:00 in China
constexpr int kFundsMember = 880077;
constexpr const char* kCode = partnertest::MemberFixture::kSmsCode;

// The defaults are a 19-digit card that binds; a test overrides a field to get a refusal. Province
// and bank name stay as they are even when the city or the bank code changes.
json pfCard(std::string cardNo = "6222021234567890123", std::string mobile = "13912345678",
            std::string bankCode = "ICBC", std::string city = "北京市") {
  return json{{"cardNo", cardNo}, {"bankCode", bankCode}, {"bankName", "中国工商银行"}, {"province", "北京市"},
              {"city", city},     {"mobile", mobile}};
}

// Fixes the member, the start time and the folder name for the fixture, and shortens the calls the
// tests repeat. login and bind hide the base methods of the same name, so the base ones are called
// with their class name.
class PartnerFundsTest : public partnertest::MemberFixture {
protected:
  PartnerFundsTest() : MemberFixture(kFundsMember, kMonday10am, "partner-funds") {}
  void login() { token = MemberFixture::login(member); }
  json profile() { return ok("GET", "/user/profile")["user"]; }
  int bind() { return MemberFixture::bind(pfCard()); }
  // A charge confirmed with its code, left to the bank's processing time and asked for
  // once credited; then a minute passes, so that another charge of the same amount is
  // no repeat of this one.
  json charge(int cardId, double amount) {
    json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", amount}});
    ok("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", kCode}, {"ticket", order["ticket"]}});
    // Five seconds is when the bank's processing ends; polled sooner, the order would still have
    // status 0.
    clockSeconds += 5;
    json status = ok("GET", "/charge/" + std::to_string(order["orderId"].get<int64_t>()));
    clockSeconds += 60;
    return status;
  }

};

TEST_F(PartnerFundsTest, ANewMemberHasBalancesAFullMobileAndIdButNoCard) {
  json user = profile();
  EXPECT_EQ(user["availableBalance"], "10000.00");
  EXPECT_EQ(user["totalAssets"], "10000.00");
  EXPECT_EQ(user["mobile"].get<std::string>().size(), 11u);
  EXPECT_EQ(user["idNo"].get<std::string>().size(), 18u);
  EXPECT_FALSE(user["bankCardBinded"]);
  EXPECT_FALSE(user.contains("bankCard"));
}

TEST_F(PartnerFundsTest, AreasAndBanksListTheCitiesAndTheirBanks) {
  json areas = ok("GET", "/areas")["items"];
  ASSERT_FALSE(areas.empty());
  EXPECT_EQ(areas[0]["provinceName"], "北京市");
  EXPECT_EQ(areas[0]["cities"][0]["cityCode"], "110100");
  json banks = ok("GET", "/banks", json{{"cityCode", "110100"}})["items"];
  EXPECT_EQ(banks[0]["bankCode"], "ICBC");
  EXPECT_EQ(call("GET", "/banks", json{{"cityCode", "999999"}}).code(), "PARAM_ERROR");
}

// Card numbers of 15 and 20 digits are refused, while 16 digits pass at the end and 19 are the
// default elsewhere. The number with a letter has 16 characters, so it is not refused for its
// length. Mobiles of 10 and 12 digits fail on either side of 11.
TEST_F(PartnerFundsTest, BindingRefusesBadCardsMobilesAndBanksOfAnotherCity) {
  const struct {
    json card;
    const char* code;
  } cases[] = {
      {pfCard("622202123456789"), "BANK_CARD_NO_INVALID"},       // 15 digits
      {pfCard("62220212345678901234"), "BANK_CARD_NO_INVALID"},  // 20 digits
      {pfCard("622202123456789a"), "BANK_CARD_NO_INVALID"},
      {pfCard("6222021234567890", "1391234567"), "MOBILE_INVALID"},
      {pfCard("6222021234567890", "139123456789"), "MOBILE_INVALID"},
      {pfCard("6222021234567890", "13912345678", "PAB"), "BANK_NOT_SUPPORTED"},  // a bank of Shenzhen
      {pfCard("6222021234567890", "13912345678", "ICBC", "上海市"), "BANK_NOT_SUPPORTED"},
  };
  for (const auto& c : cases) EXPECT_EQ(call("POST", "/bankcard", c.card).code(), c.code) << c.card.dump();
  EXPECT_TRUE(call("POST", "/bankcard", pfCard("6222021234567890")).succeeded());
}

TEST_F(PartnerFundsTest, ATicketConfirmsOnceWithTheRightCodeWithinFiveMinutes) {
  const std::string ticket = ok("POST", "/bankcard", pfCard())["ticket"];
  // A wrong code does not use up the ticket: the right one confirms the same ticket below.
  Reply wrong = call("POST", "/bankcard/advance", json{{"ticket", ticket}, {"vCode", "111111"}});
  EXPECT_EQ(wrong.code(), "VCODE_ERROR");
  EXPECT_EQ(wrong.body["message"], "验证码错误");
  json card = ok("POST", "/bankcard/advance", json{{"ticket", ticket}, {"vCode", kCode}});
  // The first six and last four digits remain: 6 + 9 stars + 4 = 19, the length of the number
  // sent.
  EXPECT_EQ(card["cardNo"], "622202*********0123");  // the service keeps it masked
  EXPECT_EQ(card["bankName"], "中国工商银行");
  EXPECT_EQ(call("POST", "/bankcard/advance", json{{"ticket", ticket}, {"vCode", kCode}}).code(), "TICKET_INVALID");
  json user = profile();
  EXPECT_TRUE(user["bankCardBinded"]);
  EXPECT_EQ(user["bankCard"]["cardId"], card["cardId"]);

  // A ticket older than five minutes confirms nothing (the member still holds money,
  // but the card may change only while it does not: withdraw it all first).
  ok("POST", "/withdraw", json{{"bankCardId", card["cardId"]}, {"amount", 10000}});
  const std::string late = ok("POST", "/bankcard", pfCard("6222020000000001"))["ticket"];
  // The limit itself is already too late: a ticket exactly 300 seconds old is refused.
  clockSeconds += 300;
  EXPECT_EQ(call("POST", "/bankcard/advance", json{{"ticket", late}, {"vCode", kCode}}).code(), "TICKET_INVALID");
}

TEST_F(PartnerFundsTest, TheCardChangesOnlyWhileTheAccountHoldsNoMoney) {
  const int cardId = bind();
  EXPECT_EQ(call("POST", "/bankcard", pfCard("6222020000000001")).code(), "BANK_CARD_CHANGE_REFUSED");
  // Takes out the whole opening balance of 10000.00; the card request refused above then gets its
  // ticket.
  ok("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 10000}});
  const std::string ticket = ok("POST", "/bankcard", pfCard("6222020000000001"))["ticket"];
  json card = ok("POST", "/bankcard/advance", json{{"ticket", ticket}, {"vCode", kCode}});
  EXPECT_NE(card["cardId"], cardId);
  EXPECT_EQ(profile()["bankCard"]["cardNo"], "622202******0001");
}

TEST_F(PartnerFundsTest, AChargeIsPolledTwiceUnderWayThenCreditedOnce) {
  const int cardId = bind();
  json limit = ok("GET", "/chargeLimit/" + std::to_string(cardId));
  // Until a first charge is credited, firstMax applies instead of onceMax, which is four times as
  // high.
  EXPECT_EQ(limit["firstDepositFlag"], true);
  EXPECT_EQ(limit["firstMax"], "5000.00");
  EXPECT_EQ(limit["onceMax"], "20000.00");
  EXPECT_EQ(limit["dailyMax"], "50000.00");
  EXPECT_EQ(limit["todayTotal"], "0.00");
  EXPECT_EQ(call("GET", "/chargeLimit/" + std::to_string(cardId + 1)).code(), "BANK_CARD_NOT_FOUND");

  json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 1000}});
  const std::string status = "/charge/" + std::to_string(order["orderId"].get<int64_t>());
  EXPECT_EQ(ok("GET", status)["orderStatus"], 0);  // not yet confirmed
  EXPECT_EQ(call("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", "000000"}, {"ticket", order["ticket"]}})
                .code(),
            "VCODE_ERROR");
  ok("POST", "/charge/advance", json{{"orderId", order["orderId"]}, {"vCode", kCode}, {"ticket", order["ticket"]}});
  EXPECT_EQ(ok("GET", status)["orderStatus"], 0);
  // Four seconds after the confirmation the order is still under way, and one more second
  // completes it. Status 0 covers both waiting for a code and waiting for the bank.
  clockSeconds += 4;
  EXPECT_EQ(ok("GET", status)["orderStatus"], 0);
  clockSeconds += 1;  // the bank's five seconds have passed
  json done = ok("GET", status);
  EXPECT_EQ(done["orderStatus"], 1);
  EXPECT_EQ(done["chargedAmount"], "1000.00");
  EXPECT_EQ(done["availableAmount"], "11000.00");
  EXPECT_EQ(ok("GET", status)["availableAmount"], "11000.00");  // asked again: not credited again
  EXPECT_EQ(profile()["availableBalance"], "11000.00");
  limit = ok("GET", "/chargeLimit/" + std::to_string(cardId));
  EXPECT_EQ(limit["firstDepositFlag"], false);
  EXPECT_EQ(limit["todayTotal"], "1000.00");
}

// One charge order waits for its code at a time: a new order voids the one still
// waiting, whose confirmation, arriving late, is refused in words and charges nothing; an
// order already confirmed is the bank's and is credited. An order left unconfirmed past
// its ticket's life is voided too. What was voided stays so across a restart.
TEST_F(PartnerFundsTest, ANewChargeOrderVoidsTheOneWaitingForItsCodeAndItsLateConfirmationIsRefused) {
  // Runs on a state file from the beginning, so that the restart at the end has something to read
  // back.
  start(statePath());
  const int cardId = bind();
  const int64_t opening = simulator->balancesOf(member).first;
  auto order = [&](double amount) { return ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", amount}}); };
  auto confirm = [&](const json& o) {
    return call("POST", "/charge/advance", json{{"orderId", o["orderId"]}, {"vCode", kCode}, {"ticket", o["ticket"]}});
  };
  auto status = [&](const json& o) {
    return ok("GET", "/charge/" + std::to_string(o["orderId"].get<int64_t>()))["orderStatus"].get<int>();
  };
  const json first = order(1000);
  // The minute keeps the second order from counting as a repeat of the first, whose amount it
  // shares. The first ticket is then 60 seconds old, well within its five minutes, so its refusal
  // comes from the voiding.
  clockSeconds += 60;
  const json second = order(1000);
  EXPECT_EQ(status(first), 2) << "voided: ended, nothing charged";
  EXPECT_EQ(status(second), 0);
  Reply late = confirm(first);
  EXPECT_EQ(late.code(), "CHARGE_ORDER_VOIDED");
  EXPECT_EQ(late.body["message"], "该充值订单已作废，款项未扣除，请重新获取验证码");
  EXPECT_TRUE(confirm(second).succeeded());
  clockSeconds += 5;
  EXPECT_EQ(status(second), 1);
  EXPECT_EQ(confirm(first).code(), "CHARGE_ORDER_VOIDED") << "still void once the new one is credited";

  // Confirmed and under way at the bank, an order is not voided by a new one.
  clockSeconds += 60;
  const json third = order(500);
  EXPECT_TRUE(confirm(third).succeeded());
  // third is confirmed but not credited when fourth is ordered; one second here and four more
  // below make the bank's five.
  clockSeconds += 1;
  const json fourth = order(600);
  EXPECT_EQ(status(third), 0);
  clockSeconds += 4;
  EXPECT_EQ(status(third), 1);
  // Never confirmed, the fourth is voided when its ticket runs out.
  EXPECT_EQ(status(fourth), 0);
  // fourth was ordered 4 seconds before this, so its ticket is then 304 seconds old, past the five
  // minutes.
  clockSeconds += 5 * 60;
  EXPECT_EQ(status(fourth), 2);
  EXPECT_EQ(confirm(fourth).code(), "CHARGE_ORDER_VOIDED");
  // Only second and third were credited: 1000 + 500 yuan is 150000 fen.
  EXPECT_EQ(simulator->balancesOf(member).first, opening + 150000);

  start(statePath());
  for (const json* o : {&first, &fourth}) EXPECT_EQ(status(*o), 2);
  for (const json* o : {&second, &third}) EXPECT_EQ(status(*o), 1);
  EXPECT_EQ(simulator->balancesOf(member).first, opening + 150000);
  EXPECT_EQ(ok("GET", "/chargeLimit/" + std::to_string(cardId))["todayTotal"], "1500.00");
}

TEST_F(PartnerFundsTest, ChargeAmountsKeepTheLimits) {
  const int cardId = bind();
  // The bounds are 10 and 5000 for a first charge. An amount with a third decimal or below zero is
  // malformed and gets AMOUNT_INVALID, not a limit's code.
  const struct {
    double amount;
    const char* code;
  } firstCharge[] = {{9.99, "CHARGE_AMOUNT_TOO_SMALL"}, {10.001, "AMOUNT_INVALID"}, {-10, "AMOUNT_INVALID"},
                     {5000.01, "CHARGE_AMOUNT_OVER_LIMIT"}, {6000, "CHARGE_AMOUNT_OVER_LIMIT"}};
  for (const auto& c : firstCharge)
    EXPECT_EQ(call("POST", "/charge", json{{"bankCardId", cardId}, {"amount", c.amount}}).code(), c.code) << c.amount;
  // Ordered but not confirmed, so these 10 add nothing to the day's total; if they did, the last
  // 5000 below would not fit.
  EXPECT_TRUE(call("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 10}}).succeeded());
  EXPECT_EQ(charge(cardId, 5000)["orderStatus"], 1);
  // After the first: 20000 at once, 50000 a day (45000 charged so far).
  EXPECT_EQ(charge(cardId, 20000)["orderStatus"], 1);
  EXPECT_EQ(charge(cardId, 20000)["orderStatus"], 1);
  // This would break the daily limit too, at 45000 + 20000.01, but the limit for one charge is the
  // one reported.
  EXPECT_EQ(call("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 20000.01}}).code(),
            "CHARGE_AMOUNT_OVER_LIMIT");
  // 45000 + 5000.01 is one hundredth over 50000, while the 5000 below lands exactly on it and
  // passes.
  EXPECT_EQ(call("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 5000.01}}).code(), "CHARGE_DAILY_OVER_LIMIT");
  EXPECT_EQ(charge(cardId, 5000)["availableAmount"], "60000.00");
  // The next China day starts a new total.
  clockSeconds += 24 * 3600;
  login();  // the session has ended meanwhile
  EXPECT_EQ(ok("GET", "/chargeLimit/" + std::to_string(cardId))["todayTotal"], "0.00");
}

TEST_F(PartnerFundsTest, WithdrawalsTakeTwoDecimalAmountsWithinTheBalanceAndTheLimit) {
  const int cardId = bind();
  // With 55000.00 in the account, a withdrawal of 50000.01 is covered, so its refusal comes from
  // the withdrawal limit and not from the balance.
  charge(cardId, 5000);
  charge(cardId, 20000);
  charge(cardId, 20000);  // 55000.00 available
  const struct {
    double amount;
    const char* code;
  } refused[] = {{0, "AMOUNT_INVALID"},          {-1, "AMOUNT_INVALID"}, {100.001, "AMOUNT_INVALID"},
                 {50000.01, "WITHDRAW_OVER_LIMIT"}};
  for (const auto& c : refused)
    EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", c.amount}}).code(), c.code) << c.amount;
  EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId + 9}, {"amount", 1}}).code(), "BANK_CARD_NOT_FOUND");
  json answer = ok("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 50000}});
  EXPECT_EQ(answer["withdrawAmount"], "50000.00");
  EXPECT_EQ(answer["availableAmount"], "5000.00");
  EXPECT_EQ(call("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 5000.01}}).code(), "BALANCE_NOT_ENOUGH");
  EXPECT_EQ(profile()["availableBalance"], "5000.00");
}

TEST_F(PartnerFundsTest, BillsAndMessagesTellEveryMovementNewestFirst) {
  const int cardId = bind();
  charge(cardId, 1000);
  ok("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 100}});
  json bills = ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}});
  // Two bills for three actions: binding a card moves no money, so it shows up only among the
  // messages.
  ASSERT_EQ(bills["items"].size(), 2u);
  EXPECT_EQ(bills["items"][0]["fundCommand"], 2);
  EXPECT_EQ(bills["items"][0]["fundCommandName"], "提现");
  EXPECT_EQ(bills["items"][0]["amount"], 100.0);
  EXPECT_EQ(bills["items"][1]["fundCommand"], 1);
  EXPECT_EQ(bills["items"][1]["orderYear"], "2026");
  EXPECT_EQ(bills["items"][1]["orderMonth"], "3");
  EXPECT_EQ(bills["pager"]["pageSize"], 10);
  json withdrawals = ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}, {"billType", 2}})["items"];
  ASSERT_EQ(withdrawals.size(), 1u);
  EXPECT_EQ(withdrawals[0]["fundCommandName"], "提现");
  EXPECT_EQ(call("GET", "/fund/trade/orders", json{{"pageIndex", 1}, {"billType", 9}}).code(), "PARAM_ERROR");
  // The amounts run from 1 to 10 because the clock stands still and equal withdrawals would count
  // as repeats. They bring the bills to 12, which at 10 a page makes two pages.
  for (int i = 0; i < 10; ++i) ok("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", 1 + i}});
  EXPECT_EQ(ok("GET", "/fund/trade/orders", json{{"pageIndex", 2}})["pager"]["totalPage"], 2);

  json messages = ok("GET", "/message/list", json{{"pageIndex", 1}, {"pageSize", 15}});
  // One for the binding, one for the charge and 11 for the withdrawals; newest first puts the
  // binding at index 12.
  ASSERT_EQ(messages["pager"]["totalCount"], 13);
  EXPECT_EQ(messages["items"][12]["title"], "银行卡绑定成功");
  EXPECT_EQ(messages["items"][11]["title"], "充值成功");
  EXPECT_EQ(messages["items"][0]["publishDate"], "2026-03-02");
}

TEST_F(PartnerFundsTest, InjectedBankRefusalsAnswerTheirCodesOnce) {
  const int cardId = bind();
  // Refuses one order only; the same order sent again goes through, so the refused one is not
  // remembered as a repeat.
  simulator->failNextCharge("MOBILE_NOT_MATCH_ERROR");
  EXPECT_EQ(call("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 100}}).code(), "MOBILE_NOT_MATCH_ERROR");
  json order = ok("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 100}});
  simulator->failNextChargeAdvance("NOT_SUPPORT_CARD");
  json confirm = {{"orderId", order["orderId"]}, {"vCode", kCode}, {"ticket", order["ticket"]}};
  EXPECT_EQ(call("POST", "/charge/advance", confirm).code(), "NOT_SUPPORT_CARD");
  // The injected refusal leaves both the order and its ticket usable, so the identical
  // confirmation succeeds.
  EXPECT_TRUE(call("POST", "/charge/advance", confirm).succeeded());
}

TEST_F(PartnerFundsTest, FeedbackTakesOneToFiveHundredCharacters) {
  EXPECT_EQ(call("POST", "/feedback", json{{"mobile", "13800138000"}, {"content", ""}}).code(), "FEEDBACK_INVALID");
  std::string many;
  // This character takes 3 bytes in UTF-8, so 501 of them are 1503 bytes, and cutting 3 bytes
  // below leaves exactly 500 characters. A limit of 500 bytes would refuse that.
  for (int i = 0; i < 501; ++i) many += "好";
  EXPECT_EQ(call("POST", "/feedback", json{{"mobile", ""}, {"content", many}}).code(), "FEEDBACK_INVALID");
  many.resize(many.size() - 3);
  EXPECT_TRUE(call("POST", "/feedback", json{{"mobile", ""}, {"content", many}}).succeeded());
  // An empty mobile is allowed, but a missing one is a malformed request.
  EXPECT_EQ(call("POST", "/feedback", json{{"content", "好"}}).code(), "PARAM_ERROR");
}

TEST_F(PartnerFundsTest, AnAvatarIsAJpegInBase64LinesStoredAndServed) {
  const kit::Bytes encoded = kit::encodeJpeg(kit::Image(40, 30), 0.8);
  const std::string jpeg(encoded.begin(), encoded.end());
  std::string text = partnertest::base64(jpeg);
  std::string lines;
  // Breaks the text into lines of 64 with CRLF between them. The endpoint has to accept these
  // breaks, though decodeBase64 on its own refuses a newline.
  for (size_t i = 0; i < text.size(); i += 64) lines += (i ? "\r\n" : "") + text.substr(i, 64);
  json answer = ok("POST", "/avatar", json{{"avatarData", lines}});
  const std::string url = answer["avatar"];
  EXPECT_EQ(profile()["avatar"], url);
  httplib::Client http("127.0.0.1", simulator->port());
  // Only the path is taken from the address, so the request goes to this simulator whatever host
  // the answer names.
  auto picture = http.Get(url.substr(url.find("/avatars/")));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->body, jpeg);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/jpeg");

  EXPECT_EQ(call("POST", "/avatar", json{{"avatarData", partnertest::base64("\x89PNG....")}}).code(), "AVATAR_INVALID");
  // Valid Base64 once the break is taken out, giving six FF bytes, but no JPEG.
  EXPECT_EQ(call("POST", "/avatar", json{{"avatarData", "////\n////"}}).code(), "AVATAR_INVALID");
  // Carries the opening and closing bytes of a JPEG around 2 MiB of filler, so those markers alone
  // do not get a picture accepted.
  std::string huge = "\xFF\xD8\xFF" + std::string(2 * 1024 * 1024, 'x') + "\xFF\xD9";
  EXPECT_EQ(call("POST", "/avatar", json{{"avatarData", partnertest::base64(huge)}}).code(), "AVATAR_INVALID");
}

TEST_F(PartnerFundsTest, TheAccountsPagesAreServedUnderTheirPaths) {
  httplib::Client http("127.0.0.1", simulator->port());
  for (const char* path : {"/spread/weixin.html", "/protocol/bindcard.html", "/limit.html", "/help/help_sdk.html"}) {
    auto page = http.Get(path);
    ASSERT_TRUE(page) << path;
    EXPECT_EQ(page->status, 200) << path;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=UTF-8") << path;
  }
}

TEST_F(PartnerFundsTest, TheStateFileKeepsBalancesCardBillsAndMessages) {
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "state.sqlite").string();
  start(path);
  const int cardId = bind();
  charge(cardId, 1000);
  // Starts again on the same file, so what the checks below find was read back from it.
  start(path);
  json user = profile();
  EXPECT_EQ(user["availableBalance"], "11000.00");
  EXPECT_EQ(user["bankCard"]["cardId"], cardId);
  EXPECT_EQ(ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}})["items"].size(), 1u);
  EXPECT_EQ(ok("GET", "/message/list", json{{"pageIndex", 1}, {"pageSize", 15}})["items"].size(), 2u);
}

// The state file fails under a withdrawal. A commit that fails is answered
// "SYSTEM_BUSY" and the withdrawal is not made. A commit whose log cannot be synced has
// made the withdrawal, so it is answered neither done nor not done: the connection
// closes unanswered, nothing shows it until the simulator starts again, and then it is
// there, once, and its repeat is refused.
TEST_F(PartnerFundsTest, AFailingStateFileNeverAnswersAWithdrawalItMadeAsNotMade) {
  // inject holds the simulator method that arms the fault, called through the pointer once the
  // card is bound. made tells whether the withdrawal stands in spite of the missing answer, and
  // billsBeforeRestart is the code for a bills request made before the restart.
  const struct {
    const char* fault;
    void (sim::PartnerSimulator::*inject)();
    bool made;
    const char* billsBeforeRestart;
  } faults[] = {
      {"a commit that fails", &sim::PartnerSimulator::failNextStateWrite, false, "success"},
      {"a log that cannot be synced", &sim::PartnerSimulator::failStateLogSyncs, true, "SYSTEM_BUSY"},
  };
  std::filesystem::create_directories(folder);
  // Numbers the files so that each fault starts with a new account, whose bills hold nothing from
  // the row before.
  int file = 0;
  for (const auto& row : faults) {
    SCOPED_TRACE(row.fault);
    const std::string path = (folder / ("state-" + std::to_string(++file) + ".sqlite")).string();
    start(path);
    const int cardId = bind();
    const int64_t opening = simulator->balancesOf(member).first;
    const int64_t made = row.made ? 1234 : 0;
    ((*simulator).*row.inject)();
    const json withdrawal{{"bankCardId", cardId}, {"amount", 12.34}};
    Reply reply = call("POST", "/withdraw", withdrawal);
    if (row.made) {
      // Status 0 stands for no HTTP answer at all, since the connection closed.
      EXPECT_EQ(reply.status, 0) << reply.body.dump();
    } else {
      EXPECT_EQ(reply.code(), "SYSTEM_BUSY");
    }
    // balancesOf asks the simulator object directly, so it already shows the debit that a client
    // cannot see: after the failed sync, the bills request below is answered SYSTEM_BUSY.
    EXPECT_EQ(simulator->balancesOf(member).first, opening - made);
    EXPECT_EQ(call("GET", "/fund/trade/orders", json{{"pageIndex", 1}}).code(), row.billsBeforeRestart);

    start(path);
    EXPECT_EQ(ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}})["items"].size(), row.made ? 1u : 0u);
    EXPECT_EQ(simulator->balancesOf(member).first, opening - made);
    // Where the withdrawal stands, the same request is a repeat; where it failed it left no trace,
    // so sending it again succeeds.
    EXPECT_EQ(call("POST", "/withdraw", withdrawal).code(), row.made ? "REPEATED_REQUEST" : "success");
  }
}

TEST_F(PartnerFundsTest, TradesLeaveBillsMessagesAndRecords) {
  const json stock = ok("GET", "/stocks")["items"][5];
  auto price = [&] {
    json items = ok("GET", "/stock/latest/price",
                    json{{"items", {{{"stockMarket", stock["stockMarket"]}, {"stockCode", stock["stockCode"]}}}}})["items"];
    return items[0]["price"].get<double>();
  };
  const double latest = price();
  // Buys whole lots of 100 for at most 20000: at a price of 13.00 that is 1538 shares, 15 full
  // lots, so 1500.
  json bought = ok("POST", "/stock/buy",
                   json{{"wfdSchemeId", 5}, {"stockMarket", stock["stockMarket"]}, {"stockCode", stock["stockCode"]},
                        {"stockName", stock["stockName"]}, {"priceOfIntent", latest},
                        {"quantityOfIntent", static_cast<int>(20000 / latest / 100) * 100}});
  const int64_t orderId = bought["orderId"];
  json bills = ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}})["items"];
  // The buy books two bills at once, before it is filled. The fee is the newer one, so it stands
  // above the frozen deposit.
  ASSERT_EQ(bills.size(), 2u);
  EXPECT_EQ(bills[0]["fundCommandName"], "管理费");
  EXPECT_EQ(bills[0]["fundCommand"], 7);
  EXPECT_EQ(bills[0]["billType"], 4);
  EXPECT_EQ(bills[1]["fundCommandName"], "冻结保证金");
  EXPECT_EQ(bills[1]["fundCommand"], 5);
  EXPECT_EQ(bills[1]["amount"], 3000.0);
  // Failed orders are none yet; the buy is not filled before the next price step.
  EXPECT_EQ(ok("GET", "/stock/trade/orders", json{{"pageIndex", 1}, {"pageSize", 15}, {"orderStatus", 1}})["items"].size(), 0u);
  // Three seconds bring the next price step, which fills the order and moves it into the list for
  // status 1.
  clockSeconds += 3;
  json filled = ok("GET", "/stock/trade/orders", json{{"pageIndex", 1}, {"pageSize", 15}, {"orderStatus", 1}})["items"];
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_EQ(filled[0]["orderId"], orderId);
  EXPECT_TRUE(filled[0].contains("amountOfDividens"));
  EXPECT_FALSE(filled[0]["orderTime"].get<std::string>().empty());
  EXPECT_EQ(ok("GET", "/stock/trade/orders", json{{"pageIndex", 1}, {"pageSize", 15}, {"orderStatus", 2}})["items"].size(), 0u);
  EXPECT_EQ(call("GET", "/stock/trade/orders", json{{"pageIndex", 1}, {"pageSize", 15}, {"orderStatus", 4}}).code(),
            "PARAM_ERROR");

  // An objection against the buy is listed, and answered a minute later.
  json detail = ok("GET", "/stockOrder/" + std::to_string(orderId) + "/detail");
  ok("POST", "/objection",
     json{{"tradeType", "B"}, {"orderTime", detail["buyOrder"]["orderTime"].get<std::string>().substr(5)},
          {"objectionContent", "成交价偏高"}, {"mainOrderNo", detail["mainOrder"]["mainOrderNo"]},
          {"orderId", std::to_string(detail["buyOrder"]["buyOrderId"].get<int64_t>())},
          {"mainOrderId", std::to_string(detail["mainOrder"]["mainOrderId"].get<int64_t>())}});
  json objections = ok("GET", "/objections", json{{"pageIndex", 1}, {"pageSize", 15}});
  ASSERT_EQ(objections["items"].size(), 1u);
  EXPECT_EQ(objections["items"][0]["mainOrderNo"], detail["mainOrder"]["mainOrderNo"]);
  EXPECT_EQ(objections["items"][0]["tradeType"], "B");
  EXPECT_FALSE(objections["items"][0].contains("replyContent"));

  // Sold and settled: the deposit comes back and the result is booked.
  const int quantity = filled[0]["quantityOfHold"];
  // The price is asked for again because the clock has moved on since the buy. The whole holding
  // is sold.
  ok("PUT", "/mainOrder/" + std::to_string(orderId) + "/sell", json{{"quantityOfIntent", quantity}, {"priceOfIntent", price()}});
  // One minute serves twice: the sale is filled and settled, and the objection reaches the age at
  // which it is answered.
  clockSeconds += 60;
  EXPECT_TRUE(ok("GET", "/objections", json{{"pageIndex", 1}, {"pageSize", 15}})["items"][0].contains("replyContent"));
  bills = ok("GET", "/fund/trade/orders", json{{"pageIndex", 1}})["items"];
  ASSERT_GE(bills.size(), 3u);
  // Whether the sale leaves a result bill on top depends on the prices. When it does, the released
  // deposit is at index 1, otherwise at 0.
  const bool result = bills[0]["fundCommandName"] != "解冻保证金";
  EXPECT_EQ(bills[result ? 1 : 0]["fundCommandName"], "解冻保证金");
  EXPECT_EQ(bills[result ? 1 : 0]["fundCommand"], 6);
  if (result) {
    EXPECT_TRUE(bills[0]["fundCommand"] == 8 || bills[0]["fundCommand"] == 5) << bills[0].dump();
  }
  json messages = ok("GET", "/message/list", json{{"pageIndex", 1}, {"pageSize", 15}})["items"];
  // No card was bound in this test, so only the purchase and the settlement have left messages.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["title"], "结算完成");
  EXPECT_EQ(messages[1]["title"], "买入成交");
}

}  // namespace
