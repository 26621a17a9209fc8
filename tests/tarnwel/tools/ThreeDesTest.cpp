#include "tarnwel/tools/ThreeDes.h"

#include "kit/core/Encoding.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

TEST(ThreeDesTest, DigestsMatchTheStandardVectors) {
  EXPECT_EQ(ThreeDes::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(ThreeDes::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(ThreeDes::md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // MD5 covers every byte, a NUL in the middle included.
  EXPECT_EQ(ThreeDes::md5(std::string("abc\0def", 7)), "a5e4d5963ae44c1f4bfb37b1a3d55a3c");
  EXPECT_EQ(ThreeDes::sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(ThreeDes::sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(ThreeDes::hexStringForData(std::string("\x00\x7f\xff", 3)), "007fff");
}

TEST(ThreeDesTest, FixedKeyCipherKnownAnswers) {
  // Enciphered independently under the fixed key and vector.
  const std::pair<const char*, const char*> vectors[] = {
      {"", "+aebp+GiiNA="},  // one padding block: 8 bytes
      {"12345678", "BFf9MLo4ZCOX2n8Fb6uE3w=="},  // a full padding block is added
      {"你好，世界", "6Ybd5eW8Z9gGdOhZgHzFqw=="},
      {R"({"mobileNo":"13800138000"})", "ndvBeCw6Sk67arnUHp3O3KD9nuqoGgOuRahj5iuBb/M="},
  };
  for (const auto& [plain, cipher] : vectors) {
    EXPECT_EQ(DES3Util::encrypt(plain), cipher) << plain;
    EXPECT_EQ(DES3Util::decrypt(cipher), plain) << plain;
  }
  // The fixed key and vector given by the caller give the same texts; another key gives
  // another text, which only that key reads back; other sizes are refused.
  EXPECT_EQ(DES3Util::encrypt("12345678", "pulonpulanpulonpulan5678", "90817263"), "BFf9MLo4ZCOX2n8Fb6uE3w==");
  const std::optional<std::string> other = DES3Util::encrypt("12345678", "abcdefghijklmnopqrstuvwx", "12345678");
  ASSERT_TRUE(other);
  EXPECT_NE(*other, "BFf9MLo4ZCOX2n8Fb6uE3w==");
  EXPECT_EQ(DES3Util::decrypt(*other, "abcdefghijklmnopqrstuvwx", "12345678"), "12345678");
  EXPECT_NE(DES3Util::decrypt(*other), std::optional<std::string>("12345678"));
  EXPECT_FALSE(DES3Util::encrypt("x", "short", "12345678"));
  EXPECT_FALSE(DES3Util::encrypt("x", "abcdefghijklmnopqrstuvwx", "1234567"));
}

TEST(ThreeDesTest, DerivedKeyCipherKnownAnswerAndRoundTrip) {
  EXPECT_EQ(ThreeDes::encrypt("hello 世界", "farm-key"), "fFRvZEqjzsxHd9UwWK4rIw==");
  EXPECT_EQ(ThreeDes::decrypt("fFRvZEqjzsxHd9UwWK4rIw==", "farm-key"), "hello 世界");
  // Another key cannot read it: the padding check fails and nothing comes back.
  EXPECT_FALSE(ThreeDes::decrypt("fFRvZEqjzsxHd9UwWK4rIw==", "other-key").has_value());
}

TEST(ThreeDesTest, EcbCipherMatchesTheStandardTripleDesVector) {
  // The published three-key example: the first three blocks; PKCS #7 adds a fourth.
  const std::string key("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x23\x45\x67\x89\xAB\xCD\xEF\x01\x45\x67\x89\xAB\xCD\xEF\x01\x23",
                        24);
  auto cipher = ThreeDes::tripleDES("The qufck brown fox jump", ThreeDes::Operation::Encrypt, key + "ignored");
  ASSERT_TRUE(cipher);
  auto bytes = kit::base64Decode(*cipher);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), 32u);
  EXPECT_EQ(ThreeDes::hexStringForData(bytes->substr(0, 24)), "a826fd8ce53b855fcce21c8112256fe668d5c05dd9b6b900");
  EXPECT_EQ(ThreeDes::tripleDES(*cipher, ThreeDes::Operation::Decrypt, key), "The qufck brown fox jump");
}

TEST(ThreeDesTest, CipherFailuresAreReportedNotReturnedAsText) {
  EXPECT_FALSE(DES3Util::decrypt("not base64!"));
  EXPECT_FALSE(DES3Util::decrypt("Zm9vYmFy"));  // six bytes: not whole blocks
  EXPECT_FALSE(DES3Util::decrypt(""));          // no padding block
  // Deciphers, but the bytes are not UTF-8.
  auto binary = DES3Util::encrypt(std::string("\xff\xfe", 2));
  ASSERT_TRUE(binary);
  EXPECT_FALSE(DES3Util::decrypt(*binary));
  EXPECT_FALSE(ThreeDes::tripleDES("text", ThreeDes::Operation::Encrypt, "short key"));
}

TEST(ThreeDesTest, JsonTextIsEscapedByTheJsonLibrary) {
  EXPECT_EQ(ThreeDes::jsonStringWithString("a\nb\"c"), R"("a\nb\"c")");
  EXPECT_EQ(ThreeDes::jsonStringWithString("C:\\tmp\t\x01"), R"("C:\\tmp\t\u0001")");
  EXPECT_EQ(ThreeDes::jsonStringWithString("农场"), "\"农场\"");

  nlohmann::json dictionary = {{"name", "张三"}, {"count", 3}, {"tags", {"a", 1, "b"}}, {"k\"ey", "v"}};
  EXPECT_EQ(ThreeDes::jsonStringWithDictionary(dictionary), R"({"k\"ey":"v","name":"张三","tags":["a","b"]})");
  EXPECT_EQ(ThreeDes::jsonStringWithArray(nlohmann::json::array({"x", nullptr, {{"y", "z"}}})), R"(["x",{"y":"z"}])");
  EXPECT_EQ(ThreeDes::jsonStringWithObject("t"), "\"t\"");
  EXPECT_FALSE(ThreeDes::jsonStringWithObject(12));
  EXPECT_FALSE(ThreeDes::jsonStringWithObject(nullptr));
  // Whatever goes in, the text reads back as JSON.
  auto back = nlohmann::json::parse(ThreeDes::jsonStringWithDictionary({{"a\\b\n", "\x1f\\"}}));
  EXPECT_EQ(back["a\\b\n"], "\x1f\\");
}

}  // namespace
}  // namespace tarnwel
