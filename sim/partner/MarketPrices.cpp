#include "sim/partner/MarketPrices.h"

#include <algorithm>
#include <cmath>

namespace sim::partner {
namespace {

constexpr int kMorningOpen = 9 * 3600 + 30 * 60;
constexpr int kMorningClose = 11 * 3600 + 30 * 60;
constexpr int kAfternoonOpen = 13 * 3600;
constexpr int kAfternoonClose = 15 * 3600;
constexpr int kSession = (kMorningClose - kMorningOpen) + (kAfternoonClose - kAfternoonOpen);

// Tags that keep the draws of one stock and day apart.
enum Draw : uint64_t { kReference = 1, kOpening = 2, kStep = 3, kTrend = 4 };

// How hard a price is pulled back towards the day's trend line: the chance of a step
// up falls by this much per unit of relative distance above the line. It keeps a day's
// range to a few per cent, as on a real exchange, though every step moves the price.
constexpr double kPull = 30.0;

uint64_t splitmix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t draw(uint64_t seed, int id, int64_t day, Draw tag, int64_t step = 0) {
  uint64_t h = splitmix(seed);
  h = splitmix(h ^ static_cast<uint64_t>(id));
  h = splitmix(h ^ static_cast<uint64_t>(day));
  h = splitmix(h ^ tag);
  return splitmix(h ^ static_cast<uint64_t>(step));
}

// A number in [-1, 1) from a draw.
double signedUnit(uint64_t bits) { return static_cast<double>(bits >> 11) / 4503599627370496.0 - 1.0; }

}  // namespace

ChinaTime ChinaTime::of(std::chrono::system_clock::time_point time) {
  int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count() + 8 * 3600;
  ChinaTime china;
  china.day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  china.secondOfDay = static_cast<int>(seconds - china.day * 86400);
  china.weekday = static_cast<int>(((china.day % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return china;
}

MarketPrices::MarketPrices(uint64_t seed, std::chrono::seconds tick, size_t stockCount)
    : seed_(seed), tickSeconds_(std::max<int64_t>(1, tick.count())), walks_(stockCount) {}

int MarketPrices::tradingSecondsAt(int secondOfDay) {
  if (secondOfDay < kMorningOpen) return -1;
  if (secondOfDay < kMorningClose) return secondOfDay - kMorningOpen;
  if (secondOfDay < kAfternoonOpen) return kMorningClose - kMorningOpen;
  if (secondOfDay < kAfternoonClose) return (kMorningClose - kMorningOpen) + secondOfDay - kAfternoonOpen;
  return kSession;
}

Quote MarketPrices::quote(const ListedStock& stock, const ChinaTime& time, bool tradingDay) {
  Quote quote;
  // The reference price drifts from day to day within eight per cent of the base.
  double drift = 0.08 * signedUnit(draw(seed_, stock.id, time.day, kReference));
  quote.initPriceFen = std::max<int64_t>(100, std::llround(static_cast<double>(stock.basePriceFen) * (1.0 + drift)));
  const int64_t upper = std::llround(static_cast<double>(quote.initPriceFen) * 1.1);
  const int64_t lower = std::llround(static_cast<double>(quote.initPriceFen) * 0.9);
  const int64_t largestStep = std::max<int64_t>(1, std::llround(static_cast<double>(quote.initPriceFen) * 0.001));

  // A day without trading shows the closing state; a trading day stands still before
  // the opening.
  int elapsed = tradingDay ? tradingSecondsAt(time.secondOfDay) : kSession;
  if (elapsed < 0) {
    quote.priceFen = quote.initPriceFen;
    quote.offerFen = stock.isIndex ? 0 : quote.initPriceFen + 1;
    return quote;
  }
  const int64_t target = elapsed / tickSeconds_;

  double gap = 0.02 * signedUnit(draw(seed_, stock.id, time.day, kOpening));
  quote.openFen =
      std::clamp<int64_t>(std::llround(static_cast<double>(quote.initPriceFen) * (1.0 + gap)), lower, upper);

  // The day drifts from the opening by up to three per cent by the close.
  const double trend = 0.03 * signedUnit(draw(seed_, stock.id, time.day, kTrend));
  const double sessionSteps = static_cast<double>(kSession / tickSeconds_ + 1);

  Walk& walk = walks_.at(stock.id);
  if (walk.day != time.day || walk.step > target) walk = Walk{time.day, 0, quote.openFen};
  while (walk.step < target) {
    ++walk.step;
    uint64_t bits = draw(seed_, stock.id, time.day, kStep, walk.step);
    double line = static_cast<double>(quote.openFen) * (1.0 + trend * static_cast<double>(walk.step) / sessionSteps);
    double distance = (static_cast<double>(walk.priceFen) - line) / line;
    double upChance = std::clamp(0.5 - kPull * distance, 0.05, 0.95);
    bool up = static_cast<double>(bits >> 32) / 4294967296.0 < upChance;
    int64_t size = 1 + static_cast<int64_t>((bits & 0xFFFFFFFFu) % static_cast<uint64_t>(largestStep));
    int64_t next = walk.priceFen + (up ? size : -size);
    // At a limit the step turns back, so the price still moves.
    if (next > upper || next < lower) next = walk.priceFen + (up ? -size : size);
    walk.priceFen = std::clamp(next, lower, upper);
  }
  quote.priceFen = walk.priceFen;
  quote.offerFen = stock.isIndex ? 0 : std::min(upper, quote.priceFen + 1);
  return quote;
}

}  // namespace sim::partner
