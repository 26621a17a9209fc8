#pragma once
// Market records: a stock (or index) with the prices lists show, and the full quote of
// one stock with its five-level order book. A stock is identified by market (0 Shanghai,
// 1 Shenzhen) and code text, compared field by field. Volumes, turnover and quantities
// are 64-bit: a day's turnover passes 2^31 easily.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace stock {

struct JQStock {
  double initPrice = 0.0;  // reference price of the day
  double price = 0.0;      // latest price
  int32_t stockMarket = 0;
  std::string stockCode;
  std::string stockName;
  double offerPx = 0.0;
  double openPx = 0.0;

  static JQStock instanceWithMarket(int32_t market, std::string code) {
    JQStock stock;
    stock.stockMarket = market;
    stock.stockCode = std::move(code);
    return stock;
  }
  bool isSameStock(int32_t market, const std::string& code) const { return stockMarket == market && stockCode == code; }
};

struct JQStockPosition {
  int64_t bidSize1 = 0, bidSize2 = 0, bidSize3 = 0, bidSize4 = 0, bidSize5 = 0;
  double bidPx1 = 0.0, bidPx2 = 0.0, bidPx3 = 0.0, bidPx4 = 0.0, bidPx5 = 0.0;
  int64_t offerSize1 = 0, offerSize2 = 0, offerSize3 = 0, offerSize4 = 0, offerSize5 = 0;
  double offerPx1 = 0.0, offerPx2 = 0.0, offerPx3 = 0.0, offerPx4 = 0.0, offerPx5 = 0.0;
};

struct JQStockDetail {
  int32_t stockMarket = 0;
  std::string stockCode;
  std::string stockName;
  bool haveFavourite = false;
  double lastPrice = 0.0;
  double openPrice = 0.0;
  int64_t totalVolumeTrade = 0;
  int64_t totalValueTrade = 0;
  double preClosePrice = 0.0;
  double upperLimit = 0.0;
  double lowerLimit = 0.0;
  double highPrice = 0.0;
  double lowPrice = 0.0;
  double amplitude = 0.0;  // a fraction: 0.0523 is 5.23 per cent
  int64_t volInside = 0;
  int64_t volOutside = 0;
  JQStockPosition stockPosition;  // zero when the answer has none

  // The "response" object of a stock-detail answer.
  static JQStockDetail parseFromApiResponse(const nlohmann::json& response);
};

}  // namespace stock
