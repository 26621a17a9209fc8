#pragma once
// The wealth replies read once: the JSON text of a reply's `data` as a page of rows
// (every value as text), the user's totals in fen, an investment count; and what the
// list hands the product detail and the investment confirmation of a product.
#include "tarnwel/models/TWLModelFinancialList.h"
#include "tarnwel/service/Fields.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel {

// A value of a reply's JSON as text: a text as it is, a number or object as JSON, null
// or missing as "".
std::string twlWealthJsonText(const nlohmann::json& object, const char* key);
// A row's value, "" when missing.
std::string twlWealthValue(const Dictionary& row, std::string_view key);
// Rows as the console shows them: a JSON object of their texts, a list of such objects.
std::string twlWealthDescribe(const Dictionary& row);
std::string twlWealthDescribe(const std::vector<Dictionary>& rows);

struct TWLWealthPage {
  std::vector<Dictionary> rows;  // `resultBean`, each value as text
  bool isLast = false;           // `summary`.`isLast` is "1"
  bool morePages = false;        // `summary`.`isLast` is "0": absent, neither is said
  std::string allcount;          // "" when absent
};
// Nothing when the text is no JSON object.
std::optional<TWLWealthPage> twlWealthPage(const std::string& data);

struct TWLWealthTotals {
  int64_t totalInvestment = 0;
  int64_t financingMoney = 0;
  int64_t totalProfit = 0;
  int64_t dueInMoney = 0;
  int64_t dueInProfit = 0;
  int64_t productNum = 0;
  // The reply carried the total investment and the total profit as amounts.
  bool given = false;
};
// `resultFinancingInfo`; a missing or unreadable amount counts as 0.
TWLWealthTotals twlWealthTotals(const std::string& data);
// `allcount` as the reply gives it, "" when absent (which is not "0": the user may
// hold investments in the product).
std::string twlWealthAllCount(const std::string& data);

// What the product detail shows of a product and hands on to the confirmation.
struct TWLInvestmentDetailsEntry {
  std::string productTypeStr;
  std::string countDownStr;
  std::string expectedRateNumberStr;
  std::string timeLimitNumberStr;
  std::string millionCopiesOfIncome;
  std::string proportionStr;
  std::string startPrice;  // fen
  std::string typeStateStr;
  std::string productDesc;
  std::string financingInfoStr;
  std::string securityInfo;
  std::string fullStype;
  std::string productId;
  std::string availableInvestmentMoney;  // yuan
  std::optional<std::string> expectedRateNumber;
  std::optional<std::string> incomeDays;
  std::string startMoney;  // fen
  std::string timeDesc;
  std::string redPacketFlag;
};
TWLInvestmentDetailsEntry twlInvestmentDetailsEntry(const TWLModelFinancialList& product);

// What the investment confirmation is opened with.
struct TWLInvestmentConfirmationEntry {
  std::string productTypeStr;
  std::string productId;
  std::string availableInvestmentMoney;  // yuan, two decimals
  std::string startMoney;                // fen
  std::string expectedRateNumber;        // hundredths of a percent
  std::string incomeDays;
  std::string timesDesc;
  std::string redPacketFlag;
  std::string timeNumberStr;
};
TWLInvestmentConfirmationEntry twlInvestmentConfirmationEntry(const TWLModelFinancialList& product);
TWLInvestmentConfirmationEntry twlInvestmentConfirmationEntry(const TWLInvestmentDetailsEntry& detail);

}  // namespace tarnwel
