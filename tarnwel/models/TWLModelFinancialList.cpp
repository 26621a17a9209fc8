/*
 * Builds a product from a reply row in three ways: texts are copied as they came, fen amounts
 * become yuan text, and ratios become fractions with ten decimals. The amounts are read as
 * integers first, because the sold fraction is computed from the same two numbers that are shown.
 * Missing or unreadable numbers count as 0 and so never stop a product from being built.
 */
#include "tarnwel/models/TWLModelFinancialList.h"

#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

namespace {
std::string entry(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

// The value's leading number (an exponent included: "1e5" is 100000) times 10^decimals;
// missing, no number or out of range: 0.
int64_t number(const Dictionary& row, std::string_view key, int decimals) {
  DecimalReading reading = readDecimalWithExponent(entry(row, key), decimals, ExtraDigits::RoundHalfAway);
  return reading.overflow ? 0 : reading.value;
}

// numerator / denominator with ten decimals, rounded half away from zero.
std::string fraction(int64_t numerator, int64_t denominator) {
  constexpr int64_t kScale = 10'000'000'000;
  if (denominator == 0) return formatScaled(0, 10);
  // Twice the scaled quotient leaves a half to round on: 2/3 gives 13333333333, then (13333333333
  // + 1) / 2 = 6666666667. The 128 bits are needed because a numerator above about 461 million
  // would already overflow 64 bits here.
  __int128 scaled = static_cast<__int128>(numerator) * kScale * 2 / denominator;
  scaled = scaled >= 0 ? (scaled + 1) / 2 : (scaled - 1) / 2;
  if (scaled > INT64_MAX || scaled < INT64_MIN) return formatScaled(0, 10);
  return formatScaled(static_cast<int64_t>(scaled), 10);
}
}  // namespace

TWLModelFinancialList TWLModelFinancialList::financialList(const Dictionary& row) {
  TWLModelFinancialList product;
  product.financialListproductTypeStr = entry(row, "productName");
  product.financialListExpectedRateNumber = entry(row, "annualizedReturn");
  product.financialListTypeStateStr = entry(row, "productType");
  product.financialListTimeLimitNumberStr = entry(row, "minTerm");
  product.timeMaxTermNumberStr = entry(row, "maxTerm");
  int64_t surplus = number(row, "surplus", 0);
  product.financialListSurplusStr = formatFenAsYuan(surplus);
  product.productIdStr = entry(row, "productId");
  product.countDownStr = entry(row, "countDown");
  product.moneyFlowStr = entry(row, "startPrice");
  int64_t price = number(row, "productPrice", 0);
  product.productPrice = formatFenAsYuan(price);
  // A size of 1000000 fen with a surplus of 250000 gives 750000 / 1000000, three quarters sold. A
  // missing surplus reads as 0 and shows the product as fully sold.
  product.financialListProgressNumber = fraction(price - surplus, price);
  product.securityInfo = entry(row, "securityInfo");
  product.financingInfo = entry(row, "financingInfo");
  // Per cent to a fraction: the ratio with eight decimals is the fraction with ten.
  product.saleRatio = formatScaled(number(row, "saleRatio", 8), 10);
  product.termType = entry(row, "termType");
  product.productDesc = entry(row, "pdesc");
  product.timesDesc = entry(row, "timesDesc");
  product.redPacketFlag = entry(row, "redPacketsFlag");
  return product;
}

TWLModelFinancialList TWLModelFinancialList::initWithFinancialList(const Dictionary& row) {
  TWLModelFinancialList product;
  product.financialListproductTypeStr = entry(row, "productName");
  return product;
}

}  // namespace tarnwel
