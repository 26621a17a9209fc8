// The wealth figures: income by term (never below zero), term texts, countdown texts,
// what a product row shows and allows, the amount field's rules and checks, the
// real-name gate, and the record texts of the three record lists.
#include "tarnwel/wealth/TWLMyManageFinancialViewController.h"
#include "tarnwel/wealth/TWLWealthFigures.h"
#include "tarnwel/wealth/TWLWealthRecordLists.h"
#include "tarnwel/wealth/TWLWealthReplies.h"

#include <gtest/gtest.h>

namespace tarnwel {
namespace {

TWLModelFinancialList wftProduct(std::string termType, std::string minTerm, std::string maxTerm,
                                 std::string rate = "850") {
  return TWLModelFinancialList::financialList({{"productName", "稳盈3个月"},
                                               {"annualizedReturn", rate},
                                               {"termType", termType},
                                               {"minTerm", minTerm},
                                               {"maxTerm", maxTerm},
                                               {"startPrice", "100000"},
                                               {"productPrice", "10000000"},
                                               {"surplus", "2500000"},
                                               {"saleRatio", "70"},
                                               {"countDown", "3605"}});
}

// Income is on 10000.00 yuan, that is 1000000 fen, at rate/10000 a year of 365 days, for the days
// less one, cut down to whole fen. A month counts as 30 days, so "M" 3 is 90 days and earns 89:
// 85000 * 89 / 365 = 20726.03 fen, shown as 207.26元.
TEST(WealthFiguresTest, IncomePerTenThousandByTerm) {
  struct Case {
    const char* termType;
    const char* minTerm;
    const char* maxTerm;
    const char* rate;
    std::string income;
    // The full day count, not the days that earn: a one-day term shows "1" beside an income of
    // 0.00元. It is empty when the term is a real range such as 30 to 90, where no single income
    // can be worked out and the income text is "-"; equal ends count as one term.
    std::optional<std::string> incomeDays;
  } cases[] = {
      {"M", "3", "3", "850", "207.26元", "90"},
      {"D", "91", "", "850", "209.58元", "91"},
      {"D", "30", "30", "850", "67.53元", "30"},
      {"D", "1", "", "850", "0.00元", "1"},
      {"D", "0", "", "850", "-2.33元", "0"},  // minus one day at 8.50 %, cut down to whole fen
      {"D", "30", "", "", "0.00元", "30"},  // no rate: not "-0.00"
      {"D", "30", "90", "850", "-", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.termType) + c.minTerm + "~" + c.maxTerm);
    const TWLInvestmentDetailsEntry entry = twlInvestmentDetailsEntry(wftProduct(c.termType, c.minTerm, c.maxTerm, c.rate));
    EXPECT_EQ(entry.millionCopiesOfIncome, c.income);
    EXPECT_EQ(entry.incomeDays, c.incomeDays);
  }
  // The same rule on bare fen: 8500 * 89 / 365 = 2072.6, cut to 2072. The 56 fen more in the next
  // line lift it to 2073.76, so the fen of the amount do count towards the income.
  EXPECT_EQ(twlWealthIncomeFen(100000, 850, 90), 2072);   // 1000.00 for three months: 20.72
  EXPECT_EQ(twlWealthIncomeFen(100056, 850, 90), 2073);   // 1000.56
  EXPECT_EQ(twlWealthIncomeFen(1000000, 850, 91), 20958);
  EXPECT_EQ(twlWealthIncomeFen(1000000, -850, 91), -20959);  // cut down, not towards zero
  EXPECT_EQ(twlWealthIncomeFen(1000000, 850, 0), -233);
}

// The confirmation's figure: "%.2f" of the rule in doubles, whose zero keeps the sign
// of its factors.
TEST(WealthFiguresTest, ConfirmationIncomeTextKeepsTheSignOfAZero) {
  // The cut to whole fen comes before the formatting: 1000000 fen at 850 for 91 days is 20958.9
  // fen and must read "209.58", where plain rounding to two places would give "209.59".
  struct Case {
    int64_t fen, rate, days;
    const char* text;
  } cases[] = {
      {1000000, 850, 91, "209.58"}, {100000, 850, 90, "20.72"},
      {1000000, 0, 0, "-0.00"},  // no rate and no day count: the days less one are -1
      {0, 0, 0, "-0.00"},        {0, 850, 0, "-0.00"},  // nothing typed, no day count
      {0, 850, 91, "0.00"},      {1000000, 0, 91, "0.00"},
      {1000000, 850, 1, "0.00"}, {1000000, 850, 0, "-2.33"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(twlWealthIncomeText(c.fen, c.rate, c.days), c.text) << c.fen << " " << c.rate << " " << c.days;
}

// The row shows a range in full, while the term text gives only its lower end. For a unit other
// than "D" or "M" the row still reads a lone minimum as days but yields nothing for a range, and
// the term text yields nothing for the range here.
TEST(WealthFiguresTest, TermTexts) {
  EXPECT_EQ(twlWealthRowTerm("M", "3", "3")->figure, "3");
  EXPECT_EQ(twlWealthRowTerm("M", "3", "3")->unit, "个月");
  EXPECT_EQ(twlWealthRowTerm("D", "30", "90")->figure, "30~90");
  EXPECT_EQ(twlWealthRowTerm("D", "30", "90")->unit, "天");
  EXPECT_EQ(twlWealthRowTerm("X", "30", "")->unit, "天");
  EXPECT_FALSE(twlWealthRowTerm("X", "30", "90"));
  EXPECT_EQ(twlWealthTermText("D", "30", "90"), "30天");
  EXPECT_EQ(twlWealthTermText("M", "3", ""), "3个月");
  EXPECT_FALSE(twlWealthTermText("X", "30", "90"));
}

// The day part appears only from one full day on: 86500 is 86400 + 100 seconds, so one day, no
// hours, one minute and 40 seconds. At zero or below the two texts part, each with its own fixed
// wording, so neither can stand in for the other.
TEST(WealthFiguresTest, CountdownTexts) {
  struct Case {
    int64_t seconds;
    std::string detail, row;
  } cases[] = {
      {3605, "01时00分05秒", "01时00分05秒"},
      {86500, "01天00时01分40秒", "01天00时01分40秒"},
      {90061, "01天01时01分01秒", "01天01时01分01秒"},
      {59, "00时00分59秒", "00时00分59秒"},
      {0, "00:00:00", "0时0分0秒"},
      {-5, "00:00:00", "0时0分0秒"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(twlWealthCountdownText(c.seconds), c.detail) << c.seconds;
    EXPECT_EQ(twlWealthRowCountdownText(c.seconds), c.row) << c.seconds;
  }
}

TEST(WealthFiguresTest, RowShareOpenAmountAndWhetherBuyable) {
  TWLModelFinancialList product = wftProduct("M", "3", "3");
  TWLWealthRowState state = twlWealthRowState(product);
  // Sold is total less open, (10000000 - 2500000) / 10000000 = 0.75, and the larger of this and
  // the stated ratio is used.
  EXPECT_DOUBLE_EQ(state.share, 0.75);  // sold 75 % beats the stated 70 %
  EXPECT_EQ(state.openFen, 2500000);
  EXPECT_TRUE(state.buyable);
  // A minimum above what is open: full although money is still open.
  product.moneyFlowStr = "3000000";
  EXPECT_FALSE(twlWealthRowState(product).buyable);
  // Each refusal has one cause: a countdown that has run out, given as "0" or as the finished text
  // "00:00:00", or nothing left open. The first row is the same product with neither, which shows
  // that the other fields don't block it.
  struct Case {
    const char* countDown;
    const char* surplus;
    bool buyable;
  } cases[] = {{"3605", "2500000", true}, {"0", "2500000", false}, {"00:00:00", "2500000", false},
               {"3605", "0", false}};
  for (const Case& c : cases) {
    TWLModelFinancialList p = TWLModelFinancialList::financialList(
        {{"startPrice", "100000"}, {"productPrice", "10000000"}, {"surplus", c.surplus}, {"countDown", c.countDown}});
    EXPECT_EQ(twlWealthRowState(p).buyable, c.buyable) << c.countDown << " " << c.surplus;
  }
  // The stated ratio wins when larger.
  TWLModelFinancialList ratio = TWLModelFinancialList::financialList(
      {{"startPrice", "100000"}, {"productPrice", "10000000"}, {"surplus", "9000000"}, {"saleRatio", "70"}});
  // The open amount follows the winning share, not the surplus: the surplus alone means 10 % sold,
  // but the stated 70 % leaves 30 % of 10000000, which is 3000000.
  EXPECT_EQ(twlWealthRowState(ratio).openFen, 3000000);
  // The limit is seven characters, not bytes: seven Chinese characters take 21 bytes in UTF-8 and
  // still pass whole. Only the eighth brings the cut and the dots.
  EXPECT_EQ(twlWealthShortName("稳盈3个月"), "稳盈3个月");
  EXPECT_EQ(twlWealthShortName("一二三四五六七"), "一二三四五六七");
  EXPECT_EQ(twlWealthShortName("一二三四五六七八"), "一二三四五六七...");
  EXPECT_EQ(twlWealthShortName(""), "");
}

TEST(WealthFiguresTest, AmountFieldRulesAndChecks) {
  // Typing one character at a time.
  auto typed = [](const std::string& keys) {
    std::string text;
    // A refused key leaves the text as it was and the next key is tried against it, so "12a3"
    // loses only the letter.
    for (char key : keys)
      if (twlWealthAmountAccepts(text, std::string(1, key))) text += key;
    return text;
  };
  // Without a point the text stops at six characters; with one it may reach nine.
  EXPECT_EQ(typed("1234567"), "123456");
  EXPECT_EQ(typed("123456.789"), "123456.78");  // the ninth character; a tenth is refused
  EXPECT_EQ(typed("1.2.3"), "1.2.3");           // a second point gets through
  EXPECT_EQ(typed("12a3"), "123");
  // An empty replacement is a deletion and has to pass, or the field could not be corrected. Two
  // characters at once, as from a paste, are refused even when both are digits.
  EXPECT_TRUE(twlWealthAmountAccepts("123", ""));
  EXPECT_FALSE(twlWealthAmountAccepts("1", "23"));

  // The amount is the leading number, cut to whole fen, with a currency sign before it or a unit
  // after it passed over. 0.29 and 1.13 guard against cutting a binary product: in doubles 0.29 *
  // 100 falls just under 29 and would lose a fen. Text with no digit gives no amount rather than
  // zero.
  struct Case {
    const char* text;
    std::optional<int64_t> fen;
  } amounts[] = {{"1000.567", 100056}, {"0.29", 29},         {"1.13", 113},   {"1000.00元", 100000},
                 {"￥12", 1200},         {"", std::nullopt},  {"1.2.3", 120},  {"1000.5.5", 100050},
                 {"1..5", 100},          {".", std::nullopt}, {".5.5", 50}};
  for (const Case& c : amounts) EXPECT_EQ(twlWealthAmountFen(c.text), c.fen) << c.text;

  const int64_t start = 100000;
  // The open amount is passed as yuan text, while the minimum is in fen.
  const std::string open = "25000.00";
  EXPECT_EQ(twlWealthAmountProblem("", start, open), "请输入金额");
  // A lone currency sign is not empty text, so it gets the minimum's message instead of the
  // request to enter an amount.
  EXPECT_EQ(twlWealthAmountProblem("￥", start, open), "1000元投起");
  EXPECT_EQ(twlWealthAmountProblem("0.00元", start, open), "1000元投起");
  EXPECT_EQ(twlWealthAmountProblem("999.99", start, open), "1000元投起");
  EXPECT_EQ(twlWealthAmountProblem("1000", start, open), std::nullopt);
  EXPECT_EQ(twlWealthAmountProblem("25000.00", start, open), std::nullopt);
  EXPECT_EQ(twlWealthAmountProblem("25000.01", start, open), "您的投资金额大于现有可投额度");
  // The limit is checked before any cut to fen: 25000.001 would be cut to 2500000 fen, equal to
  // what is open, yet it must be refused. Both bounds themselves are allowed.
  EXPECT_EQ(twlWealthAmountProblem("25000.001", start, open), "您的投资金额大于现有可投额度");
  // With a second point the amount is its leading number.
  EXPECT_EQ(twlWealthAmountProblem("1000.5.5", start, open), std::nullopt);
  EXPECT_EQ(twlWealthAmountProblem("999.9.9", start, open), "1000元投起");
  EXPECT_EQ(twlWealthAmountProblem("25000.0.1", start, open), std::nullopt);
}

// Only flag "3" with range "5" passes here. Under flag "3" an empty range, "null" and "0" mean the
// same, and the unlisted range "7" gives Nothing, as does the unlisted flag "5". Flag "0" asks for
// authentication even with range "5", so the flag is weighed before the range.
TEST(WealthFiguresTest, RealNameGate) {
  struct Case {
    const char* flag;
    const char* range;
    TWLWealthGate gate;
  } cases[] = {
      {"3", "5", TWLWealthGate::Pass},           {"3", "", TWLWealthGate::Toast},
      {"3", "null", TWLWealthGate::Toast},       {"3", "0", TWLWealthGate::Toast},
      {"2", "0", TWLWealthGate::TagToast},       {"4", "0", TWLWealthGate::RetryAlert},
      {"1", "(null)", TWLWealthGate::RetryAlert}, {"0", "5", TWLWealthGate::AuthenticateAlert},
      {"5", "0", TWLWealthGate::Nothing},        {"3", "7", TWLWealthGate::Nothing},
  };
  for (const Case& c : cases) EXPECT_EQ(twlWealthGate(c.flag, c.range), c.gate) << c.flag << "/" << c.range;
}

// These lists have their own wording: a range is joined by "-" and months read "月", unlike the "~"
// and "个月" of the product row. An empty maximum leaves the minimum alone, and unknown keys change
// nothing.
TEST(WealthFiguresTest, RecordTexts) {
  const TWLInvestmentRecordTexts t = twlInvestmentRecordTexts({{"productName", "稳盈3个月"},
                                                               {"fanchMoney", "123456789"},
                                                               {"annualizedReturn", "850"},
                                                               {"startDate", "20260115"},
                                                               {"endDate", "20260415"},
                                                               {"expectProfit", "2072"},
                                                               {"hasProfit", "0"},
                                                               {"minTerm", "30"},
                                                               {"maxTerm", "90"},
                                                               {"term", "D"},
                                                               {"status", "投资中"},
                                                               {"extra", "ignored"}});
  EXPECT_EQ(t.money, "1234567.89");
  EXPECT_EQ(t.yield, "年化收益率：8.50%");
  EXPECT_EQ(t.startDate, "计息日：2026-01-15");
  EXPECT_EQ(t.endDate, "结算日：2026-04-15");
  EXPECT_EQ(t.expectIncome, "预期收益：20.72元");
  EXPECT_EQ(t.income, "已获收益：0.00元");
  EXPECT_EQ(t.deadline, "期限：30-90天");
  EXPECT_EQ(twlInvestmentRecordTexts({{"minTerm", "12"}, {"maxTerm", ""}, {"term", "M"}}).deadline, "期限：12月");

  EXPECT_EQ(twlPaymentPlanMonth("20150305"), "2015年3月");
  EXPECT_EQ(twlPaymentPlanMonth("20151120"), "2015年11月");
  // The total is worked out from the two amounts, 100000 + 2072 = 102072 fen, and the date keeps
  // only month and day. The order of the texts is fixed, whatever the order of the reply's keys.
  const std::vector<std::string> plan = twlPaymentPlanRow(
      {{"pname", "稳盈3个月"}, {"txnamount", "100000"}, {"txnamt", "2072"}, {"staName", "未还"}, {"txndate", "20260415"}});
  EXPECT_EQ(plan, (std::vector<std::string>{"稳盈3个月", "04-15", "本金：1000.00元", "收益：20.72元",
                                            "总计：1020.72元", "未还"}));
  // Type "D3" makes the row a repayment, read from "sumAmount" with a minus sign. With no type, as
  // in the next check, it is an investment, read from "txAmount" with a plus sign.
  EXPECT_EQ(twlFundRecordRow({{"accttype", "D3"}, {"sumAmount", "950"}, {"time", "20150312093005"}}),
            (std::vector<std::string>{"回款", "-9.50", "2015-03-12 09:30:05", "回款成功"}));
  EXPECT_EQ(twlFundRecordRow({{"txAmount", "100000"}, {"time", "20150312093005"}}),
            (std::vector<std::string>{"投资", "+1000.00", "2015-03-12 09:30:05", "投资成功"}));
}

TEST(WealthFiguresTest, WealthCardOnlyFromARecordThreeListsDeep) {
  const std::string record = R"({"status":"1","statusDesc":"","bankId":"102","cardLastNumber":"0018","cardNo":"6222020200000000018"})";
  EXPECT_EQ(twlWealthCard(R"({"resultBean":[[[)" + record + "]]]}")->cardLastNumber, "0018");
  // Each of these must give no card rather than fail: text or an object in place of the lists,
  // lists that end too early, a number where the record belongs, a record with only its status,
  // and text that is not JSON.
  for (const std::string& data : {std::string(R"({"resultBean":""})"), std::string(R"({"resultBean":[]})"),
                                 std::string(R"({"resultBean":[[]]})"), std::string(R"({"resultBean":[[[1]]]})"),
                                 std::string(R"({"resultBean":[[[{"status":"1"}]]]})"), std::string("not json"),
                                 std::string(R"({"resultBean":{"status":"1"}})")})
    EXPECT_FALSE(twlWealthCard(data)) << data;
}

// The minimum in whole yuan, as "%.f" of the yuan: the placeholder of the confirmation
// and the row's "元起投" read alike.
TEST(WealthFiguresTest, WholeYuanRoundAsPrintfDoes) {
  // Exact halves go to the even yuan: 2.50 gives 2, 3.50 gives 4, 1000.50 gives 1000 and 1001.50
  // gives 1002. One fen past the half, as in 2.51, rounds up. Ordinary half-up rounding would fail
  // on 250 and 100050.
  const std::pair<int64_t, int64_t> cases[] = {{250, 2}, {350, 4}, {251, 3}, {100049, 1000}, {100050, 1000},
                                               {100150, 1002}, {0, 0}};
  for (const auto& [fen, yuan] : cases) EXPECT_EQ(twlWholeYuanHalfEven(fen), yuan) << fen;
}

}  // namespace
}  // namespace tarnwel
