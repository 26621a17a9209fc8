/*
 * Turns the JSON of one stock's quote into a JQStockDetail, reading the single figures by name and
 * then the order book level by level.
 */
#include "stock/foundation/JQStock.h"

#include "stock/foundation/JQValue.h"

namespace stock {

JQStockDetail JQStockDetail::parseFromApiResponse(const nlohmann::json& r) {
  using namespace jqvalue;
  JQStockDetail d;
  d.stockMarket = intValue(field(r, "stockMarket"));
  // A code or name that yields no text becomes an empty string, so callers need no separate check
  // for absence.
  d.stockCode = text(field(r, "stockCode")).value_or("");
  d.stockName = text(field(r, "stockName")).value_or("");
  d.haveFavourite = boolValue(field(r, "haveFavourite"));
  d.lastPrice = doubleValue(field(r, "lastPrice"));
  d.openPrice = doubleValue(field(r, "openPrice"));
  d.totalVolumeTrade = longValue(field(r, "totalVolumeTrade"));
  d.totalValueTrade = longValue(field(r, "totalValueTrade"));
  d.preClosePrice = doubleValue(field(r, "preClosePrice"));
  d.upperLimit = doubleValue(field(r, "upperLimit"));
  d.lowerLimit = doubleValue(field(r, "lowerLimit"));
  d.highPrice = doubleValue(field(r, "highPrice"));
  d.lowPrice = doubleValue(field(r, "lowPrice"));
  d.amplitude = doubleValue(field(r, "amplitude"));
  d.volInside = longValue(field(r, "volInside"));
  d.volOutside = longValue(field(r, "volOutside"));

  const nlohmann::json& book = field(r, "stockPosition");
  // A reference into d, so what the loop writes through the pointers below lands in the returned
  // record.
  JQStockPosition& p = d.stockPosition;
  // These tables let a loop index reach members that are named one by one. Each must list its
  // members from level 1 to level 5, since position alone pairs a member with its JSON key.
  int64_t* bidSizes[] = {&p.bidSize1, &p.bidSize2, &p.bidSize3, &p.bidSize4, &p.bidSize5};
  double* bidPrices[] = {&p.bidPx1, &p.bidPx2, &p.bidPx3, &p.bidPx4, &p.bidPx5};
  int64_t* offerSizes[] = {&p.offerSize1, &p.offerSize2, &p.offerSize3, &p.offerSize4, &p.offerSize5};
  double* offerPrices[] = {&p.offerPx1, &p.offerPx2, &p.offerPx3, &p.offerPx4, &p.offerPx5};
  for (int level = 0; level < 5; ++level) {
    // Index 0 gives "1" and fills bidSize1, bidPx1, offerSize1 and offerPx1; index 4 gives "5".
    std::string n = std::to_string(level + 1);
    *bidSizes[level] = longValue(field(book, "bidSize" + n));
    *bidPrices[level] = doubleValue(field(book, "bidPx" + n));
    *offerSizes[level] = longValue(field(book, "offerSize" + n));
    *offerPrices[level] = doubleValue(field(book, "offerPx" + n));
  }
  return d;
}

}  // namespace stock
