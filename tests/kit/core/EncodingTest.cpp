/*
 * Checks the digests, base64, hex and percent encoding against known vectors, and the decoders
 * against input they must refuse. Most tests loop over a table and run each row both ways, so the
 * encoded text has to lead back to the same bytes. The streaming forms, Md5 fed in pieces and
 * percentEncodeTo with a callback, are compared with the one-call functions on the same input.
 * Malformed input is expected as an empty optional, not as an exception.
 */
#include "kit/core/Encoding.h"
#include "kit/core/EncodingStream.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kit {
namespace {

using namespace std::string_literals;

TEST(Digest, Md5MatchesTheRfc1321Vectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(md5Hex(text), digest) << text;
    // md5 returns the 16 raw bytes, so the expected hex is decoded first. A fault in hexDecode
    // would therefore show up here too.
    EXPECT_EQ(md5(text), hexDecode(digest)) << text;
    // The same digest from the text handed over in three pieces.
    Md5 pieces;
    // For texts shorter than three bytes a third is 0, so the first two pieces are empty and the
    // last one carries everything: empty updates must not disturb the digest. For the 80-byte text
    // the pieces are 26, 26 and 28 bytes.
    const std::size_t third = text.size() / 3;
    pieces.update(std::string_view(text).substr(0, third));
    pieces.update(std::string_view(text).substr(third, third));
    pieces.update(std::string_view(text).substr(2 * third));
    EXPECT_EQ(pieces.hexUpperDigest(), md5HexUpper(text)) << text;
    EXPECT_EQ(pieces.hexUpperDigest(), "") << "a digest is taken once";
  }
  EXPECT_EQ(md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // Pieces small and large, around the size the digest gathers small ones to.
  std::string longText;
  for (int i = 0; i < 1000; ++i) longText += static_cast<char>('a' + i % 26);
  Md5 mixed;
  // The step moves on by the current piece before the next size is worked out. Sizes run 1, 4, 13,
  // 40, 121, 364, 392, and substr cuts the last one to the 65 bytes left.
  for (std::size_t at = 0, piece = 1; at < longText.size(); at += piece, piece = piece * 3 % 701 + 1)
    mixed.update(std::string_view(longText).substr(at, piece));
  EXPECT_EQ(mixed.hexUpperDigest(), md5HexUpper(longText));
  // Two digests at once, one started after the other finished and one alongside it:
  // each keeps its own state.
  Md5 first;
  Md5 second;
  first.update("ab");
  second.update("message ");
  first.update("c");
  second.update("digest");
  EXPECT_EQ(first.hexUpperDigest(), md5HexUpper("abc"));
  EXPECT_EQ(second.hexUpperDigest(), md5HexUpper("message digest"));
}

TEST(Digest, Sha1MatchesTheFips180Vectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(sha1Hex(text), digest) << text.substr(0, 16);
    EXPECT_EQ(sha1(text), hexDecode(digest)) << text.substr(0, 16);
  }
}

TEST(Digest, EveryByteCountsAZeroByteIncluded) {
  // Bytes after a zero are digested too: "a\0b" is neither "a" nor "a\0".
  EXPECT_EQ(md5Hex("a\0b"s), "70350f6027bce3713f6b76473084309b");
  // The s suffix keeps the full length of the literal. As a plain C string it would end at the
  // zero byte and the digest would be that of empty text.
  EXPECT_EQ(md5Hex("\0"s), "93b885adfe0da089cdf634904fd59f71");
  EXPECT_EQ(sha1Hex("a\0b"s), "4a3dec2d1f8245280855c42db0ee4239f917fdb8");
  const std::vector<std::uint8_t> bytes = {'a', 0, 'b'};
  EXPECT_EQ(md5Hex(asChars(bytes)), "70350f6027bce3713f6b76473084309b");
}

