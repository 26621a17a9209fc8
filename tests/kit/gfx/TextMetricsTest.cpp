#include "kit/gfx/TextMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kit {
namespace {

TEST(TextMetrics, WidthIsAFixedAdvancePerCharacterClass) {
  struct Case {
    std::string text;
    Font font;
    double width;
  } cases[] = {
      {"abc", Font::system(20), 30},
      {"A.,", Font::system(20), 30},
      {"2024", Font::system(20), 44},
      {"a b", Font::system(20), 25},
      {"支付宝", Font::system(20), 60},
      {"（，）", Font::system(10), 30},  // full-width forms
      {"卡号 6222", Font::system(10), 20 + 2.5 + 22},
      {"ab", Font::boldSystem(20), 21},
      {"支付", Font::named("PingFang-Bold", 10), 21},
      {"e\u0301", Font::system(10), 5},         // a combining mark takes no room
      {"ab\ncdef\nx", Font::system(10), 20},  // the widest line
      {"\xff\xfe", Font::system(10), 10},     // each invalid byte is one replacement character
      {"", Font::system(10), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextMetrics::width(c.text, c.font), c.width) << c.text;
}

// Fonts named Arial or Helvetica give Latin characters Arial's own advances (at 2048
// points an advance in points is Arial's in units per em); every other character, and
// every character of any other font, keeps its class's advance.
TEST(TextMetrics, ArialAndHelveticaGiveLatinCharactersArialsAdvances) {
  struct Case {
    std::string text;
    std::string font;
    double units;
  } cases[] = {
      {"Tarnwel", "ArialMT", 1251 + 1139 + 682 + 1139 + 1479 + 1139 + 455},
      {"Tarnwel", "Arial-BoldMT", 1251 + 1139 + 797 + 1251 + 1593 + 1139 + 569},
      {"Tarnwel", "Arial-BoldItalicMT", 1251 + 1139 + 797 + 1251 + 1593 + 1139 + 569},  // italic advances as upright
      {"Tarnwel", "Helvetica", 1251 + 1139 + 682 + 1139 + 1479 + 1139 + 455},
      {"1000.00", "ArialMT", 6 * 1139 + 569},
      {"卡号 6222", "ArialMT", 2 * 2048 + 569 + 4 * 1139},  // mixed text: the sum of both kinds
      {"¥1,000…", "ArialMT", 1139 + 1139 + 569 + 3 * 1139 + 2048},
      {"é“x”", "ArialMT", 1139 + 682 + 1024 + 682},
      {"支付", "Arial-BoldMT", 2 * 2048 * 1.05},  // CJK measures by class, bold 5 % wider
      {"e\u0301", "ArialMT", 1139},             // a combining mark still takes no room
      {"Tarnwel", "Avenir", 7 * 1024},          // another name: by class
      {"Tarnwel", "System", 7 * 1024},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(TextMetrics::width(c.text, Font::named(c.font, 2048)), c.units, 1e-6) << c.text << " in " << c.font;

  const Font arial = Font::named("ArialMT", 15), system = Font::system(15);
  EXPECT_LT(TextMetrics::width("iiii", arial) * 4, TextMetrics::width("WWWW", arial));
  EXPECT_EQ(TextMetrics::width("iiii", system), TextMetrics::width("WWWW", system));
  EXPECT_LT(TextMetrics::width("1000.00", arial), TextMetrics::width("1000.00", system));
}

// The characters with Arial's advances are the ones the Latin face draws.
TEST(TextMetrics, LatinFaceDrawsTheCharactersWithArialsAdvances) {
  const Font arial = Font::named("Arial-BoldMT", 10);
  for (char32_t c : {U'a', U'0', U' ', U'é', U'…', U'€'}) EXPECT_TRUE(TextMetrics::usesLatinFace(c, arial)) << static_cast<uint32_t>(c);
  for (char32_t c : {U'支', U'，', U'\u0301', U'\U0001F600', U'\t'}) EXPECT_FALSE(TextMetrics::usesLatinFace(c, arial)) << static_cast<uint32_t>(c);
  EXPECT_FALSE(TextMetrics::usesLatinFace(U'a', Font::system(10)));
  EXPECT_FALSE(TextMetrics::usesLatinFace(U'a', Font::named("Futura-CondensedMedium", 10)));
}

TEST(TextMetrics, WrapsAtSpacesBetweenCjkCharactersAndInsideOverlongWords) {
  struct Case {
    std::string text;
    double maxWidth;
    int lineLimit;
    std::vector<std::string> lines;
  } cases[] = {
      // Size 10: letters 5, digits 5.5, space 2.5, CJK 10.
      {"hello world foo", 55, 0, {"hello world", "foo"}},
      {"hello world foo", 52.5, 0, {"hello world", "foo"}},  // exactly full
      {"hello world foo", 52, 0, {"hello", "world foo"}},
      {"hello world foo", 0, 0, {"hello world foo"}},  // no width limit
      {"我们的支付应用", 35, 0, {"我们的", "支付应", "用"}},
      {"支付abc def", 40, 0, {"支付abc", "def"}},
      {"请输入6222卡号", 40, 0, {"请输入", "6222卡", "号"}},
      {"abcdefghij", 20, 0, {"abcd", "efgh", "ij"}},
      {"go abcdefghij", 20, 0, {"go", "abcd", "efgh", "ij"}},
      {"a\n\nb", 100, 0, {"a", "", "b"}},
      {"a\r\nb", 100, 0, {"a", "b"}},
      {"  indented text", 100, 0, {"  indented text"}},
      {"我们的支付应用", 35, 2, {"我们的", "支付应"}},
      {"one two three four", 25, 3, {"one", "two", "three"}},
      {"a\nb\nc", 100, 2, {"a", "b"}},
      {"", 100, 0, {}},
  };
  const Font font = Font::system(10);
  for (const auto& c : cases) {
    EXPECT_EQ(TextMetrics::lines(c.text, font, c.maxWidth, c.lineLimit), c.lines) << c.text << " in " << c.maxWidth;
    EXPECT_DOUBLE_EQ(TextMetrics::height(c.text, font, c.maxWidth, c.lineLimit),
                     static_cast<double>(c.lines.size()) * font.lineHeight())
        << c.text;
  }
}

// No line starts with a closing mark ("，。、；：？！）」』”’》") nor ends with an opening one
// ("（「『“‘《"): the character before a closing mark goes down with it, an opening mark
// goes down with the character after it.
TEST(TextMetrics, PunctuationStaysWithItsCharacterAcrossABreak) {
  struct Case {
    std::string text;
    double maxWidth;
    std::vector<std::string> lines;
  } cases[] = {
      // Size 10: CJK and full-width marks 10, digits 5.5, curly quotes 5.
      {"请插卡，或刷卡", 30, {"请插", "卡，或", "刷卡"}},      // not "，或刷"
      {"你好。", 20, {"你", "好。"}},
      {"好了！」走", 30, {"好", "了！」", "走"}},              // marks in a row go together
      {"卡号6222，请", 50, {"卡号", "6222，请"}},            // a comma after digits
      {"他说「好的」", 30, {"他说", "「好", "的」"}},          // not "他说「"
      {"说“好”。", 30, {"说", "“好”。"}},
      {"好（注）请", 30, {"好", "（注）", "请"}},             // not "好（注" and "）请"
      {"请插卡，或刷卡", 40, {"请插卡，", "或刷卡"}},          // a mark that fits stays put
      {"，好", 10, {"，", "好"}},                              // a paragraph may start with one
  };
  const Font font = Font::system(10);
  for (const auto& c : cases)
    EXPECT_EQ(TextMetrics::lines(c.text, font, c.maxWidth), c.lines) << c.text << " in " << c.maxWidth;
}

TEST(TextMetrics, SizeIsTheWidestWrappedLineAndTheLinesHeight) {
  const Font font = Font::system(10);
  EXPECT_EQ(TextMetrics::size("我们的支付应用", font, 35), (Size{30, 36}));
  EXPECT_EQ(TextMetrics::size("hello world foo", font, 55, 1), (Size{52.5, 12}));
}

TEST(TextMetrics, Utf8DecodingReplacesEachBadByte) {
  EXPECT_EQ(TextMetrics::decodeUtf8("a\xE4\xBD\xA0"), U"a你");
  EXPECT_EQ(TextMetrics::decodeUtf8("\xE4\xBD"), U"\uFFFD\uFFFD");        // truncated sequence
  EXPECT_EQ(TextMetrics::decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");        // overlong
  EXPECT_EQ(TextMetrics::decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
  EXPECT_EQ(TextMetrics::decodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
}

}  // namespace
}  // namespace kit
