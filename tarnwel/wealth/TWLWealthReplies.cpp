/*
 * Turns the JSON text of a wealth reply into plain values, and a product into the entries that the
 * detail and the confirmation open with. Each reply reader parses its text afresh through one
 * helper, so the readers share no state and may be called in any order. Values become text first
 * and amounts are parsed from that text, so a number and a quoted number take the same path. A
 * product reaches the confirmation directly or by way of the detail entry, and the two ways fill
 * it differently.
 */
#include "tarnwel/wealth/TWLWealthReplies.h"
#include "kit/core/Json.h"

#include "kit/core/JsonValue.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/wealth/TWLWealthFigures.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace tarnwel {

namespace {

std::string wrText(const nlohmann::json& value) { return kit::jsonvalue::anyText(value); }

// Text that does not parse and valid JSON that is no object, such as [1], both come back as null,
// so callers need only the one is_object test.
nlohmann::json wrParse(const std::string& data) {
  nlohmann::json parsed = kit::parseJson(data).value_or(nlohmann::json());
  return parsed.is_object() ? parsed : nlohmann::json();
}


}  // namespace

std::string twlWealthJsonText(const nlohmann::json& object, const char* key) {
  return wrText(kit::jsonvalue::field(object, key));
}

namespace {
nlohmann::json twlWealthObject(const Dictionary& row) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : row) object[key] = value;
  return object;
}
}  // namespace

