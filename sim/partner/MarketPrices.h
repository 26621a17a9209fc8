#pragma once
// Prices of the made-up market. Each stock's day starts from a reference price (the
// previous close), opens near it at 09:30 China time and then takes one step of a
// seeded random walk per tick of trading time (09:30 to 11:30, 13:00 to 15:00), every
// step moving it by at least one fen, pulled towards a gentle trend of the day and never
// beyond ten per cent of the reference. Every step trades a seeded number of shares.
// A market open all hours trades from midnight to midnight instead; its day is laid on
// the same 241-minute chart axis (one axis minute per six minutes of the clock).
// A quote is a pure function of the seed, the stock, the day and the trading time, so
// the same clock gives the same prices however often or seldom anyone asks.
#include "sim/partner/StockCatalogue.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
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
  int64_t highFen = 0;       // the day's extremes so far (the price before the opening)
  int64_t lowFen = 0;
  int64_t volume = 0;        // shares traded so far today
};

// One point of the day's chart: an axis minute (0 is 09:30, 120 both 11:30 and 13:00,
// 240 15:00), the price at its end and the shares traded within it.
struct MinutePoint {
  int minute = 0;
  int64_t priceFen = 0;
  int64_t quantity = 0;
};

class MarketPrices final {
public:
  MarketPrices(uint64_t seed, std::chrono::seconds tick, size_t stockCount, bool openAllHours = false);

  // The stock's quote at the time; prices move only when tradingDay is true.
  Quote quote(const ListedStock& stock, const ChinaTime& time, bool tradingDay);
  // The day's chart up to the time: one point per axis minute reached, none before the
  // opening or on a day without trading.
  std::vector<MinutePoint> minutes(const ListedStock& stock, const ChinaTime& time, bool tradingDay);
  // The closing quote of a whole trading day (kept once worked out).
  Quote closeOf(const ListedStock& stock, int64_t day);

  // Seconds of trading time passed by the second of the day: -1 before 09:30, 14400
  // from 15:00 on.
  static int tradingSecondsAt(int secondOfDay);
  // The same for this market (open all hours: the second of the day itself).
  int elapsedAt(int secondOfDay) const;
  int sessionSeconds() const;
  // The axis minute's "HH:mm" (0 "09:30", 120 "11:30", 121 "13:01", 240 "15:00").
  static std::string axisTime(int minute);

private:
  struct Walk {
    int64_t day = INT64_MIN;
    int64_t step = 0;
    int64_t priceFen = 0;
    int64_t highFen = 0;
    int64_t lowFen = 0;
  };
  struct Day {
    int64_t initPriceFen = 0, upperFen = 0, lowerFen = 0, largestStepFen = 0, openFen = 0;
    double trend = 0;
  };

  Day dayOf(const ListedStock& stock, int64_t day) const;
  // Takes the walk forward to the step (restarting it at the opening when it is of
  // another day or already beyond the step).
  void walkTo(Walk& walk, const ListedStock& stock, int64_t day, const Day& facts, int64_t step) const;
  int64_t sharesPerStep(const ListedStock& stock, int64_t day) const;

  uint64_t seed_;
  int64_t tickSeconds_;
  bool openAllHours_;
  std::map<std::pair<int, int64_t>, Quote> closes_;
  // The last position of each stock's walk, so that a later step continues from it.
  std::vector<Walk> walks_;
};

}  // namespace sim::partner
