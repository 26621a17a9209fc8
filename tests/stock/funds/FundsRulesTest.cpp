// The rules of the funds and account screens as tables: the charge limits, the
// withdrawal amount and its day word, the binding checks in their order, the bill signs
// and colours, the assets' split figures and the masks of the user detail.
#include "stock/account/JQAccountLists.h"
#include "stock/account/JQUserAccount.h"
#include "stock/funds/JQBankCard.h"
#include "stock/funds/JQCharge.h"
#include "stock/funds/JQWithdraw.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

// The refusals are tried in order: the 10 yuan minimum, the cap for one charge, then the day's
// total. An empty refusal means the amount may go.
TEST(FundsRules, ChargeAmountsAgainstTheLimits) {
  // With the flag true the single cap is the first amount, 5000.00, so 6000 is refused although it
  // is under 20000.00.
  const JQChargeLimit first{"ICBC", true, "5000.00", "20000.00", "50000.00", "0.00"};
  // With the flag false the cap is 20000.00, and 45000.00 already charged today leaves 5000 before
  // the day's 50000.00 is reached.
  const JQChargeLimit later{"ICBC", false, "5000.00", "20000.00", "50000.00", "45000.00"};
  const struct {
    // Held by reference, so both limits have to outlive the table.
    const JQChargeLimit& limit;
    std::string typed;
    std::string refusal;
  } cases[] = {
      {first, "9.99", "充值金额不能小于10元"},
      {first, "", "充值金额不能小于10元"},
      {first, "abc", "充值金额不能小于10元"},
      {first, "10", ""},
      {first, "12abc", ""},  // reads 12
      {first, "5000", ""},   // the cap itself passes
      {first, "6000", "超过本次最大限额5000.00元"},
      {later, "5000", ""},  // 45000 + 5000 is the day's cap
      {later, "5000.01", "超过今日充值的最大限额50000.000000元"},
      {later, "20000.01", "超过本次最大限额20000.00元"},  // the cap is told before the day
  };
  for (const auto& c : cases) EXPECT_EQ(c.limit.refusalFor(jqLeadingNumber(c.typed)), c.refusal) << c.typed;
  EXPECT_DOUBLE_EQ(jqLeadingNumber("  12abc"), 12);
  EXPECT_DOUBLE_EQ(jqLeadingNumber("100.5"), 100.5);
  // An exponent counts when digits follow its "e".
  EXPECT_DOUBLE_EQ(jqLeadingNumber("1.5e3"), 1500);
  // A capital "E" and a signed exponent count too, and the trailing "x" is dropped: 2 × 10^-2 is
  // 0.02.
  EXPECT_DOUBLE_EQ(jqLeadingNumber("2E-2x"), 0.02);
  // Without digits after it the "e" ends the number; a bare sign, as in the next line, does not
  // help.
  EXPECT_DOUBLE_EQ(jqLeadingNumber("7e"), 7);
  EXPECT_DOUBLE_EQ(jqLeadingNumber("7e+"), 7);
}

