#pragma once
// What the top-up screens read from the payment service: the product types of a
// service flag ("GetShoppingCardType": the `getRbPassOnInfo` list, each type with its
// prices under `transactionValue`), the rows of a price or denomination list
// ("GetPrepaidPhoneInfo", "GetGameMoney": the `resultBean` list), and the price texts
// ("50元", "99.5", "19.9") read exactly as fen.
#include "tarnwel/service/Fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwel {

// One product type: its record (`merchantId`, `productId`, `gameName`, `gameId`,
// `rate`) and its price rows (`onlineName`, `praValue`).
struct TWLTopUpType {
  Dictionary record;
  std::vector<Dictionary> prices;

  std::string value(std::string_view key) const {
    auto it = record.find(key);
    return it == record.end() ? std::string() : it->second;
  }
};

// The product types of a "GetShoppingCardType" reply's data, in its order; nothing
// when the data is not a JSON object; none when the list is missing. Entries that are
// not objects are skipped, and so are price rows that are not.
std::optional<std::vector<TWLTopUpType>> topUpTypes(std::string_view data);

// A price text in yuan as fen, blanks and every "元" aside, read exactly with the
// digits beyond the fen dropped, never rounded up ("50元" 5000, "99.5" 9950,
// "1.005" 100, "0.015" 1). Nothing for
// anything else, and for an amount that is not above zero.
std::optional<int64_t> topUpPriceFen(std::string_view text);

// Fen as "%.2f 元" ("99.50 元").
std::string topUpYuanText(int64_t fen);

// The supplier's interface address that closes the description of the Q-coin,
// game-coin, shopping-card and denomination orders: the configuration's
// topup.supplierAddress, 10.18.0.21 when it names none.
inline constexpr const char* kTWLTopUpSupplierAddressDefault = "10.18.0.21";
std::string topUpSupplierAddress();

// The value under the key of a row, "" when absent.
std::string topUpRowValue(const Dictionary& row, std::string_view key);

}  // namespace tarnwel
