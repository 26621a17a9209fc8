/*
 * Builds request envelopes with TWLConnectionTool and checks what becomes of their password and
 * PIN fields. Requests go through written(), which reads the envelope back as a receiver would, so
 * the tests see what is sent and not what was asked for. Where a block was made, its cipher text
 * is checked for form or deciphered and compared with an exact plain text; where none could be
 * made, the field must be there and empty. The tool's calls are static and are handed no
 * application, so each test has a TestApp alive first, whose settings name the keys and whose
 * clock supplies the time in the blocks.
 */
#include "tarnwel/service/TWLConnectionTool.h"

#include "../support/TestKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace tarnwel {
namespace {

using testing::decipherBlock;
using testing::ReceivedRequest;
using testing::TestApp;
using testing::TestAppOptions;

// The test clock stands at 2026-01-01 08:00:00 China time.
constexpr const char* kStamp = "20260101080000";

// Empty both when the tool refuses the request and when its text cannot be read back as an
// envelope, so callers assert the result before they look at fields. A null user stands for nobody
// signed in.
std::optional<ReceivedRequest> written(Fields request, const Dictionary* user = nullptr) {
  auto envelope = TWLConnectionTool::parseRequestString(request, user);
  if (!envelope.ok()) return std::nullopt;
  return ReceivedRequest::read(envelope.text);
}

// A 1024-bit RSA result is 128 bytes, written as two hex digits each: 256 characters. Upper-case
// digits do not pass.
bool isCipherText(const std::string& text) {
  return text.size() == 256 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// One request and the one field of it to decipher; a request that carries two passwords therefore
// takes two rows.
struct Block {
  const char* name;
  Fields request;
  const char* field;
  const char* key;  // "login" or "card"
  std::string plain;
};

// A login block is a run of digits ending in the password's length (06 for abc123, 13 for
// new-pass-1234), the password, the 14-digit time and the phone. A card block is FFFFFFFF, 16
// digits of order or card number, the PIN and the time. The card number 6222001234 becomes
// 0000006222001234, and the 19-digit one loses its leading 622.
TEST(PasswordBlockTest, BlocksDecipherToTheirPlainText) {
  const Block cases[] = {
      {"login",
       {{"application", "UserLogin"}, {"userName", "13800138000"}, {"password", "abc123"},
        {"encodetype", "userpassword"}, {"token", "0000"}, {"phone", "13800138000"}},
       "password", "login", std::string("0000000006abc123") + kStamp + "13800138000"},
      {"signed out without a phone: the phone is 0000",
       {{"application", "KalvoCash"}, {"password", "abc123"}, {"encodetype", "userpassword"}},
       "password", "login", std::string("0000000006abc123") + kStamp + "0000"},
      {"password change: the old password",
       {{"application", "UserUpdatePwd"}, {"password", "old-pass"}, {"newPassword", "new-pass-1234"},
        {"encodetype", "userpassword"}, {"phone", "13800138000"}},
       "password", "login", std::string("0000000008old-pass") + kStamp + "13800138000"},
      {"password change: the new password",
       {{"application", "UserUpdatePwd"}, {"password", "old-pass"}, {"newPassword", "new-pass-1234"},
        {"encodetype", "userpassword"}, {"phone", "13800138000"}},
       "newPassword", "login", std::string("0000000013new-pass-1234") + kStamp + "13800138000"},
      {"card payment: order number and PIN",
       {{"application", "KalvoCardPay"}, {"cardPassword", "123456"}, {"orderId", "2026010100000042"},
        {"encodetype", "bankpassword"}}, "cardPassword", "card",
       std::string("FFFFFFFF2026010100000042123456") + kStamp},
      {"card PIN bound to a short card number, padded to 16",
       {{"application", "X"}, {"cardNo", "1"}, {"cardInfo", "6222001234"}, {"cardPassword", "8888"},
        {"encodetype", "cardpassword"}}, "cardPassword", "card",
       std::string("FFFFFFFF00000062220012348888") + kStamp},
      {"card PIN bound to the last 16 of a long card number",
       {{"application", "X"}, {"cardNo", "1"}, {"cardInfo", "6222021234567890123"}, {"cardPassword", "8888"},
        {"encodetype", "cardpassword"}}, "cardPassword", "card",
       std::string("FFFFFFFF20212345678901238888") + kStamp},
  };
  for (const Block& c : cases) {
    TestApp app;
    auto sent = written(c.request);
    ASSERT_TRUE(sent) << c.name;
    // encodetype only tells the tool which block to make; once acted on, it must not travel.
    EXPECT_FALSE(sent->has("encodetype")) << c.name;
    std::string cipher = sent->field(c.field);
    EXPECT_TRUE(isCipherText(cipher)) << c.name << ": " << cipher;
    EXPECT_EQ(decipherBlock(cipher, c.key), c.plain) << c.name;
  }
}

// The encryption padding is random, so a cipher text cannot be tested against a fixed string and
// does not show that two passwords are equal.
TEST(PasswordBlockTest, EqualPlainBlocksGiveDifferentCipherTexts) {
  TestApp app;
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    auto cipher = TWLConnectionTool::enCodeRegistPassword("0000000006abc123" + std::string(kStamp) + "0000");
    ASSERT_TRUE(cipher);
    seen.insert(*cipher);
  }
  // A set drops duplicates: four entries mean no two results were the same, while a fixed padding
  // would leave one.
  EXPECT_EQ(seen.size(), 4u);
}

TEST(PasswordBlockTest, FieldsLeftAsTheyAre) {
  TestApp app;
  // "userpassword" with neither field: encodetype goes, nothing else changes.
  auto sent = written({{"application", "A"}, {"encodetype", "userpassword"}, {"cardPassword", "1234"}});
  ASSERT_TRUE(sent);
  EXPECT_FALSE(sent->has("encodetype"));
  EXPECT_EQ(sent->field("cardPassword"), "1234");
  // "bankpassword" without a PIN: sent as an ordinary element.
  sent = written({{"application", "A"}, {"encodetype", "bankpassword"}, {"password", "x"}});
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("encodetype"), "bankpassword");
  EXPECT_EQ(sent->field("password"), "x");
  // No encodetype: a password travels as given (the one screen that does this sends a fixed text).
  sent = written({{"application", "KalvoAcctPay"}, {"password", "1234"}});
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->field("password"), "1234");
}

