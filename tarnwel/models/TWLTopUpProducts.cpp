/*
 * Reads top-up product types out of a reply and converts between price texts and whole fen. The
 * two price readers differ: one takes the whole yuan and ignores what follows, the other reads
 * down to the fen and refuses trailing text. Both answer nothing for an amount that is not above
 * zero, so a caller must check before placing an order.
 */
#include "tarnwel/models/TWLTopUpProducts.h"

#include "kit/core/Json.h"
#include "kit/core/Config.h"
#include "kit/core/Runtime.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/TextNumbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tarnwel {

std::optional<std::vector<TWLTopUpType>> topUpTypes(std::string_view data) {
  auto parsed = kit::parseJson(data);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  std::vector<TWLTopUpType> types;
  auto list = parsed->find("getRbPassOnInfo");
  if (list == parsed->end() || !list->is_array()) return types;
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object()) continue;
    TWLTopUpType type;
    // The record also holds transactionValue as JSON text, beside the rows parsed into prices
    // below.
    type.record = textDictionary(entry);
    auto prices = entry.find("transactionValue");
    if (prices != entry.end() && prices->is_array()) {
      for (const nlohmann::json& row : *prices)
        if (row.is_object()) type.prices.push_back(textDictionary(row));
    }
    // A type whose price list is missing or no array is still kept, with prices empty.
    types.push_back(std::move(type));
  }
  return types;
}

std::optional<int64_t> topUpPriceFen(std::string_view text) { return wholeYuanAsFen(withoutEvery(text, "元")); }

std::string topUpFaceValueText(std::string_view text) { return twoDecimalsOfNumberText(text) + " 元"; }

std::optional<int64_t> topUpDecimalPriceFen(std::string_view text) {
  const std::string plain = withoutEvery(text, "元");
  // Digits beyond the fen are dropped, never rounded up: the price is at most what the
  // text says.
  const DecimalReading reading = readDecimal(plain, 2, ExtraDigits::Truncate);
  if (reading.consumed == 0 || reading.overflow) return std::nullopt;
  // Only blanks may follow the number: "29.9元" leaves nothing after "29.9" and gives 2990, while
  // "29.9/30" gives nothing.
  for (size_t i = reading.consumed; i < plain.size(); ++i)
    if (plain[i] != ' ' && plain[i] != '\t') return std::nullopt;
  // Tested after the truncation, so "0.009" comes to 0 fen and is refused too.
  if (reading.value <= 0) return std::nullopt;
  return reading.value;
}

std::string topUpYuanText(int64_t fen) { return formatFenAsYuan(fen) + " 元"; }

std::string topUpSupplierAddress() {
  // Without a runtime there is no configuration to ask, so the default answers.
  if (!kit::Runtime::exists()) return kTWLTopUpSupplierAddressDefault;
  return kit::Runtime::current().config().string("topup.supplierAddress", kTWLTopUpSupplierAddressDefault);
}

std::string topUpRowValue(const Dictionary& row, std::string_view key) {
  auto it = row.find(key);
  return it == row.end() ? std::string() : it->second;
}

}  // namespace tarnwel