std::string twlWealthDescribe(const Dictionary& row) {
  // The replace handler writes U+FFFD for invalid UTF-8; with the default strict handler dump
  // would throw on such a text.
  return twlWealthObject(row).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string twlWealthDescribe(const std::vector<Dictionary>& rows) {
  nlohmann::json list = nlohmann::json::array();
  for (const Dictionary& row : rows) list.push_back(twlWealthObject(row));
  return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string twlWealthValue(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

namespace {
// An unreadable amount and a real zero both give 0 here; twlWealthTotals sets `given` to tell them
// apart.
int64_t wrFen(const nlohmann::json& object, const char* key) {
  return parseFen(twlWealthJsonText(object, key)).value_or(0);
}
}  // namespace

std::optional<TWLWealthPage> twlWealthPage(const std::string& data) {
  const nlohmann::json parsed = wrParse(data);
  if (!parsed.is_object()) return std::nullopt;
  TWLWealthPage page;
  if (auto beans = parsed.find("resultBean"); beans != parsed.end() && beans->is_array()) {
    for (const auto& bean : *beans) {
      // An element that is no object is skipped, so the page may hold fewer rows than resultBean
      // has elements.
      if (!bean.is_object()) continue;
      Dictionary row;
      for (const auto& [key, value] : bean.items()) row[key] = wrText(value);
      page.rows.push_back(std::move(row));
    }
  }
  if (auto summary = parsed.find("summary"); summary != parsed.end() && summary->is_object()) {
    // Two flags, because the answer has three cases: "isLast":1 sets isLast, "isLast":0 sets
    // morePages, and a missing or different value leaves both false.
    const std::string flag = summary->contains("isLast") ? wrText((*summary)["isLast"]) : std::string();
    page.isLast = flag == "1";
    page.morePages = flag == "0";
  }
  if (parsed.contains("allcount")) page.allcount = wrText(parsed["allcount"]);
  return page;
}

TWLWealthTotals twlWealthTotals(const std::string& data) {
  const nlohmann::json parsed = wrParse(data);
  TWLWealthTotals totals;
  if (!parsed.is_object() || !parsed.contains("resultFinancingInfo")) return totals;
  // Looking up a key in a const object requires that it exists, which the test above ensures.
  const nlohmann::json& info = parsed["resultFinancingInfo"];
  totals.totalInvestment = wrFen(info, "totalInvestment");
  totals.financingMoney = wrFen(info, "financingMoney");
  totals.totalProfit = wrFen(info, "totalProfit");
  totals.dueInMoney = wrFen(info, "dueInMoney");
  totals.dueInProfit = wrFen(info, "dueInProfit");
  if (info.is_object() && info.contains("productNum")) totals.productNum = leadingInteger(wrText(info["productNum"]));
  // Parsed again because wrFen has already turned a failure into 0: a total of "0" counts as
  // given, a missing one does not.
  totals.given = parseFen(twlWealthJsonText(info, "totalInvestment")).has_value() &&
                 parseFen(twlWealthJsonText(info, "totalProfit")).has_value();
  return totals;
}

std::string twlWealthAllCount(const std::string& data) {
  const nlohmann::json parsed = wrParse(data);
  if (!parsed.is_object() || !parsed.contains("allcount")) return {};
  return wrText(parsed["allcount"]);
}

TWLInvestmentDetailsEntry twlInvestmentDetailsEntry(const TWLModelFinancialList& product) {
  const TWLWealthRowState state = twlWealthRowState(product);
  TWLInvestmentDetailsEntry entry;
  entry.productTypeStr = product.financialListproductTypeStr;
  entry.expectedRateNumberStr = product.financialListExpectedRateNumber;
  entry.productId = product.productIdStr;
  entry.startMoney = product.moneyFlowStr;
  entry.startPrice = product.moneyFlowStr;
  entry.securityInfo = product.securityInfo;
  entry.financingInfoStr = product.financingInfo;
  entry.typeStateStr = product.financialListTypeStateStr;
  entry.productDesc = product.productDesc;
  entry.timeDesc = product.timesDesc;
  entry.redPacketFlag = product.redPacketFlag;
  char share[32];
  // Rounded to two decimals, so 45.678 becomes "45.68".
  std::snprintf(share, sizeof share, "%.2f", state.share);
  entry.proportionStr = share;
  entry.availableInvestmentMoney = formatFenAsYuan(state.openFen);
  entry.countDownStr = product.countDownStr;
  entry.timeLimitNumberStr = twlWealthTermText(product.termType, product.financialListTimeLimitNumberStr,
                                               product.timeMaxTermNumberStr)
                                 .value_or("");
  entry.millionCopiesOfIncome = twlWealthMillionIncome(product);
  // Without a fixed term both optionals stay unset, and the confirmation made from this entry gets
  // empty texts for them.
  if (twlWealthFixedTerm(product.financialListTimeLimitNumberStr, product.timeMaxTermNumberStr)) {
    entry.expectedRateNumber = product.financialListExpectedRateNumber;
    entry.incomeDays =
        std::to_string(twlWealthDays(product.termType, product.financialListTimeLimitNumberStr));
  }
  return entry;
}

// Unlike the way through the detail entry, this fills the rate and the days whatever the term, so
// a product without a fixed term gets them too.
TWLInvestmentConfirmationEntry twlInvestmentConfirmationEntry(const TWLModelFinancialList& product) {
  TWLInvestmentConfirmationEntry entry;
  entry.productId = product.productIdStr;
  entry.productTypeStr = product.financialListproductTypeStr;
  entry.availableInvestmentMoney = formatFenAsYuan(twlWealthRowState(product).openFen);
  entry.timeNumberStr = product.countDownStr;
  entry.startMoney = product.moneyFlowStr;
  entry.expectedRateNumber = product.financialListExpectedRateNumber;
  entry.incomeDays = std::to_string(twlWealthDays(product.termType, product.financialListTimeLimitNumberStr));
  entry.timesDesc = product.timesDesc;
  entry.redPacketFlag = product.redPacketFlag;
  return entry;
}

// Takes over the texts as the detail entry holds them: the available money is the figure from when
// that entry was made, not worked out again.
TWLInvestmentConfirmationEntry twlInvestmentConfirmationEntry(const TWLInvestmentDetailsEntry& detail) {
  TWLInvestmentConfirmationEntry entry;
  entry.productTypeStr = detail.productTypeStr;
  entry.productId = detail.productId;
  entry.availableInvestmentMoney = detail.availableInvestmentMoney;
  entry.expectedRateNumber = detail.expectedRateNumber.value_or("");
  entry.incomeDays = detail.incomeDays.value_or("");
  entry.startMoney = detail.startMoney;
  entry.timesDesc = detail.timeDesc;
  entry.redPacketFlag = detail.redPacketFlag;
  return entry;
}

}  // namespace tarnwel