TEST(Base64, EncodesTheRfc4648VectorsAndDecodesThemBack) {
  // The row with bytes fb ff reaches the end of the alphabet: its bits split into 62, 63 and 60,
  // which are '+', '/' and '8', followed by one '=' of padding.
  const std::pair<std::string, const char*> cases[] = {
      {"", ""},           {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff"s, "+/8="},
      {"\0\0\0"s, "AAAA"}, {"a\0b"s, "YQBi"},
  };
  for (const auto& [bytes, encoded] : cases) {
    EXPECT_EQ(base64Encode(bytes), encoded);
    EXPECT_EQ(base64Decode(encoded), bytes) << encoded;
  }
}

// Each byte string has one accepted form. "Zg==" is "f", while "Zh==" would decode to the same
// byte with a stray bit set under the padding, and so it is refused.
TEST(Base64, DecodingRejectsEveryOtherForm) {
  // Missing or misplaced padding, blanks and line breaks, set bits under the padding,
  // the URL alphabet.
  for (const char* bad : {"Zg", "Zg=", "Z===", "====", "Zm9v\n", "Zm 9", "Zh==", "Zm9=Zm9v", "Zm-v", "Zm_v", "Zm9v="})
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
}

TEST(Hex, EncodesInEitherCaseAndDecodesBothBack) {
  // The bytes lie on both sides of 0x80, from where a signed char turns negative and would spoil a
  // table index or a shift.
  const std::string bytes = "\x00\x01\x7f\x80\xab\xff"s;
  EXPECT_EQ(hexLower(bytes), "00017f80abff");
  EXPECT_EQ(hexUpper(bytes), "00017F80ABFF");
  const std::vector<std::uint8_t> list(bytes.begin(), bytes.end());
  EXPECT_EQ(hexLower(list), "00017f80abff");
  EXPECT_EQ(hexUpper(list), "00017F80ABFF");
  for (const char* text : {"00017f80abff", "00017F80ABFF", "00017f80ABff"}) {
    EXPECT_EQ(hexDecode(text), bytes) << text;
    EXPECT_EQ(bytesFromHex(text), list) << text;
  }
  EXPECT_EQ(hexLower(""), "");
  EXPECT_EQ(hexDecode(""), "");
}

TEST(Hex, DecodingRejectsOddLengthsAndOtherCharacters) {
  // "0x12" has an even length and still fails, since a prefix is not skipped.
  for (const char* bad : {"0", "abc", "zz", "0g", "g0", " 0", "0x12", "12-3"}) {
    EXPECT_EQ(hexDecode(bad), std::nullopt) << bad;
    EXPECT_EQ(bytesFromHex(bad), std::nullopt) << bad;
  }
}

TEST(Hex, NumbersHaveTwoDigitsAtLeast) {
  // Two digits is a minimum and not a fixed width: 256 gives "100", without padding to an even
  // count. The second argument raises the minimum.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "00"}, {5, "05"}, {0x1f, "1f"}, {255, "ff"}, {256, "100"}, {0xabcdef, "abcdef"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(hexNumber(value), text) << value;
  EXPECT_EQ(hexNumber(0x1f, 4), "001f");
}

TEST(Hex, DigitValuesAndUuidText) {
  // The refused characters are direct neighbours of the accepted ranges, such as '/' before '0'
  // and ':' after '9', where a comparison that is off by one would let them in.
  const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                                         {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}};
  for (const auto& [c, value] : digits) EXPECT_EQ(hexDigitValue(c), value) << c;
  const std::array<std::uint8_t, 16> uuid = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
  EXPECT_EQ(uuidHex(uuid), "00112233-4455-6677-8899-AABBCCDDEEFF");
}