// Unlike a charge, a withdrawal has no minimum here: 0 and -5 pass with an empty refusal, and
// 50000 itself still passes.
TEST(FundsRules, WithdrawalAmountsAndTheDayWord) {
  // The typed text is read as its leading number; only the single limit is checked here.
  const struct {
    std::string typed;
    double amount;
    std::string refusal;
  } cases[] = {
      {"", 0, ""},          {"abc", 0, ""},         {"0", 0, ""},
      {"-5", -5, ""},       {"12abc", 12, ""},      {"1.2.3", 1.2, ""},
      {"50000", 50000, ""}, {" 0.01", 0.01, ""},    {"50000.01", 50000.01, "单笔提现限额为50000元，已超额"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(jqWithdrawAmount(c.typed), c.amount) << c.typed;
    EXPECT_EQ(jqWithdrawRefusal(jqWithdrawAmount(c.typed)), c.refusal) << c.typed;
  }
  // The argument is the time as hour × 100 + minute, and 15:00 itself still belongs to the one-day
  // side.
  EXPECT_EQ(jqWithdrawDayWord(1500), "一");
  EXPECT_EQ(jqWithdrawDayWord(1501), "两");
  // 30 is 00:30. Written 0030 it would be an octal literal, 24.
  EXPECT_EQ(jqWithdrawDayWord(30), "一");
}

TEST(FundsRules, BindingChecksRunInOrder) {
  // A request that passes once region codes are given. Its 14-digit card number is accepted, while
  // the 13-digit one below is refused.
  const JQBindCardRequest full{"62220212345678", "ICBC", "中国工商银行", "北京市", "北京市", "13912345678", true};
  // Changes a copy, so each row starts from the same full request.
  auto with = [&](auto change) {
    JQBindCardRequest r = full;
    change(r);
    return r;
  };
  const struct {
    JQBindCardRequest request;
    // Codes of the chosen region, passed beside the request. When they are empty the region is
    // refused even though the request carries both names.
    std::string province, city;
    std::string refusal;
  } cases[] = {
      {with([](auto& r) { r.protocolAccepted = false; }), "110000", "110100", "请阅读并同意快捷支付服务协议"},
      {with([](auto& r) { r.protocolAccepted = false; }), "", "", "请阅读并同意快捷支付服务协议"},
      {full, "", "", "请选择发卡地区"},
      {with([](auto& r) { r.bankCode.clear(); }), "110000", "110100", "请选择发卡银行"},
      {with([](auto& r) { r.cardNo = "6222021234567"; }), "110000", "110100", "请输入正确储蓄卡卡号"},
      {with([](auto& r) { r.cardNo = "6222021234567890123"; }), "110000", "110100", ""},
      {with([](auto& r) { r.mobile = "1391234567"; }), "110000", "110100", "请输入11位手机号码"},
      {with([](auto& r) { r.mobile = "139123456789"; }), "110000", "110100", "请输入11位手机号码"},
      {full, "110000", "110100", ""},
  };
  // The second row breaks two rules at once, agreement and region, and so fixes which refusal
  // comes first.
  for (const auto& c : cases)
    EXPECT_EQ(JQBindBandCardPresenter::checkRequest(c.request, c.province, c.city), c.refusal) << c.refusal;
}

// The command picks the sign and the amount's own sign is dropped: command 1 with -300 gives
// "+300". Status 2 turns the colour grey but keeps the sign.
TEST(FundsRules, BillSignsAndColours) {
  const kit::Color red = kit::Color::rgb(241, 4, 24), green = kit::Color::rgb(36, 176, 82),
                   grey = kit::Color::rgb(206, 206, 206);
  const struct {
    int command;
    double amount;
    int status;
    std::string whole, decimals;
    kit::Color colour;
  } cases[] = {
      {1, 1234.5, 1, "+1234", "50", red}, {2, -300, 1, "-300", "00", green}, {3, 88.888, 1, "88", "89", grey},
      {9, 0.5, 1, "+0", "50", red},       {5, 1000, 1, "-1000", "00", green}, {4, 10, 1, "10", "00", grey},
      {1, -300, 1, "+300", "00", red},    {1, 100, 2, "+100", "00", grey},    {8, 2, 1, "+2", "00", red},
      {7, 2, 1, "-2", "00", green},       {6, 2, 1, "+2", "00", red},         {-1, 2, 1, "2", "00", grey},
  };
  for (const auto& c : cases) {
    FundeTradeOrder bill;
    bill.fundCommand = c.command;
    bill.amount = c.amount;
    bill.status = c.status;
    JQAccountHistoryVos vo = JQAccountHistoryVos::from(bill);
    EXPECT_EQ(vo.amountInt, c.whole) << c.command << " " << c.amount;
    // Decimals are rounded to two places, not cut: 88.888 gives "88" and "89".
    EXPECT_EQ(vo.amountDec, c.decimals) << c.command << " " << c.amount;
    EXPECT_EQ(vo.amountColor(), c.colour) << c.command << " " << c.amount;
  }
}

TEST(FundsRules, BillsGroupByYearAndMonthInOrderOfArrival) {
  RunningTallyListData data;
  // The third bill joins the first group although 2025 came between, and March of two years stays
  // apart. Groups keep the order of their first bill, unsorted.
  for (auto [year, month] : {std::pair{"2026", "3"}, {"2025", "3"}, {"2026", "3"}, {"2026", "2"}}) {
    FundeTradeOrder bill;
    bill.orderYear = year;
    bill.orderMonth = month;
    data.add(bill);
  }
  // Stops the test here on a mismatch, since the lines below index into the groups.
  ASSERT_EQ(data.months().size(), 3u);
  EXPECT_EQ(data.months()[0].rows.size(), 2u);
  EXPECT_EQ(data.months()[1].year, "2025");
  EXPECT_EQ(data.months()[2].month, "2");
}

TEST(FundsRules, AssetsSplitIntoWholeAndDecimals) {
  const struct {
    std::string text, whole, decimals;
  } cases[] = {{"12.5", "12.", "50"}, {"-3.456", "-3.", "46"}, {"", "0.", "00"},      {"0", "0.", "00"},
               {"12.345", "12.", "35"}, {"-0.004", "-0.", "00"}, {"abc", "0.", "00"}, {"11000.00", "11000.", "00"}};
  for (const auto& c : cases) {
    // The whole part keeps its dot, so the two strings join into the full figure. Text that is no
    // number reads as 0, and "-0.004" keeps its minus after rounding to "00".
    JQNumber number = JQNumber::resolveIntoIntegerWithString(c.text);
    EXPECT_EQ(number.numInt, c.whole) << c.text;
    EXPECT_EQ(number.numDes, c.decimals) << c.text;
  }
}

TEST(FundsRules, MasksKeepTheEndsAndLeaveShortValuesAlone) {
  EXPECT_EQ(jqMaskedMobile("13800138000"), "138****8000");
  // Characters four to seven become the stars, so seven characters leave nothing after them, and
  // six are returned unmasked.
  EXPECT_EQ(jqMaskedMobile("1380013"), "138****");
  EXPECT_EQ(jqMaskedMobile("138001"), "138001");
  EXPECT_EQ(jqMaskedMobile(""), "");
  EXPECT_EQ(jqMaskedIdNo("110101199003070011"), "1****************1");
  EXPECT_EQ(jqMaskedIdNo("110101900307001"), "1****************1");  // 15 characters become 18
  // A single character would be both ends of the mask, so it comes back as it is.
  EXPECT_EQ(jqMaskedIdNo("1"), "1");
  EXPECT_EQ(jqLastFour("6222021234560123"), "0123");
  EXPECT_EQ(jqLastFour("123"), "123");
}

}  // namespace
}  // namespace stock
