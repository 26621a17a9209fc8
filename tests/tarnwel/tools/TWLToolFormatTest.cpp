// Validators, formatters and the exact money parsing.
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLTool.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

struct Check {
  const char* text;
  bool valid;
};

TEST(TWLToolValidators, MobileNumbers) {
  const Check cases[] = {
      {"13800138000", true},   {"10000000000", true},  {"19912345678", true},   {"+8613800138000", false},
      {"1380013800", false},   {"23800138000", false}, {"138001380000", false}, {"1380013800a", false},
      {"１3800138000", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TWLTool::isValidateMobile(c.text), c.valid) << c.text;
}

TEST(TWLToolValidators, IdentityCards) {
  const Check cases[] = {
      {"110101199003074514", true}, {"11010119900307451x", true}, {"11010119900307451X", true},
      {"110101900307451", false},   {"1101011990030745x4", false}, {"x10101199003074514", false},
      {"1101011990030745144", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TWLTool::isValidateIdentityCard(c.text), c.valid) << c.text;
}

TEST(TWLToolValidators, Passwords) {
  const Check cases[] = {
      {"abc123", true},  {"abc~!d", true},       {"`~!@#$%^&*_[]<>,", true}, {"ABCDEFGHIJ123456", true},
      {"abc12", false},  {"abcdefghij1234567", false}, {"abc 123", false}, {"abc.123", false},
      {"abc中123", false}, {"abc-123", false},     {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TWLTool::isValidatePassword(c.text), c.valid) << c.text;
}

TEST(TWLToolValidators, PasswordStrength) {
  const std::pair<const char*, int> cases[] = {
      {"", 0},        {"abcdef", 0},  {"ABCdef", 0},  {"123456", 0},    {"abc123", 1},   {"abc___", 1},
      {"123!!!", 1},  {"ab12_x", 2},  {"A1@bcd", 2},
      // Signs that are not counted make no class: a text of them only rates strong, and
      // beside one class they add nothing.
      {"``````", 2},  {"[]<>,^", 2},  {"abc[]<", 0},
      // The class patterns never pass a text that holds a line break.
      {"abc\n123", 2}, {"abc1\r", 2},
  };
  for (const auto& [text, strength] : cases) EXPECT_EQ(TWLTool::checkPasswordStrength(text), strength) << text;
  // A long paste is rated, not a crash of the pattern engine.
  std::string paste(300000, 'a');
  paste += '1';
  EXPECT_EQ(TWLTool::checkPasswordStrength(paste), 1);
}

TEST(TWLToolValidators, ChineseNames) {
  const Check cases[] = {
      {"张三", true},
      {"阿卜杜·热合曼", true},
      {"让·克洛德·范达姆", true},
      {"张", false},                   // too short
      {"John Smith", false},           // Latin, no middle dot
      {"张三李四王五赵六钱七孙八周九吴十郑", false},  // 17 characters
      {"张三李四王五赵六钱七孙八周九吴十", true},     // 16 characters
      // A name holding the middle dot of a transliterated name passes whatever its parts.
      {"ab·cd", true},
      {"·张三", true},
      {"张··三", true},
      {"a·", true},
      {"·", false},                    // too short
      {"张三1", false},
      {"ab cd", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(TWLTool::isValidateUserName(c.text), c.valid) << c.text;
}

TEST(TWLToolValidators, PatternSearch) {
  EXPECT_TRUE(TWLTool::validateString("abcDEF", "def", false));
  EXPECT_FALSE(TWLTool::validateString("abcDEF", "def", true));
  EXPECT_TRUE(TWLTool::validateString("x1y", "[0-9]", true));
  // A pattern that does not compile counts as found.
  EXPECT_TRUE(TWLTool::validateString("abc", "([a-", true));
  // The strength tests' own patterns: look-ahead, \d, case folding.
  EXPECT_TRUE(TWLTool::validateString("abc", "^(?=.*[A-Z]).*$", false));
  EXPECT_FALSE(TWLTool::validateString("abc", "^(?=.*[A-Z]).*$", true));
  EXPECT_TRUE(TWLTool::validateString("ab1", "\\d", true));
  EXPECT_FALSE(TWLTool::validateString("abd", "\\d", true));
}

TEST(TWLToolFormatters, FenAndYuanDisplay) {
  const std::pair<const char*, const char*> fen[] = {
      {"0", "0.00"},      {"5", "0.05"},     {"12345", "123.45"}, {"100000000", "1,000,000.00"},
      {"-50", "-0.50"},   {"-123456", "-1,234.56"}, {"", "0.00"},  {"abc", "0.00"}, {"1050|x", "10.50"},
      {"99999999999", "999,999,999.99"}, {"1e3", "10.00"}, {"15E-1", "0.02"}, {"1e", "0.01"}, {"1e999", "0.00"},
  };
  for (const auto& [in, out] : fen) EXPECT_EQ(TWLTool::stringFenToYuanFormater(in), out) << in;
  const std::pair<const char*, const char*> yuan[] = {
      {"1234.5", "1,234.50"}, {"0.005", "0.01"}, {"0.004", "0.00"}, {"-7", "-7.00"}, {"1000", "1,000.00"},
      {"1.2345e3", "1,234.50"}, {"5e-3", "0.01"}, {"-2.5E+1", "-25.00"}};
  for (const auto& [in, out] : yuan) EXPECT_EQ(TWLTool::stringRangeFormater(in), out) << in;
}

TEST(TWLToolFormatters, TypedYuanToFen) {
  const std::pair<const char*, int64_t> cases[] = {
      {"￥0.29", 29}, {"12.34", 1234}, {"0.1", 10}, {"1.005", 100}, {"", 0}, {"￥", 0}, {"8", 800},
      {"19.99", 1999}, {"￥1￥2.5", 1250}, {"3.", 300}, {".5", 50}, {"-1.5", -150}, {"12.3abc", 1230},
      {"1e3", 100000}, {"￥2.5e1", 2500}, {"1.999e-1", 19}, {"0.0001e4", 100}, {"3e", 300}, {"4e+x", 400},
      {"1e30", 0},
  };
  for (const auto& [text, fen] : cases) EXPECT_EQ(TWLTool::convertMoney(text), fen) << text;
}

TEST(TWLToolFormatters, ExactYuanParsing) {
  const std::pair<const char*, std::optional<int64_t>> cases[] = {
      {"0.29", 29},          {"12.34", 1234},      {" 8.00 ", 800},  {"-0.5", -50},    {"1.230", 123},
      {"92233720368547758.07", INT64_MAX},        {"92233720368547758.08", std::nullopt},
      {"1.005", std::nullopt}, {"", std::nullopt}, {"1,000", std::nullopt}, {"1.2.3", std::nullopt},
      {"abc", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& [text, fen] : cases) EXPECT_EQ(parseYuanToFen(text), fen) << text;
  EXPECT_EQ(parseFen("1050"), 1050);
  EXPECT_EQ(parseFen("12.5"), std::nullopt);
  EXPECT_EQ(formatScaled(-5, 3), "-0.005");
  EXPECT_EQ(formatScaled(75, 2), "0.75");
}

TEST(TWLToolFormatters, Masks) {
  EXPECT_EQ(TWLTool::fetchFormattedMobileNo("13800138000"), "138****8000");
  EXPECT_EQ(TWLTool::fetchFormattedMobileNo("1380013"), "1380013");
  EXPECT_EQ(TWLTool::fetchFormattedMobileNo("13800138"), "138****8");
  EXPECT_EQ(TWLTool::fetchFormattedMobileNo(""), "");
  EXPECT_EQ(TWLTool::fetchFormattedUserName("张三丰"), "*三丰");
  EXPECT_EQ(TWLTool::fetchFormattedUserName(""), "");
  EXPECT_EQ(TWLTool::fetchFormattedCardNo("6222021234567890123"), "622202*********0123");
  EXPECT_EQ(TWLTool::fetchFormattedCardNo("62220212345"), "622202*2345");
  EXPECT_EQ(TWLTool::fetchFormattedCardNo("6222021234"), "6222021234");
  EXPECT_EQ(TWLTool::nameStringPassword("张三丰"), "张**");
  EXPECT_EQ(TWLTool::nameStringPassword("张三"), "张**");
  EXPECT_EQ(TWLTool::nameStringPassword("张"), std::nullopt);
  EXPECT_EQ(TWLTool::nameStringPassword(""), std::nullopt);
}

// A mask never gives the text back in clear: it cuts whole characters, whatever
// plane they are from or whether they are UTF-8 at all.
TEST(TWLToolFormatters, MasksCountWholeCharacters) {
  struct Case {
    const char* in;
    const char* name;
    const char* mobile;
    const char* card;
  };
  const Case cases[] = {
      {"张三丰", "*三丰", "张三丰", "张三丰"},
      {"\U0002000B三", "*三", "\U0002000B三", "\U0002000B三"},  // first character outside the basic plane
      {"\U0001F600", "*", "\U0001F600", "\U0001F600"},            // one character, two UTF-16 units
      {"张", "*", "张", "张"},
      {"", "", "", ""},
      {"\xFF" "ab", "*ab", "\xFF" "ab", "\xFF" "ab"},                  // a byte that is not UTF-8
      {"1\U0001F6002\U0001F6003456789", "*\U0001F6002\U0001F6003456789", "1\U0001F6002****6789",
       "1\U0001F6002\U0001F60034*6789"},
      {"13800138000", "*3800138000", "138****8000", "138001*8000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TWLTool::fetchFormattedUserName(c.in), c.name) << c.in;
    EXPECT_EQ(TWLTool::fetchFormattedMobileNo(c.in), c.mobile) << c.in;
    EXPECT_EQ(TWLTool::fetchFormattedCardNo(c.in), c.card) << c.in;
  }
}

TEST(TWLToolFormatters, AddressBookNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"+86 138-0013-8000", "13800138000"},
      {"17951 13800138000", "13800138000"},
      {"(010) 6552-9988", "01065529988"},
      {"138\xC2\xA0" "0013\xC2\xA0" "8000", "13800138000"},
      {"+86\xC2\xA0" "13800138000", "13800138000"},
      {"17951 +86 138 0013 8000", "13800138000"},
      {"+86 17951 13800138000", "13800138000"},
      // The same digits inside a number belong to it.
      {"139 1795 1234", "13917951234"},
      {"138 8600 8600", "13886008600"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TWLTool::stringByReplaceMobilePhone(in), out) << in;
}

TEST(TWLToolFormatters, DatesAndBanks) {
  EXPECT_EQ(TWLTool::switchDate("20260315"), "2026-03-15");
  EXPECT_EQ(TWLTool::switchDate("20260315120000"), "2026-03-15120000");
  // Year and month need six characters; the day is whatever follows them.
  EXPECT_EQ(TWLTool::switchDate("202603"), "2026-03-");
  EXPECT_EQ(TWLTool::switchDate("2026031"), "2026-03-1");
  for (const char* text : {"", "2026", "20260"}) EXPECT_EQ(TWLTool::switchDate(text), text);

  const std::tuple<const char*, const char*, const char*> banks[] = {
      {"102", "common_bank_102", "工商银行"},   {"310", "common_bank_310", "上海浦东发展银行"},
      {"403", "common_bank_403", "中国邮政储蓄银行"}, {"313", "common_bank_default", "城市商业银行"},
      {"671", "common_bank_default", "渣打银行"}, {"999", "common_bank_default", ""},
      {"", "common_bank_default", ""},         {"abc", "common_bank_default", ""},
  };
  for (const auto& [code, icon, name] : banks) {
    EXPECT_EQ(TWLTool::fetchBankIconName(code), icon) << code;
    EXPECT_EQ(TWLTool::fetchBankAbbreviationName(code), name) << code;
  }
  EXPECT_EQ(TWLTool::fetchUserVipLevel(4), "三星级用户");
  EXPECT_EQ(TWLTool::fetchUserVipLevel(7), "普通用户");
}

TEST(TWLToolFormatters, NumberPatterns) {
  const std::tuple<const char*, float, const char*> cases[] = {
      {"#,##0.00", 1234567.5f, "1,234,567.50"},
      {"#,##0.00", 0.5f, "0.50"},
      {"0.00", 2.675f, "2.68"},     // the number as written, not its binary neighbour
      {"0.00", 0.125f, "0.12"},     // a tie goes to the even digit
      {"0.00", 0.375f, "0.38"},
      {"#.##", 0.5f, ".5"},         // no integer digit asked for
      {"#.##", 3.0f, "3"},          // nor decimals that are zero
      {"#.##", 0.0f, "0"},
      {"000", 7.0f, "007"},
      {"0.0%", 0.1225f, "12.2%"},   // hundredths, the tie to the even digit
      {"￥#,##0.00元", 99999.99f, "￥99,999.99元"},  // single precision holds 99999.99 as 99999.9922
      {"#,####", 123456789.0f, "1,2345,6792"},   // grouping by four; single precision holds 123456792
      {"0.00", -1.5f, "-1.50"},
      {"0.00;(0.00)", 9.999f, "10.00"},
  };
  for (const auto& [pattern, value, shown] : cases) EXPECT_EQ(TWLTool::decimalwithFormat(pattern, value), shown) << pattern << " " << value;
}

}  // namespace
}  // namespace tarnwel
