#include "stock/foundation/JQDeviceExtension.h"
#include "stock/foundation/JQStringUtils.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

constexpr char kSessionKey[] = "Vx7m)kT3";

TEST(JQStringUtils, Md5IsTheRfc1321DigestInLowerCaseHex) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(JQStringUtils::jq_md5(text), digest) << text;
}

// DES-CBC with PKCS #7 padding under the session key and the IV "90817263", as an
// independent implementation computes it.
TEST(JQStringUtils, SessionCipherKnownAnswersAndRoundTrip) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "199c0654c0b52c87"},
      {"12345678", "dec47de40f86b1cc753978ddb2019710"},
      {"tarnwel-token-42", "107fad415984eb218c2aec4e4ca24f2c382c78117afcde3e"},
      {"张三", "60b06d847a71dfac"},
  };
  for (const auto& [plain, cipher] : cases) {
    EXPECT_EQ(JQStringUtils::jq_encrypt(plain, kSessionKey), cipher) << plain;
    EXPECT_EQ(JQStringUtils::jq_decrypt(cipher, kSessionKey), plain) << plain;
  }
  // Upper-case digits read the same; a last odd digit is ignored.
  EXPECT_EQ(JQStringUtils::jq_decrypt("DEC47DE40F86B1CC753978DDB2019710", kSessionKey), "12345678");
  EXPECT_EQ(JQStringUtils::jq_decrypt("dec47de40f86b1cc753978ddb2019710f", kSessionKey), "12345678");
}

TEST(JQStringUtils, DecipheringWhatDoesNotVerifyGivesNothing) {
  // Another key: the padding fails or the text differs, never the original.
  EXPECT_NE(JQStringUtils::jq_decrypt("dec47de40f86b1cc753978ddb2019710", "otherkey"), "12345678");
  for (const char* bad : {"", "abc", "199c0654c0b52c", "zzzzzzzzzzzzzzzz"})
    EXPECT_EQ(JQStringUtils::jq_decrypt(bad, kSessionKey), std::nullopt) << bad;
}

TEST(JQStringUtils, HexTextIsReadTwoCharactersAtATime) {
  const std::pair<const char*, std::string> cases[] = {
      {"00ff7F", std::string("\x00\xff\x7f", 3)},
      {"a", ""},                       // a last single character is ignored
      {"4g", "\x04"},                  // a bad second digit: the first digit's value
      {"g4", std::string("\x00", 1)},  // a bad first digit: 0
      {"A1b", "\xa1"},
  };
  for (const auto& [hex, bytes] : cases) EXPECT_EQ(JQStringUtils::fromHexString(hex), bytes) << hex;
}

TEST(JQDeviceExtension, ModelNamesOfMachineIdentifiers) {
  const std::pair<const char*, const char*> cases[] = {
      {"iPhone6,2", "iPhone 5s (GSM+CDMA)"}, {"iPad2,1", "iPad 2 (WiFi)"}, {"iPad2,4", "iPad 2 (WiFi)"},
      {"x86_64", "Simulator"},                {"iPhone3,2", "iPhone3,2"},   {"aarch64", "aarch64"},
  };
  for (const auto& [identifier, name] : cases) EXPECT_EQ(JQDeviceExtension::platformString(identifier), name);
}

}  // namespace
}  // namespace stock
