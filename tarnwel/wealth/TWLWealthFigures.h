#pragma once
// The figures of the wealth products, kept apart from the screens: the day count and
// term texts of a product, the expected income (integer fen, never below zero), the
// sale countdown texts, the shown sold share and open amount of a product row and
// whether it can still be bought, the checks of a typed investment amount, and the
// real-name gate before an investment.
#include "tarnwel/models/TWLModelFinancialList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

// Days the money is held: minTerm × 30 for a term in months ("M"), else minTerm.
int64_t twlWealthDays(const std::string& termType, const std::string& minTerm);
// Whether the term is one figure (no range): maxTerm empty or equal to minTerm.
bool twlWealthFixedTerm(const std::string& minTerm, const std::string& maxTerm);

// The term of a list row: its figure ("3", "30~90") and unit ("个月", "天"); nothing
// for another term type whose term is a range.
struct TWLWealthRowTerm {
  std::string figure;
  std::string unit;
};
std::optional<TWLWealthRowTerm> twlWealthRowTerm(const std::string& termType, const std::string& minTerm,
                                                 const std::string& maxTerm);
// The term text of the detail ("3个月", "30天"); nothing for another term type whose
// term is a range.
std::optional<std::string> twlWealthTermText(const std::string& termType, const std::string& minTerm,
                                             const std::string& maxTerm);

// Income of an amount over a day count at a rate (hundredths of a percent a year):
// the days less one on a 365-day year, cut down to whole fen; 0 for anything that
// would give less (no rate, a day count under two). Worked in exact integers, as every
// amount of money here is: in binary floating point some amounts come out a fen low
// (1460 yuan at 8.50% over 31 days is 10.20, which doubles make 10.19).
int64_t twlWealthIncomeFen(int64_t amountFen, int64_t rate, int64_t days);
// Fen as whole yuan, rounded as printf's "%.f" rounds: to the nearest, an exact half to
// the even neighbour (250 fen: 2, 350 fen: 4).
int64_t twlWholeYuanHalfEven(int64_t fen);
// The income of 10,000 yuan as "%.2f元", or "-" for a term that is a range.
std::string twlWealthMillionIncome(const TWLModelFinancialList& product);

// A sale countdown of the detail: "01天00时01分40秒", "01时00分05秒", or "00:00:00" at
// the end (seconds ≤ 0).
std::string twlWealthCountdownText(int64_t seconds);
// The same for a list row, which shows "0时0分0秒" at the end.
std::string twlWealthRowCountdownText(int64_t seconds);

// What a list row shows and allows.
struct TWLWealthRowState {
  std::string shownShare;  // the larger of the sold fraction and the sale ratio (text)
  double share = 0;        // its value
  int64_t openFen = 0;     // what is still open by that share
  bool buyable = false;
};
TWLWealthRowState twlWealthRowState(const TWLModelFinancialList& product);
// A name of 8 or more characters cut to its first 7 and "...".
std::string twlWealthShortName(const std::string& name);

// The expected income of an amount as the confirmation shows it ("%.2f" of yuan):
// twlWealthIncomeFen, and "-0.00" where the rule's double arithmetic gives a negative
// zero (no rate and no day count read as 0, so the days less one are -1).
std::string twlWealthIncomeText(int64_t amountFen, int64_t rate, int64_t days);

// The amount field: whether a change of the current text (without "￥") by the
// replacement may happen. A second "." gets through; the amount is read up to it.
bool twlWealthAmountAccepts(const std::string& current, const std::string& replacement);
// The amount a text reads as, in whole fen: "￥" taken out, then its leading number
// (as far as it is one: "1.2.3" reads 1.2, "1000.00元" 1000), cut to two decimals;
// nothing when it does not start with a number.
std::optional<int64_t> twlWealthAmountFen(const std::string& text);

// Why an amount cannot be invested, as its toast; nothing when it can. An empty field
// asks for an amount; the whole yuan it starts with must reach the minimum; its
// leading number must not pass what is still open.
std::optional<std::string> twlWealthAmountProblem(const std::string& text, int64_t startFen,
                                                  const std::string& available);

// The real-name gate before an investment, from the "UserInfoQuery" record.
enum class TWLWealthGate { Pass, Toast, TagToast, RetryAlert, AuthenticateAlert, Nothing };
TWLWealthGate twlWealthGate(const std::string& authenFlag, const std::string& checkrange);

}  // namespace tarnwel
