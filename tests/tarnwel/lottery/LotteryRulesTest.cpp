// The double-colour-ball rules: counts and limits, the three text forms, sorting,
// the random pick, and order totals.
#include "tarnwel/lottery/TWL_LotteryUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <set>

namespace tarnwel {
namespace {

// A group's bet count is the number of ways to take six of its reds, times its blues. For 12 reds
// and 11 blues that is 924 x 11 = 10164, just over the group limit; with 10 blues it is 9240 and
// passes.
TEST(LotteryRulesTest, CountsTypesAndTheGroupLimit) {
  struct Case {
    int reds, blues;
    int64_t count;
    const char* type;
    bool passes;  // within 10 000 bets
  };
  const Case cases[] = {
      {6, 1, 1, "0", true},          {7, 1, 7, "1", true},         {6, 2, 2, "1", true},
      {16, 1, 8008, "1", true},      {15, 2, 10010, "1", false},   {14, 3, 9009, "1", true},
      {14, 4, 12012, "1", false},    {12, 10, 9240, "1", true},    {12, 11, 10164, "1", false},
      {5, 3, 0, "1", true},          {8, 0, 0, "1", true},         {16, 16, 128128, "1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reds) + "+" + std::to_string(c.blues));
    EXPECT_EQ(twlLotteryBetCount(c.reds, c.blues), c.count);
    // With fewer than six reds or no blue there is no bet, so the type is compared only when the
    // count is above zero.
    if (c.count > 0) {
      EXPECT_EQ(twlLotteryGroupType(c.reds, c.blues), c.type);
    }
    EXPECT_EQ(twlLotteryBetCount(c.reds, c.blues) <= kTWLLotteryMaxBetsPerGroup, c.passes);
  }
  const int64_t combinations[] = {1, 7, 28, 84, 210, 462, 924, 1716, 3003, 5005, 8008};
  for (int r = 6; r <= 16; ++r) EXPECT_EQ(twlLotteryBetCount(r, 1), combinations[r - 6]) << r;
  EXPECT_EQ(twlLotteryFactorial(0), 1);
  // 16! is far beyond 32 bits, so the factorial needs a 64-bit result.
  EXPECT_EQ(twlLotteryFactorial(16), 20922789888000);
}

// A selection holds zero-based positions as text, while the written forms show ball numbers:
// position "2" is ball 03. Writing sorts both sides by number, adds one and pads to two digits.
TEST(LotteryRulesTest, TextForms) {
  const std::vector<std::string> reds{"32", "2", "7", "14", "20", "26"};
  const std::string text = twlLotteryBetText(reds, {"6"});
  EXPECT_EQ(text, "03  08  15  21  27  33  |  07");
  // The code form drops the spaces, and commas as well, but keeps the bar between reds and blues.
  EXPECT_EQ(twlLotteryBetCode(text), "030815212733|07");
  EXPECT_EQ(twlLotteryBetCode(twlLotteryBetText({"0", "1", "2", "3", "4", "5"}, {"15", "0"})), "010203040506|0116");
  EXPECT_EQ(twlLotteryBetCode("01,02  03"), "010203");

  struct Case {
    const char* code;
    const char* record;
  };
  const Case cases[] = {
      {"030815212733|07", "03  08  15  21  27  33  |  07  "},
      {"030815212733", ""},
      {"0308|07|01", ""},
      {"0308152|0716", "03  08  15  |  07  16  "},  // an odd last character is dropped
      {"|", "|  "},
      {"1|2", "|  "},
  };
  // The record form needs exactly one bar; without one, or with two, the result is empty. Each
  // number is followed by two spaces, which explains the trailing blanks.
  for (const Case& c : cases) EXPECT_EQ(TWL_LotteryUtils::getFormatBetString(c.code), c.record) << c.code;

  std::vector<std::string> backReds, backBlues;
  ASSERT_TRUE(twlLotterySelectionOf(text, backReds, backBlues));
  // Reading the text back gives positions again, in the ascending order of the text and not in the
  // order first chosen.
  EXPECT_EQ(backReds, (std::vector<std::string>{"2", "7", "14", "20", "26", "32"}));
  EXPECT_EQ(backBlues, (std::vector<std::string>{"6"}));
  // Refused in turn: empty text, no bar, red 34 above 33, blue 17 above 16, a part that is no
  // number, and an empty blue side.
  for (const char* bad : {"", "03  08", "03  34  |  07", "03  08  |  17", "03  x  |  07", "03  08  |  "})
    EXPECT_FALSE(twlLotterySelectionOf(bad, backReds, backBlues)) << bad;
}

TEST(LotteryRulesTest, ColouredTextAndHeight) {
  const kit::AttributedText both = TWL_LotteryUtils::getFormatBetStringUltra("01  02  |  03");
  // The split falls just before the bar, so the bar takes the colour of the blues. Text without a
  // bar is one run in the colour of the reds.
  ASSERT_EQ(both.runs.size(), 2u);
  EXPECT_EQ(both.runs[0].text, "01  02  ");
  EXPECT_EQ(both.runs[1].text, "|  03");
  EXPECT_NE(both.runs[0].color, both.runs[1].color);
  const kit::AttributedText red = TWL_LotteryUtils::getFormatBetStringUltra("01 02");
  ASSERT_EQ(red.runs.size(), 1u);
  EXPECT_EQ(red.runs[0].color, both.runs[0].color);

  EXPECT_EQ(TWL_LotteryUtils::getTextHeight("", 210, 1000, 14), 0);
  const double one = TWL_LotteryUtils::getTextHeight("01  02", 210, 1000, 14);
  const double many = TWL_LotteryUtils::getTextHeight(std::string(200, '1'), 210, 1000, 14);
  EXPECT_GT(one, 0);
  EXPECT_GT(many, one);
  // The third argument caps the height: the long text stops at exactly 40.
  EXPECT_EQ(TWL_LotteryUtils::getTextHeight(std::string(2000, '1'), 210, 40, 14), 40);
}

TEST(LotteryRulesTest, SortingAndJson) {
  // Sorting goes by numeric value; as plain text "10" would come before "9".
  EXPECT_EQ(TWL_LotteryUtils::sortArray({"10", "9", "33", "1"}), (std::vector<std::string>{"1", "9", "10", "33"}));
  EXPECT_FALSE(TWL_LotteryUtils::getJSONWithObjects(nullptr));
  const nlohmann::json object = {{"betData", {{{"code", "010203040506|01"}}}}};
  auto text = TWL_LotteryUtils::getJSONWithObjects(&object);
  ASSERT_TRUE(text);
  EXPECT_EQ(nlohmann::json::parse(*text), object);
  // The byte 0xFF cannot occur in UTF-8, so this object cannot be written as JSON. The helper
  // answers with no text, as it does for a null pointer.
  const nlohmann::json broken = {{"a", std::string("\xff")}};
  EXPECT_FALSE(TWL_LotteryUtils::getJSONWithObjects(&broken));
}

TEST(LotteryRulesTest, RandomPicksAreSixDistinctRedsAndOneBlue) {
  struct Case {
    std::deque<uint32_t> values;
    std::vector<std::string> reds;
    std::string blue;
  };
  // Each red is the draw modulo the number of balls left, used as an index into what remains. In
  // the last case 38 mod 33 = 5 takes "5"; the next 5 then lands on "6", because "5" has gone. The
  // blue is the low four bits of the seventh draw.
  const Case cases[] = {
      // Always the first of the pool: 1 to 6; the seventh value's low bits 0: blue 1.
      {{0, 0, 0, 0, 0, 0, 16}, {"0", "1", "2", "3", "4", "5"}, "0"},
      // The last of the pool each time: 33 down to 28; low bits 15: blue 16.
      {{32, 31, 30, 29, 28, 27, 0xFFFFFFFFu}, {"32", "31", "30", "29", "28", "27"}, "15"},
      {{33 + 5, 5, 5, 5, 5, 5, 7}, {"5", "6", "7", "8", "9", "10"}, "7"},
  };
  for (const Case& c : cases) {
    std::deque<uint32_t> values = c.values;
    const TWLLotteryPick pick = twlLotteryRandomPick([&values] {
      const uint32_t v = values.front();
      values.pop_front();
      return v;
    });
    EXPECT_EQ(pick.reds, c.reds);
    EXPECT_EQ(pick.blue, c.blue);
    // Exactly seven values are used per pick. An eighth would read from an empty deque.
    EXPECT_TRUE(values.empty());
  }
  // A simple generator with unsigned wrap-around gives 200 repeatable rounds. Equal text length
  // shows that every number was padded to two digits.
  uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    const TWLLotteryPick pick = twlLotteryRandomPick([&state] { return state = state * 1103515245u + 12345u; });
    std::set<std::string> distinct(pick.reds.begin(), pick.reds.end());
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_EQ(twlLotteryBetText(pick.reds, {pick.blue}).size(), std::string("01  02  03  04  05  06  |  07").size());
  }
}

TEST(LotteryRulesTest, MultiplesAndTotals) {
  // A bet costs 200 fen: (1 + 7 + 28) x 5 x 200 = 36000.
  EXPECT_EQ(twlLotteryTotalFen({"1", "7", "28"}, 5), 36000);
  EXPECT_EQ(twlLotteryTotalFen({"7", "28"}, 3), 21000);
  // Ten full groups at the highest multiple: past 32 bits would still be exact.
  EXPECT_EQ(twlLotteryTotalFen(std::vector<std::string>(10, "10000"), 99), 1980000000);
  // A count that is no number adds nothing, so just the two bets remain: 2 x 200 = 400.
  EXPECT_EQ(twlLotteryTotalFen({"x", "2"}, 1), 400);
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  const Case cases[] = {{"1", 1}, {"07", 7}, {"99", 99}, {"0", {}}, {"00", {}}, {"", {}},
                        {"100", {}}, {"1a", {}}, {"-1", {}}, {"12345", {}}};
  // One or two digits with a value from 1 to 99 are accepted, and a leading zero is allowed. Zero,
  // signs, letters and longer text give no value.
  for (const Case& c : cases) EXPECT_EQ(twlLotteryMultiple(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace tarnwel
