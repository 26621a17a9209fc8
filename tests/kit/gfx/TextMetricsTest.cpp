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
