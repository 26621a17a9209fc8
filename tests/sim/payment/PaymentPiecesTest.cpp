// The simulator's envelope sign, form reading and secret-block layouts.
#include "sim/ClockOffset.h"
#include "sim/payment/Envelope.h"
#include "sim/payment/MoneyRules.h"
#include "sim/payment/SecretBlocks.h"

#include "tests/sim/payment/TestEnvelope.h"

#include <gtest/gtest.h>

namespace {

using namespace sim::payment;

// The clock offset the simulators and the application share on their command lines:
// whole signed seconds within a week, nothing else.
TEST(SimulatorClockOffset, TakesWholeSecondsWithinAWeek) {
  // A row with no seconds stands for a text the parser must refuse.
  struct Case {
    const char* text;
    std::optional<long long> seconds;
  };
  // Both ends of the range are accepted: 604800 is 7 * 24 * 3600, and one second more on either
  // side is refused. The twenty-digit text is too large for a long long, so it has to be refused
  // rather than wrap round into the range.
  const Case cases[] = {
      {"-41400", -41400}, {"+60", 60},       {"0", 0},          {"604800", 604800}, {"-604800", -604800},
      {"604801", {}},     {"-604801", {}},   {"", {}},          {"-", {}},          {"+", {}},
      {"1.5", {}},        {"12a", {}},       {" 5", {}},        {"--5", {}},        {"99999999999999999999", {}},
  };
  for (const Case& c : cases) {
    const auto offset = sim::parseClockOffset(c.text);
    // Asserted before either optional is read, so a mismatch ends the test here with the offending
    // text shown.
    ASSERT_EQ(offset.has_value(), c.seconds.has_value()) << c.text;
    if (offset) {
      EXPECT_EQ(offset->count(), *c.seconds) << c.text;
    }
  }
  // No offset keeps the services' own default, the host's clock.
  EXPECT_FALSE(sim::shiftedClock(std::chrono::seconds(0)));
  const auto ahead = sim::shiftedClock(std::chrono::hours(2));
  ASSERT_TRUE(ahead);
  // The two clock readings are taken moments apart, so the two-hour offset is checked with a
  // minute to spare instead of for equality.
  EXPECT_GT(ahead() - std::chrono::system_clock::now(), std::chrono::minutes(119));
}

TEST(PaymentEnvelope, SignKnownAnswers) {
  // A space turns into a plus, so a real plus must become %2B to stay distinct. The é goes out as
  // its two UTF-8 bytes, C3 A9, and escapes use upper-case hex; the marks - . _ and ~ stay as they
  // are.
  EXPECT_EQ(signEncode("a b+c~-._/é"), "a+b%2Bc~-._%2F%C3%A9");
  // The digest is 32 upper-case hex digits, and a change in the encoding above would show up here
  // as well.
  EXPECT_EQ(envelopeDigest("a b+c~-._/é"), "ABD1F6080BAEA88C51B52785C2DE6380");
  EXPECT_EQ(envelopeDigest("<VxPay application=\"X.Req\"><sign>k</sign></VxPay>"),
            "31D37610EEF023BE17A0F8D97F055B90");
}

TEST(PaymentEnvelope, FormValues) {
  // The envelope sits between two other fields, so the reader must split at the ampersands before
  // it decodes. In the value %3CVxPay+x%3D%222%22%3E the plus becomes a space, while %2B in the
  // next field gives a plus.
  const std::string body = "a=1&requestXml=%3CVxPay+x%3D%222%22%3E&b=%2B";
  EXPECT_EQ(formValue(body, "requestXml"), "<VxPay x=\"2\">");
  EXPECT_EQ(formValue(body, "b"), "+");
  EXPECT_EQ(formValue(body, "c"), std::nullopt);
  // An escape cut off after one digit voids the value, whereas a bare name without an equals sign
  // counts as present and empty.
  EXPECT_EQ(formValue("requestXml=%4", "requestXml"), std::nullopt);
  EXPECT_EQ(formValue("requestXml", "requestXml"), "");
}

TEST(PaymentEnvelope, ReplyEscapesAndReadsBack) {
  // Quotes, an ampersand and angle brackets would break the XML if written raw, so getting the
  // same texts back shows that writer and reader agree on escaping. The writer adds .Rsp to the
  // request code.
  testenv::Reply reply = testenv::readReply(writeReply("RequestOrder", "0000", "成功 \"&\"", {{"data", "[{\"a\":\"<b>\"}]"}}));
  EXPECT_EQ(reply["application"], "RequestOrder.Rsp");
  EXPECT_EQ(reply["respDesc"], "成功 \"&\"");
  EXPECT_EQ(reply["data"], "[{\"a\":\"<b>\"}]");
}

TEST(PaymentSecretBlocks, PasswordLayout) {
  struct Case {
    const char* plain;
    std::optional<std::string> password;
  };
  // The block is eight zeros, a two-digit length, the password, then date, time and phone. In the
  // first row 06 announces 123456. In the row with eight zeros alone, the 20 of the date is read
  // where the length belongs, and what follows does not fit it.
  const Case cases[] = {
      {"0000000006123456" "20260115" "100000" "13800138000", "123456"},
      {"0000000008ab 12~xy" "20260115" "100000" "13800138000", "ab 12~xy"},
      {"0000000006123456" "20260115" "100000" "0000", std::nullopt},  // bound to another phone
      {"0000000007123456" "20260115" "100000" "13800138000", std::nullopt},  // length differs
      {"0000000106123456" "20260115" "100000" "13800138000", std::nullopt},  // marker
      {"0000000000" "20260115" "100000" "13800138000", ""},  // well-formed; the password check refuses it
      {"00000000" "20260115" "100000" "13800138000", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readPasswordBlock(c.plain, "20260115", "100000", "13800138000"), c.password) << c.plain;
  }
}

TEST(PaymentSecretBlocks, PinBlockRoundTripUnderTheCardKey) {
  std::string error;
  auto key = PrivateKey::fromFile(testenv::keyFolder() / "card-private.pem", error);
  ASSERT_TRUE(key) << error;
  const std::string orderId = "20260115000000000001";
  // The block is eight F, the twenty-digit order id, the PIN, the date and the time; the reader
  // checks the parts around the PIN against the order and moment it is given.
  auto plain = key->decipherHex(testenv::encipher("card-public.pem", "FFFFFFFF" + orderId + "123456" "20260115" "100000"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(readPinBlock(*plain, orderId, "20260115", "100000"), "123456");
  EXPECT_EQ(readPinBlock(*plain, "20260115000000000002", "20260115", "100000"), std::nullopt);
  // The PIN must be digits, and a block with nothing between order id and date has none to give.
  EXPECT_EQ(readPinBlock("FFFFFFFF" + orderId + "12a456" "20260115" "100000", orderId, "20260115", "100000"),
            std::nullopt);
  EXPECT_EQ(readPinBlock("FFFFFFFF" + orderId + "20260115" "100000", orderId, "20260115", "100000"), std::nullopt);

  // The wrong key, upper-case hex, a short text: no plain block.
  auto loginKey = PrivateKey::fromFile(testenv::keyFolder() / "login-private.pem", error);
  const std::string cipher = testenv::encipher("card-public.pem", "FFFFFFFF1234");
  EXPECT_EQ(loginKey->decipherHex(cipher), std::nullopt);
  std::string upper = cipher;
  for (char& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(key->decipherHex(upper), std::nullopt);
  // Dropping two hex digits shortens the cipher by one byte. The untouched cipher still opens on
  // the next line, so the refusals come from the changes.
  EXPECT_EQ(key->decipherHex(cipher.substr(2)), std::nullopt);
  EXPECT_EQ(key->decipherHex(cipher), "FFFFFFFF1234");
}

}  // namespace

namespace {

TEST(PaymentMoneyRules, FeesAmountsMasksAndFields) {
  using namespace sim::payment;
  struct Fee {
    const char* merchantId;
    int64_t amount;
    int64_t fee;
  };
  // The first merchant pays half a percent, rounded up: 1250 * 0.005 is 6.25 and gives 7, while
  // 1000 gives exactly 5 and a single fen still costs 1. The largest 32-bit amount would overflow
  // 32 bits if multiplied before dividing. The other merchant is free of charge.
  for (const Fee& c : {Fee{"0003000001", 1250, 7}, Fee{"0003000001", 1000, 5}, Fee{"0003000001", 1, 1},
                       Fee{"0003000001", 2147483647, 10737419}, Fee{"0002000011", 1250, 0}}) {
    EXPECT_EQ(orderFeeFen(c.merchantId, c.amount), c.fee) << c.merchantId << " " << c.amount;
  }
  EXPECT_EQ(parseFen("0"), 0);
  EXPECT_EQ(parseFen("999999999999"), 999999999999);
  // Twelve digits are the most a fen amount may have. The last text uses full-width digits, which
  // look like numbers but are not ASCII.
  for (const char* bad : {"", "12.50", "-1", "+1", " 1", "1e3", "1000000000000", "１２"}) {
    EXPECT_EQ(parseFen(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(yuanText(1257), "12.57");
  EXPECT_EQ(yuanText(5), "0.05");
  // The first six and last four digits stay: 19 digits leave 9 stars.
  EXPECT_EQ(maskedCardNo("6217000987654321098"), "621700*********1098");
  EXPECT_EQ(maskedMobileNo("13800138000"), "138****8000");
  // A bar or comma inside a caption or value cannot split it.
  EXPECT_EQ(captioned("订单|号", "a,b|c"), "订单｜号|a，b｜c|");
  // An empty value still gets both bars, so a reader can tell it from a field without a value.
  EXPECT_EQ(captioned("金额", ""), "金额||");
}

}  // namespace
