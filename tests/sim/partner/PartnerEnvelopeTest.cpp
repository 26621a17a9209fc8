// The pieces of the partner envelope: strict Base64, the MD5 sign, the media type and
// the nesting guard.
#include "sim/partner/PartnerEnvelope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace sim::partner;

// Checks the helpers that wrap and unwrap a partner message against fixed inputs, with no server
// running. Decoding and parsing report bad input through an empty optional, so a refusal is a
// value the caller has to test for. The Base64 decoder is held to one spelling for a byte string,
// which is why encoding and decoding run over the same table.
TEST(PartnerEnvelopeTest, Base64IsTheStandardAlphabetWithPaddingAndNothingElse) {
  // RFC 4648 test vectors, both ways.
  const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(encodeBase64(plain), encoded);
    EXPECT_EQ(decodeBase64(encoded), std::optional<std::string>(plain));
  }
  // + is 62, / is 63 and 8 is 60: the 18 bits 111110 111111 111100 give FB and FF, and the last
  // two zero bits are dropped.
  EXPECT_EQ(decodeBase64("+/8="), std::optional<std::string>("\xfb\xff"));
  // Zh== and Zm9= have the right length, but the bits left over after the last byte are not zero;
  // -_8= uses the URL alphabet.
  for (const char* bad : {"Zg", "Zg=", "Zg===", "Z===", "Zm9v\n", "Zm 9", "Zh==", "Zm9=", "-_8=", "Zg==Zg==", "=Zg="}) {
    EXPECT_EQ(decodeBase64(bad), std::nullopt) << bad;
  }
}

TEST(PartnerEnvelopeTest, SignIsLowerCaseMd5) {
  EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(PartnerEnvelopeTest, RequestMediaTypeNeedsTheEnvelopeParameter) {
  EXPECT_TRUE(isRequestContentType("application/vnd.korvanel.api+encrypted; envelope=yes"));
  // Letter case and the space after the semicolon do not matter, and further parameters may
  // follow.
  EXPECT_TRUE(isRequestContentType("Application/VND.korvanel.api+encrypted;envelope=YES; charset=utf-8"));
  EXPECT_FALSE(isRequestContentType("application/vnd.korvanel.api+encrypted"));
  EXPECT_FALSE(isRequestContentType("application/vnd.korvanel.api+encrypted; envelope=no"));
  EXPECT_FALSE(isRequestContentType("application/json; envelope=yes"));
  EXPECT_FALSE(isRequestContentType(""));
}

TEST(PartnerEnvelopeTest, JsonNestingIsBoundedAndBracketsInStringsDoNotCount) {
  EXPECT_TRUE(parseJson("[[[1]]]", 3).has_value());
  EXPECT_FALSE(parseJson("[[[[1]]]]", 3).has_value());
  // The escaped quote does not end the string, so the seven brackets stay text and only the object
  // counts, at depth 1.
  EXPECT_TRUE(parseJson(R"({"a":"[[[[\"[[["})", 1).has_value());
  EXPECT_FALSE(parseJson("{\"a\":", 3).has_value());
  // C3 opens a two-byte sequence, but 28 is no continuation byte.
  EXPECT_FALSE(parseJson("\"\xc3\x28\"", 3).has_value());  // not UTF-8
}

}  // namespace
