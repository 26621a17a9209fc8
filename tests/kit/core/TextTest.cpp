/*
 * Checks the text helpers: UTF-16 lengths and ranges over UTF-8 text, conversion to and from
 * UTF-16 and GB18030, tests for ideographs and emoji, trimming, and zero padding. Most tests run a
 * table of inputs and expected results through one function. Conversions and range edits give
 * nullopt for input they cannot take, while the length function still counts broken bytes.
 */
#include "kit/core/Text.h"

#include <gtest/gtest.h>

#include <climits>

namespace kit {
namespace {

TEST(Utf16, LengthCountsSurrogatePairsAsTwoUnits) {
  // Each byte that is not part of a whole UTF-8 sequence counts as one unit, so "a" with a cut
  // two-byte remainder gives 1 + 2 = 3.
  const std::pair<std::string, size_t> cases[] = {
      {"", 0}, {"abc", 3}, {"中文", 2}, {"😀", 2}, {"a😀中", 4}, {"￥100", 4}, {"\xff", 1}, {"a\xe4\xb8", 3},
  };
  for (const auto& [text, units] : cases) EXPECT_EQ(utf16Length(text), units) << text;
}

TEST(Utf16, RangesMapOntoUtf8BytesAndNeverSplitASurrogatePair) {
  // "a😀中b": a is unit 0, 😀 units 1-2 (bytes 1-4), 中 unit 3 (bytes 5-7), b unit 4.
  const std::string text = "a😀中b";
  struct Case {
    Utf16Range range;
    std::optional<ByteRange> bytes;
  };
  // Both ranges are a start and a length. The text has 5 units and 9 bytes, so {5, 0} is the valid
  // empty range at its end, while {4, 2} and {6, 0} go past it. {2, 1}, {1, 1} and {2, 0} touch
  // the middle of the surrogate pair and are refused, even the empty one. SIZE_MAX + 2 would wrap
  // round to 1, so a bounds check must not simply add the two.
  const Case cases[] = {
      {{0, 1}, ByteRange{0, 1}},  {{1, 2}, ByteRange{1, 4}},   {{3, 1}, ByteRange{5, 3}},
      {{0, 5}, ByteRange{0, 9}},  {{5, 0}, ByteRange{9, 0}},   {{3, 0}, ByteRange{5, 0}},
      {{2, 1}, std::nullopt},     {{1, 1}, std::nullopt},      {{2, 0}, std::nullopt},
      {{4, 2}, std::nullopt},     {{6, 0}, std::nullopt},      {{SIZE_MAX, 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.range.location) + "+" + std::to_string(c.range.length));
    EXPECT_EQ(utf8Range(text, c.range), c.bytes);
  }
}

TEST(Utf16, ReplacingARangeEditsTheUtf8Text) {
  const std::string text = "a😀中b";
  EXPECT_EQ(replaceUtf16Range(text, {1, 2}, "好"), "a好中b");
  EXPECT_EQ(replaceUtf16Range(text, {3, 1}, ""), "a😀b");
  EXPECT_EQ(replaceUtf16Range(text, {5, 0}, "👍"), "a😀中b👍");
  EXPECT_EQ(replaceUtf16Range(text, {0, 5}, "x"), "x");
  // Unit 2 is the second half of the emoji, so the edit is refused as a whole.
  EXPECT_EQ(replaceUtf16Range(text, {2, 2}, "x"), std::nullopt);
  EXPECT_EQ(replaceUtf16Range(text, {6, 0}, "x"), std::nullopt);
}

TEST(Utf16, ConvertsBothWaysAndRejectsInvalidInput) {
  const std::string text = "Pay ￥12.50 给张三 😀";
  auto utf16 = utf8ToUtf16(text);
  ASSERT_TRUE(utf16);
  EXPECT_EQ(utf16->size(), utf16Length(text));
  EXPECT_EQ(*utf16, u"Pay ￥12.50 给张三 😀");
  EXPECT_EQ(utf16ToUtf8(*utf16), text);

  // In turn: an overlong form, an encoded surrogate, a cut sequence, a value above U+10FFFF, a
  // lone continuation byte, and a byte that UTF-8 never uses between two good letters.
  for (std::string_view bad : {"\xc0\xaf", "\xed\xa0\x80", "\xe4\xb8", "\xf4\x90\x80\x80", "\x80", "a\xffz"}) {
    EXPECT_FALSE(isValidUtf8(bad));
    EXPECT_EQ(utf8ToUtf16(bad), std::nullopt);
  }
  EXPECT_EQ(utf16ToUtf8(u"a\xd83d"), std::nullopt);        // high surrogate at the end
  EXPECT_EQ(utf16ToUtf8(u"\xde00z"), std::nullopt);         // low surrogate alone
  EXPECT_EQ(utf16ToUtf8(u"\xd83d\x0041"), std::nullopt);    // high surrogate, no low one
}

TEST(Gb18030, ConvertsChineseTextBothWays) {
  EXPECT_EQ(utf8ToGb18030("中"), "\xD6\xD0");
  const std::string text = "中文测试，￥100";
  auto gb = utf8ToGb18030(text);
  ASSERT_TRUE(gb);
  // The literal is split before the digits because a hex escape takes in every hex digit that
  // follows, so "100" would become part of the last one.
  EXPECT_EQ(*gb, "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4\xA3\xAC\xA3\xA4" "100");
  EXPECT_EQ(gb18030ToUtf8(*gb), text);
  EXPECT_EQ(gb18030ToUtf8(*utf8ToGb18030("😀")), "😀");  // four-byte form
  EXPECT_EQ(gb18030ToUtf8(""), "");
}

TEST(Gb18030, InvalidInputGivesNothing) {
  // One lead byte without its second byte voids the whole result: "ab\xD6" does not give back
  // "ab".
  for (std::string_view bad : {"\xD6", "\x80", "\xFF", "ab\xD6"}) EXPECT_EQ(gb18030ToUtf8(bad), std::nullopt);
  EXPECT_EQ(utf8ToGb18030("\xff"), std::nullopt);
}

TEST(Cjk, IdeographsAreToldApartFromOtherCharacters) {
  EXPECT_TRUE(isCjkIdeograph(U'中'));
  EXPECT_TRUE(isCjkIdeograph(U'㐀'));        // extension A
  EXPECT_TRUE(isCjkIdeograph(U'\U00020000'));  // extension B
  EXPECT_TRUE(isCjkIdeograph(U'\uF900'));      // compatibility
  // The zero sign 〇 lies in the block of CJK symbols and punctuation, so it counts as no ideograph
  // here.
  for (char32_t c : {U'a', U'，', U'あ', U'한', U'￥', U'〇', U'😀'}) EXPECT_FALSE(isCjkIdeograph(c));

  // Empty text answers false to both questions, although "all" over no characters could be taken
  // as true. A single space is enough to make the second answer false.
  const std::tuple<std::string_view, bool, bool> cases[] = {
      {"中文", true, true}, {"中a", true, false}, {"", false, false}, {"，。", false, false}, {"𠀀", true, true},
      {"张 三", true, false},
  };
  for (const auto& [text, contains, all] : cases) {
    EXPECT_EQ(containsCjkIdeograph(text), contains) << text;
    EXPECT_EQ(isAllCjkIdeographs(text), all) << text;
  }
}

TEST(Emoji, EmojiAreToldApartFromTextAndPunctuation) {
  // The variation selector U+FE0F counts as emoji by itself, so a digit followed by it is found
  // below. The joiner U+200D does not count.
  for (char32_t c : {U'😀', U'🧧', U'🇨', U'☀', U'❤', U'⭐', U'⌚', U'\uFE0F', U'\U0001F3FB'}) EXPECT_TRUE(isEmoji(c)) << int(c);
  for (char32_t c : {U'a', U'中', U'，', U'！', U'￥', U'|', U'→', U'\u200D'}) EXPECT_FALSE(isEmoji(c)) << int(c);
  EXPECT_TRUE(containsEmoji("恭喜发财😀"));
  EXPECT_TRUE(containsEmoji("1\xEF\xB8\x8F"));  // a digit shown as emoji
  EXPECT_FALSE(containsEmoji("恭喜发财，大吉大利！"));
  EXPECT_FALSE(containsEmoji("\xF0\x9F"));  // a cut sequence is no emoji
}

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEnds) {
  // The ideographic space U+3000, the no-break space U+00A0 and the em space U+2003 are trimmed
  // like ASCII ones. Spaces between characters stay, and text of white space alone becomes empty.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  a b \n", "a b"}, {"\u3000中文\u3000", "中文"}, {"\t\r\n", ""}, {"", ""},
      {"x", "x"},          {"\u00a0x\u2003", "x"},       {" 😀 ", "😀"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(trimWhitespace(text), trimmed) << text;
}

TEST(ZeroPadded, PadsToTheWidthAfterTheSignAndNeverCuts) {
  // The width counts digits without the sign, so -5 at width 3 gives "-005". A width of zero or
  // less adds no padding, yet 0 still prints one digit. LLONG_MIN has no positive counterpart in
  // long long, so its sign cannot be dropped by plain negation.
  const struct {
    long long value;
    int width;
    const char* text;
  } cases[] = {
      {7, 2, "07"},   {0, 6, "000000"}, {123456, 6, "123456"}, {1234567, 6, "1234567"}, {-5, 3, "-005"},
      {0, 0, "0"},    {42, -1, "42"},   {LLONG_MAX, 1, "9223372036854775807"},
      {LLONG_MIN, 1, "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(zeroPadded(c.value, c.width), c.text) << c.value << " " << c.width;
  std::string out = "at ";
  // The append form keeps the text already in the string and writes after it.
  appendZeroPadded(out, 9, 2);
  EXPECT_EQ(out, "at 09");
}

}  // namespace
}  // namespace kit
