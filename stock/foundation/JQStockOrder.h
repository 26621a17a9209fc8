#pragma once
// One financed scheme order as the partner lists it. Its stock is its own copy, so
// the market centre's prices written into one order never reach another. Everything
// else is the server's and never recomputed here. Ids, quantities, margins and amounts
// are 64-bit: the partner's ids and sums need not fit 32 bits, and one cut short would
// name another order or another sum.
#include "stock/foundation/JQStock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace stock {

// What a sale is refused with when the market centre has no price to sell at.
inline constexpr char kJQNoPriceToSell[] = "暂无最新价格，无法卖出";

struct JQStockOrder {
  int64_t orderId = 0;
  int64_t quantityOfBuy = 0;
  double priceOfBuy = 0.0;
  double assetsOfBuy = 0.0;
  int64_t quantityOfHold = 0;
  int64_t quantityOfGive = 0;
  std::string statusOfGive;
  int64_t quantityOfSell = 0;
  double priceOfSell = 0.0;
  double amountOfSell = 0.0;
  double amountOfDividends = 0.0;
  std::string statusOfDividends;
  std::string terminationTime;
  std::string terminationDate;
  bool sellable = false;
  int32_t status = 0;
  std::string statusName;
  double profit = 0.0;
  int32_t holdingDays = 0;
  std::string holdingDaysLabel;
  int64_t margin = 0;
  std::string marginLabel;
  int64_t amount = 0;
  std::string amountLabel;
  std::string modifyTime;
  double partnerProfit = 0.0;
  double investorProfit = 0.0;
  std::string prompt;
  // The order carries a prompt (text, empty or not); without one its note is hidden.
  bool hasPrompt = false;
  std::string settlementTime;
  JQStock stock;

  // One order object of a list answer; its stock takes "stockMarket", "stockCode" and
  // "stockName" and no prices.
  static JQStockOrder parseFromResponse(const nlohmann::json& order);

  void updateCurrentPrice(double price) { stock.price = price; }
  void updateInitPrice(double price) { stock.initPrice = price; }
  double currentPrice() const { return stock.price; }
  double initPrice() const { return stock.initPrice; }
  int32_t stockMarket() const { return stock.stockMarket; }
  const std::string& stockCode() const { return stock.stockCode; }
  const std::string& stockName() const { return stock.stockName; }
};

}  // namespace stock
