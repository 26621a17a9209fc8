#pragma once
// Prices of the made-up market. Each stock's day starts from a reference price (the
// previous close), opens near it at 09:30 China time and then takes one step of a
// seeded random walk per tick of trading time (09:30 to 11:30, 13:00 to 15:00), every
// step moving it by at least one fen, pulled towards a gentle trend of the day and never
// beyond ten per cent of the reference.
// A quote is a pure function of the seed, the stock, the day and the trading time, so
// the same clock gives the same prices however often or seldom anyone asks.
#include "sim/partner/StockCatalogue.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace sim::partner {

// Calendar of the exchange: China time, eight hours ahead of UTC all year.
struct ChinaTime {
  int64_t day = 0;      // days since 1970-01-01 in China
  int secondOfDay = 0;  // 0 .. 86399
  int weekday = 0;      // 0 Sunday .. 6 Saturday

  static ChinaTime of(std::chrono::system_clock::time_point time);
  bool isWeekday() const { return weekday >= 1 && weekday <= 5; }
};

// One quote in fen (index points × 100).
struct Quote {
  int64_t priceFen = 0;
  int64_t initPriceFen = 0;  // the reference price of the day
  int64_t offerFen = 0;      // the best offer: one fen above the price, 0 for an index
  int64_t openFen = 0;       // 0 before the opening
};

class MarketPrices final {
public:
  MarketPrices(uint64_t seed, std::chrono::seconds tick, size_t stockCount);

  // The stock's quote at the time; prices move only when tradingDay is true.
  Quote quote(const ListedStock& stock, const ChinaTime& time, bool tradingDay);

  // Seconds of trading time passed by the second of the day: -1 before 09:30, 14400
  // from 15:00 on.
  static int tradingSecondsAt(int secondOfDay);

private:
  struct Walk {
    int64_t day = INT64_MIN;
    int64_t step = 0;
    int64_t priceFen = 0;
  };

  uint64_t seed_;
  int64_t tickSeconds_;
  // The last position of each stock's walk, so that a later step continues from it.
  std::vector<Walk> walks_;
};

}  // namespace sim::partner
