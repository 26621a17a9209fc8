#pragma once
// The top-ups the payment service sells: the typed top-ups listed by service flag
// ("GetShoppingCardType"), the data packages priced per number ("GetPrepaidPhoneInfo")
// and the fixed denominations of gift cards and game points ("GetGameMoney"), with the
// checks an order of one of their merchants must pass.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::payment {

// One price of a product: the text the client shows and the amount it stands for.
struct TopUpPrice {
  std::string label;  // onlineName / onlinename
  std::string value;  // praValue ("100元") / parvalue ("19.9")
  int64_t fen = 0;
};

// One product type of a service flag.
struct TopUpType {
  std::string merchantId;
  std::string productId;
  std::string gameName;
  std::string gameId;
  std::string rate;
  std::vector<TopUpPrice> prices;  // none for the data packages: their prices depend on the number
};

// The product types of a service flag; none for a flag the service does not sell.
std::vector<TopUpType> topUpTypes(std::string_view flag);

// The data packages offered to a number for the data product's gameId: each with its
// volume (`flowvalue`) and network type (`nettype`).
struct DataPackage {
  TopUpPrice price;
  std::string flowValue;
  std::string netType;
};
std::vector<DataPackage> dataPackages(std::string_view gameId);

// The denominations of a gift-card or game-point product; none for an unknown gameId.
std::vector<TopUpPrice> denominations(std::string_view gameId);

// The name of a top-up merchant (the service's title for it); nothing for any other.
std::optional<std::string> topUpMerchantName(std::string_view merchantId);

// Why an order of a top-up merchant is refused: its product unknown, its amount not one
// of the product's prices, or its description not in the product's form. Nothing when
// the order passes, or when the merchant is not a top-up merchant. The denominations are
// sold by card: their orders are checked when paid by card ("01"); other orders of those
// merchants (from the balance) are taken as they come.
std::optional<std::string> topUpOrderProblem(std::string_view merchantId, std::string_view productId,
                                             int64_t orderAmtFen, std::string_view orderDesc,
                                             std::string_view orderRemark, std::string_view payTool);

}  // namespace sim::payment