TEST(Percent, EncodesEveryByteOutsideTheGivenSet) {
  struct Case {
    std::string_view text;
    std::string_view unescaped;
    std::string_view encoded;
  };
  // '%' itself is escaped as "%25" in each set used here, which is what lets every row decode back
  // to its text. The sets differ in the separators: the query set keeps '=' and '&', and the path
  // set keeps '/' but escapes '?'.
  const Case cases[] = {
      {"Az09-._~", kUrlUnreserved, "Az09-._~"},
      {"a b", kUrlUnreserved, "a%20b"},
      {"中", kUrlUnreserved, "%E4%B8%AD"},
      {"!*'();:@&=+$,/?%#[]", kUrlUnreserved, "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"a=1&b=x y", kUrlQueryAllowed, "a=1&b=x%20y"},
      {"/path/中?q", kUrlPathAllowed, "/path/%E4%B8%AD%3Fq"},
      {"", kUrlUnreserved, ""},
      {"中", "中", "%E4%B8%AD"},  // bytes above ASCII are always escaped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.text, c.unescaped), c.encoded) << c.text;
    EXPECT_EQ(percentDecode(c.encoded), c.text) << c.encoded;
  }
  // The unreserved set unless told otherwise.
  EXPECT_EQ(percentEncode("¥ 1"), "%C2%A5%201");
  EXPECT_EQ(percentEncode("a\0b"s), "a%00b");
}

TEST(Percent, ASpaceIsAPlusWhenAskedAndAPlusIsThenEscaped) {
  // A real plus must become "%2B", or it could not be told from a space. "%20" in the input is
  // plain text and not an escape, so its '%' is encoded again and gives "%2520".
  const std::pair<const char*, const char*> cases[] = {
      {"a b", "a+b"}, {"a+b", "a%2Bb"}, {" 中 ", "+%E4%B8%AD+"}, {"%20", "%2520"}, {"", ""}};
  for (const auto& [text, encoded] : cases)
    EXPECT_EQ(percentEncode(text, kUrlUnreserved, PercentSpace::Plus), encoded) << text;
  // A space in the unescaped set stays a space.
  EXPECT_EQ(percentEncode("a b", "ab ", PercentSpace::Plus), "a b");
}

TEST(Percent, EncodingHandedOnInBlocksIsTheWholeEncodingWhateverTheLength) {
  // Texts around and well past the block the encoder gathers its output in, with every
  // byte that stays, becomes "+" or becomes an escape, so escapes straddle the block edges.
  // The second kind of text is mostly bytes that stay, with an escape every `gap` bytes,
  // so runs of kept bytes of every length start and end at every place.
  struct Text {
    std::size_t length;
    std::size_t gap;  // 0: the mixed text
  };
  std::vector<Text> texts;
  // If each byte became an escape, 341 bytes would give 1023 characters and 342 would give 1026,
  // so these lengths fall on either side of 1024.
  for (std::size_t length : {0u, 1u, 341u, 342u, 343u, 1023u, 1024u, 1025u, 5000u}) texts.push_back({length, 0});
  // Gap 1 leaves no kept bytes at all, and gap 18 leaves runs of 17. The length grows with the
  // gap, so the ends of the texts shift as well.
  for (std::size_t gap = 1; gap <= 18; ++gap) texts.push_back({1100 + gap, gap});
  for (const auto& [length, gap] : texts) {
    std::string text, expected;
    for (std::size_t i = 0; i < length; ++i) {
      // With a gap of 4, the bytes at 3, 7 and 11 are '<', a space and '%', and the others come
      // from the kept characters. The unsigned type matters below: a negative value would break
      // the index into the hex digits.
      const auto b = gap == 0 ? static_cast<unsigned char>((i * 37 + i / 7) % 256)
                              : static_cast<unsigned char>(i % gap == gap - 1 ? "< %"[i % 3] : "aZ9-._~"[i % 7]);
      text += static_cast<char>(b);
      // The expected text is built one byte at a time without the encoder's own set, so a mistake
      // in kUrlUnreserved would show too.
      const bool stays = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                         b == '-' || b == '.' || b == '_' || b == '~';
      if (stays) {
        expected += static_cast<char>(b);
      } else if (b == ' ') {
        expected += '+';
      } else {
        expected += '%';
        expected += "0123456789ABCDEF"[b >> 4];
        expected += "0123456789ABCDEF"[b & 0x0F];
      }
    }
    std::string joined;
    Md5 digest;
    std::size_t calls = 0;
    // Each piece is copied and digested inside the callback, so no view is kept after the call
    // returns. Empty input may lead to no call at all.
    percentEncodeTo(text, kUrlUnreserved, PercentSpace::Plus, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      joined += piece;
      digest.update(piece);
      ++calls;
    });
    EXPECT_EQ(joined, expected) << length << " " << gap;
    EXPECT_EQ(digest.hexUpperDigest(), md5HexUpper(expected)) << length << " " << gap;
    // An output of 2500 characters may arrive in at most 3 calls. An encoder that passed on each
    // escape separately would go far beyond that.
    EXPECT_LE(calls, expected.size() / 1000 + 1) << "the output goes on in blocks, not byte by byte";
    EXPECT_EQ(percentEncode(text, kUrlUnreserved, PercentSpace::Plus), expected) << length << " " << gap;
  }
}

TEST(Percent, DecodingRejectsMalformedEscapesAndNonUtf8) {
  // Decoding accepts lower-case hex digits and leaves '+' as it is, so it does not undo
  // PercentSpace::Plus.
  EXPECT_EQ(percentDecode("%e4%b8%ad+x"), "中+x");
  // The last two are well-formed escapes whose bytes are not UTF-8: FF occurs in no sequence, and
  // E4 B8 lacks its third byte.
  for (std::string_view bad : {"%", "%2", "a%zz", "%G0", "%FF", "%E4%B8"})
    EXPECT_EQ(percentDecode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace kit