// A block that cannot be made leaves its field empty and the request goes: the service
// refuses it in its own words. The other password field of the request keeps its block.
TEST(PasswordBlockTest, ABlockThatCannotBeMadeIsSentEmpty) {
  struct Case {
    const char* name;
    Fields request;
    const char* emptyField;
    const char* otherField;  // still enciphered, or nullptr
    bool loginKeyMissing = false;
  };
  // Enough to pass 117 bytes, the most a 1024-bit key takes with 11 bytes of padding: 10 digits,
  // 100 characters, 14 of time and the phone 0000 make 128.
  const std::string longText(100, 'p');
  // The rows outside ASCII stay well below 117 bytes even at three bytes a character, so it is the
  // characters that stop them and not the length.
  const Case cases[] = {
      {"login: a password outside ASCII",
       {{"application", "UserLogin"}, {"password", "密码密码密码"}, {"encodetype", "userpassword"}}, "password", nullptr},
      {"login: a plain block over 117 bytes",
       {{"application", "UserLogin"}, {"password", longText}, {"encodetype", "userpassword"}}, "password", nullptr},
      {"password change: a new password outside ASCII",
       {{"application", "UserUpdatePwd"}, {"password", "old-pass"}, {"newPassword", "新密码abc"},
        {"encodetype", "userpassword"}}, "newPassword", "password"},
      {"password change: an old password over 117 bytes",
       {{"application", "UserUpdatePwd"}, {"password", longText}, {"newPassword", "new-pass"},
        {"encodetype", "userpassword"}}, "password", "newPassword"},
      {"card payment: a PIN outside ASCII",
       {{"application", "KalvoCardPay"}, {"cardPassword", "１２３４５６"}, {"orderId", "2026010100000042"},
        {"encodetype", "bankpassword"}}, "cardPassword", nullptr},
      {"card payment: a PIN block over 117 bytes",
       {{"application", "KalvoCardPay"}, {"cardPassword", "1234"}, {"orderId", std::string(100, '9')},
        {"encodetype", "bankpassword"}}, "cardPassword", nullptr},
      {"login: the key cannot be read",
       {{"application", "UserLogin"}, {"password", "abc123"}, {"encodetype", "userpassword"}}, "password", nullptr,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestAppOptions options;
    // Has to be set before the TestApp is made from these options.
    if (c.loginKeyMissing) options.payment.loginKey = "/nonexistent/login-public.pem";
    TestApp app(options);
    auto sent = written(c.request);
    ASSERT_TRUE(sent);
    // Asked apart from the comparison with "", so that a field dropped from the envelope is not
    // taken for an empty one.
    EXPECT_TRUE(sent->has(c.emptyField));
    EXPECT_EQ(sent->field(c.emptyField), "");
    EXPECT_FALSE(sent->has("encodetype"));
    if (c.otherField) {
      EXPECT_TRUE(isCipherText(sent->field(c.otherField))) << sent->field(c.otherField);
    }
  }
}

// Each key setting gets a PEM file that exists but is of the wrong kind, unlike the missing path
// above.
TEST(PasswordBlockTest, AKeyThatIsNotA1024BitRsaKeyIsRefused) {
  TestAppOptions options;
  options.payment.loginKey = testing::testKeys() / "ca.pem";  // a certificate, not a public key
  options.payment.cardKey = testing::testKeys() / "server.key";  // a private key of 2048 bits
  TestApp app(options);
  // Eight ASCII characters fit any block, so a refusal here can only come from the key.
  EXPECT_FALSE(TWLConnectionTool::enCodeRegistPassword("00000000"));
  EXPECT_FALSE(TWLConnectionTool::enCodeCardPassword("FFFFFFFF"));
}

}  // namespace
}  // namespace tarnwel
