#include "sim/partner/MarketPrices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sim::partner {
namespace {

constexpr int kMorningOpen = 9 * 3600 + 30 * 60;
constexpr int kMorningClose = 11 * 3600 + 30 * 60;
constexpr int kAfternoonOpen = 13 * 3600;
constexpr int kAfternoonClose = 15 * 3600;
constexpr int kSession = (kMorningClose - kMorningOpen) + (kAfternoonClose - kAfternoonOpen);

// Tags that keep the draws of one stock and day apart.
enum Draw : uint64_t { kReference = 1, kOpening = 2, kStep = 3, kTrend = 4, kVolume = 5, kMinuteVolume = 6 };

// Minutes of the chart axis: 09:30 to 11:30 and 13:00 to 15:00.
constexpr int kAxisMinutes = 240;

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

MarketPrices::MarketPrices(uint64_t seed, std::chrono::seconds tick, size_t stockCount, bool openAllHours)
    : seed_(seed),
      tickSeconds_(std::max<int64_t>(1, tick.count())),
      openAllHours_(openAllHours),
      walks_(stockCount) {}

int MarketPrices::tradingSecondsAt(int secondOfDay) {
  if (secondOfDay < kMorningOpen) return -1;
  if (secondOfDay < kMorningClose) return secondOfDay - kMorningOpen;
  if (secondOfDay < kAfternoonOpen) return kMorningClose - kMorningOpen;
  if (secondOfDay < kAfternoonClose) return (kMorningClose - kMorningOpen) + secondOfDay - kAfternoonOpen;
  return kSession;
}

int MarketPrices::elapsedAt(int secondOfDay) const {
  return openAllHours_ ? secondOfDay : tradingSecondsAt(secondOfDay);
}

int MarketPrices::sessionSeconds() const { return openAllHours_ ? 86400 : kSession; }

std::string MarketPrices::axisTime(int minute) {
  minute = std::clamp(minute, 0, kAxisMinutes);
  int clock = minute <= 120 ? 9 * 60 + 30 + minute : 13 * 60 + (minute - 120);
  char text[24];  // room for the format of any two ints, whatever is known of the clamp
  std::snprintf(text, sizeof text, "%02d:%02d", clock / 60, clock % 60);
  return text;
}

MarketPrices::Day MarketPrices::dayOf(const ListedStock& stock, int64_t day) const {
  Day facts;
  // The reference price drifts from day to day within eight per cent of the base.
  double drift = 0.08 * signedUnit(draw(seed_, stock.id, day, kReference));
  facts.initPriceFen = std::max<int64_t>(100, std::llround(static_cast<double>(stock.basePriceFen) * (1.0 + drift)));
  facts.upperFen = std::llround(static_cast<double>(facts.initPriceFen) * 1.1);
  facts.lowerFen = std::llround(static_cast<double>(facts.initPriceFen) * 0.9);
  facts.largestStepFen = std::max<int64_t>(1, std::llround(static_cast<double>(facts.initPriceFen) * 0.001));
  double gap = 0.02 * signedUnit(draw(seed_, stock.id, day, kOpening));
  facts.openFen = std::clamp<int64_t>(std::llround(static_cast<double>(facts.initPriceFen) * (1.0 + gap)),
                                      facts.lowerFen, facts.upperFen);
  // The day drifts from the opening by up to three per cent by the close.
  facts.trend = 0.03 * signedUnit(draw(seed_, stock.id, day, kTrend));
  return facts;
}

int64_t MarketPrices::sharesPerStep(const ListedStock& stock, int64_t day) const {
  return 100 * static_cast<int64_t>(1 + draw(seed_, stock.id, day, kVolume) % 40);
}

void MarketPrices::walkTo(Walk& walk, const ListedStock& stock, int64_t day, const Day& facts, int64_t target) const {
  if (walk.day != day || walk.step > target) walk = Walk{day, 0, facts.openFen, facts.openFen, facts.openFen};
  const double sessionSteps = static_cast<double>(sessionSeconds() / tickSeconds_ + 1);
  while (walk.step < target) {
    ++walk.step;
    uint64_t bits = draw(seed_, stock.id, day, kStep, walk.step);
    double line = static_cast<double>(facts.openFen) * (1.0 + facts.trend * static_cast<double>(walk.step) / sessionSteps);
    double distance = (static_cast<double>(walk.priceFen) - line) / line;
    double upChance = std::clamp(0.5 - kPull * distance, 0.05, 0.95);
    bool up = static_cast<double>(bits >> 32) / 4294967296.0 < upChance;
    int64_t size = 1 + static_cast<int64_t>((bits & 0xFFFFFFFFu) % static_cast<uint64_t>(facts.largestStepFen));
    int64_t next = walk.priceFen + (up ? size : -size);
    // At a limit the step turns back, so the price still moves.
    if (next > facts.upperFen || next < facts.lowerFen) next = walk.priceFen + (up ? -size : size);
    walk.priceFen = std::clamp(next, facts.lowerFen, facts.upperFen);
    walk.highFen = std::max(walk.highFen, walk.priceFen);
    walk.lowFen = std::min(walk.lowFen, walk.priceFen);
  }
}

Quote MarketPrices::quote(const ListedStock& stock, const ChinaTime& time, bool tradingDay) {
  const Day facts = dayOf(stock, time.day);
  Quote quote;
  quote.initPriceFen = facts.initPriceFen;
  // A day without trading shows the closing state; a trading day stands still before
  // the opening.
  int elapsed = tradingDay ? elapsedAt(time.secondOfDay) : sessionSeconds();
  if (elapsed < 0) {
    quote.priceFen = quote.initPriceFen;
    quote.highFen = quote.lowFen = quote.initPriceFen;
    quote.offerFen = stock.isIndex ? 0 : quote.initPriceFen + 1;
    return quote;
  }
  const int64_t target = elapsed / tickSeconds_;
  quote.openFen = facts.openFen;
  Walk& walk = walks_.at(stock.id);
  walkTo(walk, stock, time.day, facts, target);
  quote.priceFen = walk.priceFen;
  quote.highFen = walk.highFen;
  quote.lowFen = walk.lowFen;
  quote.volume = target * sharesPerStep(stock, time.day);
  quote.offerFen = stock.isIndex ? 0 : std::min(facts.upperFen, quote.priceFen + 1);
  return quote;
}

std::vector<MinutePoint> MarketPrices::minutes(const ListedStock& stock, const ChinaTime& time, bool tradingDay) {
  std::vector<MinutePoint> points;
  int elapsed = tradingDay ? elapsedAt(time.secondOfDay) : -1;
  if (elapsed < 0) return points;
  const Day facts = dayOf(stock, time.day);
  const int64_t perStep = sharesPerStep(stock, time.day);
  // The axis spreads the session over its 240 minutes.
  const int64_t secondsPerAxisMinute = sessionSeconds() / kAxisMinutes;
  Walk& walk = walks_.at(stock.id);
  int64_t lastStep = 0;
  for (int minute = 0; minute <= kAxisMinutes; ++minute) {
    const int64_t second = minute * secondsPerAxisMinute;
    if (second > elapsed) break;
    const int64_t step = second / tickSeconds_;
    walkTo(walk, stock, time.day, facts, step);
    // Trading is busier in some minutes than in others: each minute's volume is its share
    // of the day's steady pace, weighted by 0.3 to 1.7 and kept to whole lots.
    const int64_t steady = (step - lastStep) * perStep;
    const int64_t weightPercent = 30 + static_cast<int64_t>(draw(seed_, stock.id, time.day, kMinuteVolume, minute) % 141);
    const int64_t quantity = steady > 0 ? std::max<int64_t>(100, steady * weightPercent / 100 / 100 * 100) : 0;
    points.push_back(MinutePoint{minute, walk.priceFen, quantity});
    lastStep = step;
  }
  return points;
}

Quote MarketPrices::closeOf(const ListedStock& stock, int64_t day) {
  auto key = std::make_pair(stock.id, day);
  if (auto it = closes_.find(key); it != closes_.end()) return it->second;
  const Day facts = dayOf(stock, day);
  const int64_t target = sessionSeconds() / tickSeconds_;
  Walk walk;
  walkTo(walk, stock, day, facts, target);
  Quote quote;
  quote.initPriceFen = facts.initPriceFen;
  quote.openFen = facts.openFen;
  quote.priceFen = walk.priceFen;
  quote.highFen = walk.highFen;
  quote.lowFen = walk.lowFen;
  quote.volume = target * sharesPerStep(stock, day);
  quote.offerFen = stock.isIndex ? 0 : std::min(facts.upperFen, quote.priceFen + 1);
  // A simulator that runs for weeks keeps only a bounded number of closes.
  if (closes_.size() > 200000) closes_.clear();
  closes_.emplace(key, quote);
  return quote;
}

}  // namespace sim::partner
