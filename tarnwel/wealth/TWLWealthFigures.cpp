/*
 * Turns the text fields of a wealth product into terms, income, countdowns and row states, and
 * checks the amount a user types. The functions keep no state: texts are parsed to integers first,
 * money is worked in whole fen, and products are widened to 128 bits before a division. The income
 * texts build on twlWealthIncomeFen, and the amount functions take out the yuan sign before they
 * read or count anything.
 */
#include "tarnwel/wealth/TWLWealthFigures.h"

#include "tarnwel/service/TextNumbers.h"

#include <cstdio>

namespace tarnwel {

namespace {

constexpr int64_t kWfShareScale = 10'000'000'000;  // a share with ten decimals

// The share text as a count of 10^-10; texts that are no number count as 0.
int64_t wfShareScaled(const std::string& text) {
  // "0.25" becomes 2,500,000,000. A number too large to hold also counts as 0, the same as
  // unreadable text.
  DecimalReading reading = readDecimal(text, 10, ExtraDigits::RoundHalfAway);
  return reading.consumed == 0 || reading.overflow ? 0 : reading.value;
}

std::string wfTwoDigits(int64_t value) {
  char out[24];
  // The precision sets a least number of digits and never cuts: 5 gives "05" and 123 gives "123".
  // The buffer has room for the longest 64-bit value with its sign.
  std::snprintf(out, sizeof out, "%.2lld", static_cast<long long>(value));
  return out;
}

// Characters of UTF-8 text.
size_t wfCharacters(std::string_view text) {
  size_t count = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx), so a Chinese character of three
  // bytes counts once.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

std::string wfWithoutYuanSign(std::string text) {
  static const std::string sign = "￥";
  for (size_t at; (at = text.find(sign)) != std::string::npos;) text.erase(at, sign.size());
  return text;
}

}  // namespace

int64_t twlWealthDays(const std::string& termType, const std::string& minTerm) {
  const int64_t term = leadingInteger(minTerm);
  return termType == "M" ? term * 30 : term;
}

bool twlWealthFixedTerm(const std::string& minTerm, const std::string& maxTerm) {
  return maxTerm.empty() || maxTerm == minTerm;
}

std::optional<TWLWealthRowTerm> twlWealthRowTerm(const std::string& termType, const std::string& minTerm,
                                                 const std::string& maxTerm) {
  // A term in months shows its minimum even when it is a range: 3 to 6 months reads "3".
  if (termType == "M") return TWLWealthRowTerm{minTerm, "个月"};
  if (termType == "D") {
    if (!minTerm.empty() && !maxTerm.empty() && minTerm != maxTerm)
      return TWLWealthRowTerm{minTerm + "~" + maxTerm, "天"};
    return TWLWealthRowTerm{minTerm, "天"};
  }
  if (twlWealthFixedTerm(minTerm, maxTerm)) return TWLWealthRowTerm{minTerm, "天"};
  return std::nullopt;
}

std::optional<std::string> twlWealthTermText(const std::string& termType, const std::string& minTerm,
                                             const std::string& maxTerm) {
  if (termType == "M") return minTerm + "个月";
  if (termType == "D" || twlWealthFixedTerm(minTerm, maxTerm)) return minTerm + "天";
  return std::nullopt;
}

int64_t twlWholeYuanHalfEven(int64_t fen) {
  // Negative amounts mirror positive ones, so -350 fen gives -4 just as 350 gives 4.
  if (fen < 0) return -twlWholeYuanHalfEven(-fen);
  const int64_t yuan = fen / 100, rest = fen % 100;
  if (rest > 50 || (rest == 50 && yuan % 2 == 1)) return yuan + 1;
  return yuan;
}

int64_t twlWealthIncomeFen(int64_t amountFen, int64_t rate, int64_t days) {
  // The yuan earned over days - 1 days on a 365-day year, cut down to whole fen: a
  // term under one day reads as the loss the rule gives.
  const __int128 product = static_cast<__int128>(amountFen) * rate * (days - 1);
  // The divisor is 365 days times 10,000, since the rate is in hundredths of a percent. For
  // 146,000 fen at 850 over 31 days, 146,000 × 850 × 30 / 3,650,000 is 1,020 fen.
  __int128 income = product / 3650000;
  // 1,000,000 fen at 500 over 0 days gives -136.98, which the division cuts to -136 and this step
  // lowers to -137.
  if (product % 3650000 != 0 && product < 0) --income;  // floor, not towards zero
  // A result outside 64 bits is held at the nearest limit, as the cast would otherwise change its
  // value.
  if (income > INT64_MAX) return INT64_MAX;
  if (income < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(income);
}

std::string twlWealthIncomeText(int64_t amountFen, int64_t rate, int64_t days) {
  const int64_t income = twlWealthIncomeFen(amountFen, rate, days);
  // amount × ((rate / 3650000) × (days - 1)) in doubles: a zero product carries the
  // sign its factors give it, and floor keeps it, so "%.2f" prints "-0.00".
  const bool zero = amountFen == 0 || rate == 0 || days == 1;
  // With a positive amount, rate 0 and 0 days, the factor -1 makes the zero negative; with 31 days
  // the same amount gives plain "0.00".
  if (income == 0 && zero && ((amountFen < 0) != (rate < 0)) != (days - 1 < 0)) return "-0.00";
  return formatFenAsYuan(income);
}

std::string twlWealthMillionIncome(const TWLModelFinancialList& product) {
  if (!twlWealthFixedTerm(product.financialListTimeLimitNumberStr, product.timeMaxTermNumberStr)) return "-";
  const int64_t days = twlWealthDays(product.termType, product.financialListTimeLimitNumberStr);
  const int64_t rate = leadingInteger(product.financialListExpectedRateNumber);
  return formatFenAsYuan(twlWealthIncomeFen(1'000'000, rate, days)) + "元";
}

std::string twlWealthCountdownText(int64_t seconds) {
  if (seconds <= 0) return "00:00:00";
  const int64_t days = seconds / 86400;
  // Hours are taken modulo 24 because whole days are shown apart: 90,061 seconds give
  // "01天01时01分01秒".
  const std::string rest = wfTwoDigits(seconds / 3600 % 24) + "时" + wfTwoDigits(seconds / 60 % 60) + "分" +
                           wfTwoDigits(seconds % 60) + "秒";
  return days != 0 ? wfTwoDigits(days) + "天" + rest : rest;
}

std::string twlWealthRowCountdownText(int64_t seconds) {
  return seconds <= 0 ? std::string("0时0分0秒") : twlWealthCountdownText(seconds);
}

TWLWealthRowState twlWealthRowState(const TWLModelFinancialList& product) {
  TWLWealthRowState state;
  const int64_t progress = wfShareScaled(product.financialListProgressNumber);
  const int64_t ratio = wfShareScaled(product.saleRatio);
  // On a tie the sale ratio's text is shown, so "0.5" and "0.50" compare equal but may look
  // different.
  const bool byProgress = progress > ratio;
  state.shownShare = byProgress ? product.financialListProgressNumber : product.saleRatio;
  const int64_t shown = byProgress ? progress : ratio;
  state.share = static_cast<double>(shown) / static_cast<double>(kWfShareScale);
  const int64_t priceFen = parseYuanToFen(product.productPrice).value_or(0);
  const int64_t surplusFen = parseYuanToFen(product.financialListSurplusStr).value_or(0);
  const __int128 open = static_cast<__int128>(priceFen) * (kWfShareScale - shown);
  // Half the scale is added to round to the nearest fen: a price of 101 fen with half sold leaves
  // 50.5, shown as 51.
  state.openFen = static_cast<int64_t>((open + kWfShareScale / 2) / kWfShareScale);
  // A share above 1 would leave a negative amount open.
  if (state.openFen < 0) state.openFen = 0;
  // The minimum is read as whole fen, while the price and surplus above are parsed from yuan; the
  // comparison below needs both sides in fen.
  const int64_t startFen = leadingInteger(product.moneyFlowStr);
  // A surplus that cannot be parsed became 0 above, so it blocks buying just as a sold-out product
  // does.
  state.buyable = product.countDownStr != "00:00:00" && product.countDownStr != "0" && surplusFen != 0 &&
                  startFen <= state.openFen;
  return state;
}

std::string twlWealthShortName(const std::string& name) {
  if (wfCharacters(name) < 8) return name;
  size_t at = 0;
  for (size_t count = 0; at < name.size(); ++at) {
    // Stops on the first byte of the eighth character, so the cut never splits a character.
    if ((static_cast<unsigned char>(name[at]) & 0xC0) != 0x80 && count++ == 7) break;
  }
  return name.substr(0, at) + "...";
}

bool twlWealthAmountAccepts(const std::string& current, const std::string& replacement) {
  if (replacement.empty()) return true;
  const std::string plain = wfWithoutYuanSign(current);
  const bool hasPoint = plain.find('.') != std::string::npos;
  // Without a point, six characters are the limit: "123456" takes a "." but not a "7".
  if (replacement != "." && !hasPoint && wfCharacters(plain) > 5) return false;
  if (wfCharacters(replacement) > 1) return false;
  // Counts the point and decimals too, so "123456.78" is full.
  if (wfCharacters(plain) >= 9) return false;
  if (replacement == "￥") return true;
  for (char c : replacement)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

std::optional<int64_t> twlWealthAmountFen(const std::string& text) {
  DecimalReading reading = readDecimal(wfWithoutYuanSign(text), 2, ExtraDigits::Truncate);
  if (reading.consumed == 0 || reading.overflow || reading.value < 0) return std::nullopt;
  return reading.value;
}

std::optional<std::string> twlWealthAmountProblem(const std::string& text, int64_t startFen,
                                                  const std::string& available) {
  if (text.empty()) return std::string("请输入金额");
  const std::string plain = wfWithoutYuanSign(text);
  // Only whole yuan count towards the minimum: "99.99" reads as 99 and fails a minimum of 10,000
  // fen. The wide type keeps the multiplication by 100 from overflowing.
  if (static_cast<__int128>(leadingInteger(plain)) * 100 < startFen) {
    char toast[64];
    std::snprintf(toast, sizeof toast, "%.f元投起", static_cast<double>(startFen) / 100);
    return std::string(toast);
  }
  // The amount against what is open, both read exactly to eight decimals (an amount
  // equal to it passes).
  constexpr int kPlaces = 8;
  const DecimalReading amount = readDecimal(plain, kPlaces, ExtraDigits::Truncate);
  const DecimalReading open = readDecimal(available, kPlaces, ExtraDigits::Truncate);
  // An amount too large to read is above any open figure that can be read, while an open figure
  // too large to read is never exceeded.
  const bool above = amount.overflow ? !open.overflow : !open.overflow && amount.value > open.value;
  if (above) return std::string("您的投资金额大于现有可投额度");
  return std::nullopt;
}

TWLWealthGate twlWealthGate(const std::string& authenFlag, const std::string& checkrange) {
  // A missing range, also when it arrives as the text of a null, is treated as range "0".
  const std::string range =
      checkrange.empty() || checkrange == "null" || checkrange == "(null)" ? std::string("0") : checkrange;
  if (authenFlag == "3" && range == "5") return TWLWealthGate::Pass;
  if (authenFlag == "3" && range == "0") return TWLWealthGate::Toast;
  if (authenFlag == "2" && range == "0") return TWLWealthGate::TagToast;
  if ((authenFlag == "4" || authenFlag == "1") && range == "0") return TWLWealthGate::RetryAlert;
  // Flag "0" is matched whatever the range; the other flags need one of the ranges above, or the
  // result is Nothing.
  if (authenFlag == "0") return TWLWealthGate::AuthenticateAlert;
  return TWLWealthGate::Nothing;
}

}  // namespace tarnwel
