#pragma once
// What the top-up screens read from the payment service: the product types of a
// service flag ("GetShoppingCardType": the `getRbPassOnInfo` list, each type with its
// prices under `transactionValue`), the rows of a price or denomination list
// ("GetPrepaidPhoneInfo", "GetGameMoney": the `resultBean` list), and the price texts
// ("50元", "99.5", "19.9") read as the order's fen.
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

// A price text as the order's fen: the leading whole number of yuan, every "元" aside,
// times 100 (blanks before it skipped, a sign taken, digits up to the first other
// character): "50元" 5000, "99.5" 9900. Nothing when that is not above zero ("0",
// "0.5", "abc", "-5"): no order is asked for no money.
std::optional<int64_t> topUpPriceFen(std::string_view text);

// A data package's face value as fen, read exactly with the digits beyond the fen
// dropped, never rounded up ("29.9" 2990, "1.005" 100). Nothing for anything else, and
// for an amount that is not above zero.
std::optional<int64_t> topUpDecimalPriceFen(std::string_view text);

// A face value ("parvalue") read as a number (0 when it is none) as "%.2f 元": "9.5"
// shows "9.50 元".
std::string topUpFaceValueText(std::string_view text);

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
