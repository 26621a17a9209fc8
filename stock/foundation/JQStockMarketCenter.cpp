/*
 * Keeps a price cache fresh through a chain of polls and asks the service whether today is a
 * trading day. start() begins both; a poll copies the subscriptions, picks those due by the clock,
 * requests them, stores and announces a successful answer, then sets a timer for the next poll.
 * The cache has its own mutex, while the flags, subscriptions and generation counters share the
 * centre's. Callbacks hold weak pointers and the generation they began with, so a waiting timer
 * neither keeps the centre alive nor continues a loop that was replaced.
 */
#include "stock/foundation/JQStockMarketCenter.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQValue.h"

#include <algorithm>
#include <charconv>

namespace stock {
namespace {

// A failed trade-day query is asked again after this pause, until it succeeds: until
// then the market counts as closed, so the answer is wanted as soon as the service is
// back, not a minute later.
constexpr auto kTradeDayRetryPause = std::chrono::seconds(3);

// Whether a poll at China time t fetches a stock last updated at u (HHmm).
bool selectedForPoll(int t, std::optional<int> u) {
  if (t < 915) return !u;
  // Gives one closing fetch after the morning: at 1131 a stock stamped 1130 is still due, the
  // answer stamps it 1131, and from then until 1300 it is skipped. The line for 1500 works the
  // same way. A stock without a stamp is due at any hour.
  if (t > 1130 && t < 1300) return !u || *u <= 1130;
  if (t > 1500) return !u || *u <= 1500;
  return true;
}

// After the pause, on the background queue.
void afterPause(kit::Duration pause, std::function<void()> work) {
  kit::Timer::singleShot(pause, [work = std::move(work)] {
    kit::Runtime::current().globalQueue().async(work);
  });
}

}  // namespace

std::string JQRealtimeStocksPrice::makeKey(int32_t market, const std::string& code) {
  return std::to_string(market) + code;
}

void JQRealtimeStocksPrice::addPrice(double price, double initPrice, int32_t market, const std::string& code,
                                     double offerPx, double openPx, int hourMinute) {
  JQStock stock = JQStock::instanceWithMarket(market, code);
  stock.price = price;
  stock.initPrice = initPrice;
  stock.offerPx = offerPx;
  stock.openPx = openPx;
  std::string key = makeKey(market, code);
  // Both maps are written under one lock, so a key in prices_ has its time too; asJson() relies on
  // this, as at() throws for a missing key.
  std::lock_guard lock(mutex_);
  prices_[key] = std::move(stock);
  pricesUpdatedTime_[key] = hourMinute;
}

std::optional<JQRTSP> JQRealtimeStocksPrice::currentPriceOfStockWithMarket(int32_t market,
                                                                           const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = prices_.find(makeKey(market, code));
  if (it == prices_.end() || it->second.price == 0.0 || it->second.initPrice == 0.0) return std::nullopt;
  const JQStock& s = it->second;
  return JQRTSP{s.price, s.initPrice, s.offerPx, s.openPx};
}

// The time is set by any answer that listed the stock, even with a price of 0, so a stock can have
// a time here while currentPriceOfStockWithMarket gives nothing.
std::optional<int> JQRealtimeStocksPrice::latestUpdatedTimeOfStockWithMarket(int32_t market,
                                                                             const std::string& code) const {
  std::lock_guard lock(mutex_);
  auto it = pricesUpdatedTime_.find(makeKey(market, code));
  if (it == pricesUpdatedTime_.end()) return std::nullopt;
  return it->second;
}

bool JQRealtimeStocksPrice::notEmpty() const {
  std::lock_guard lock(mutex_);
  return !prices_.empty();
}

nlohmann::json JQRealtimeStocksPrice::asJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, s] : prices_)
    out[key] = {{"stockMarket", s.stockMarket}, {"stockCode", s.stockCode}, {"price", s.price},
                {"initPrice", s.initPrice},     {"offerPx", s.offerPx},     {"openPx", s.openPx},
                {"updated", pricesUpdatedTime_.at(key)}};
  return out;
}

void JQStockMarketManager::queryIsTradeDay(JQApiCallback completion) {
  jqApi_.get("/trading/day", JQApiRequest::newBuilder().defaultEnv().build(), std::move(completion));
}

void JQStockMarketManager::findStocksPrice(const std::vector<JQStock>& stocks, JQApiCallback completion) {
  if (stocks.empty()) return;
  nlohmann::json items = nlohmann::json::array();
  for (const auto& s : stocks) items.push_back({{"stockMarket", s.stockMarket}, {"stockCode", s.stockCode}});
  auto request = JQApiRequest::newBuilder().defaultEnv().data({{"items", std::move(items)}}).build();
  jqApi_.get("/stock/latest/price", request, std::move(completion));
}

JQStockMarketCenter& JQStockMarketCenter::shareInstance() { return JQContext::current().marketCenter(); }

kit::ObserverId JQStockMarketCenter::subscribe(kit::NotificationCenter::Callback handler, const void* owner) {
  return kit::Runtime::current().notifications().addObserver(NotificationOfStockPriceUpdated, nullptr,
                                                             std::move(handler), owner);
}

void JQStockMarketCenter::unsubscribe(kit::ObserverId observer) {
  kit::Runtime::current().notifications().removeObserver(observer);
}

void JQStockMarketCenter::start() {
  {
    // The flag must be cleared before the query goes out, or a failure would find it still set and
    // not retry.
    std::lock_guard lock(mutex_);
    tradingDayShouldStop_ = false;
  }
  queryTodayIsTradeDay();
  updateStockPriceWithIntervalSeconds(3);
}

// Raising both counters voids timers that are already waiting. If the loop ran as generation 4,
// stop makes it 5 and the next start 6, so an old timer holding 4 ends even though loading is
// enabled again. An answer already on its way is still stored.
void JQStockMarketCenter::stop() {
  std::lock_guard lock(mutex_);
  tradingDayShouldStop_ = true;
  loadingEnabled_ = false;
  ++generation_;
  ++tradeDayGeneration_;
}

void JQStockMarketCenter::forceInTradingTime() {
  std::lock_guard lock(mutex_);
  forcedInTradingTime_ = true;
}

bool JQStockMarketCenter::isInTradingTime() const {
  if (forcedInTradingTime()) return true;
  return isInTradingTime(0);
}

bool JQStockMarketCenter::isInTradingTime(int extraMinutes) const {
  if (!isTradeDay()) return false;
  int t = currentHourMinuteAsInteger();
  // The extra minutes are added to an HHmm number, so the sum is a true clock limit only up to 60:
  // 15 gives 1515, and 60 gives 1560, which ends at 16:00.
  return (t >= 930 && t < 1130) || (t >= 1300 && t < 1500 + extraMinutes);
}

int JQStockMarketCenter::currentHourMinuteAsInteger() const {
  std::string text = kit::formatDate(kit::Runtime::current().now(), "HHmm", kit::TimeZone::china());
  int value = 0;
  // from_chars reads base 10, so leading zeros do no harm: "0005" becomes 5.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void JQStockMarketCenter::queryTodayIsTradeDay() {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    // A new query takes over the right to retry; an older one that fails later sees a different
    // number and gives up, so retries do not pile up.
    generation = ++tradeDayGeneration_;
  }
  queryTradeDay(generation);
}

void JQStockMarketCenter::queryTradeDay(uint64_t generation) {
  // The centre must be owned by a shared_ptr, otherwise this pointer is empty and the answer is
  // dropped.
  std::weak_ptr<JQStockMarketCenter> weak = weak_from_this();
  stockMarketManager_.queryIsTradeDay([weak, generation](const JQApiResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    std::lock_guard lock(self->mutex_);
    // A success is stored without comparing generations; only the retry depends on them.
    if (response.succeeded()) {
      self->isTradeDay_ = jqvalue::boolValue(jqvalue::field(response.response, "tradingDay"));
      return;
    }
    if (self->tradingDayShouldStop_ || generation != self->tradeDayGeneration_) return;
    afterPause(kTradeDayRetryPause, [weak, generation] {
      auto self = weak.lock();
      if (!self) return;
      {
        // Checked again because a stop or a newer query may have come during the pause. The lock
        // ends before queryTradeDay, whose completion takes the same non-recursive mutex.
        std::lock_guard lock(self->mutex_);
        if (self->tradingDayShouldStop_ || generation != self->tradeDayGeneration_) return;
      }
      self->queryTradeDay(generation);
    });
  });
}

void JQStockMarketCenter::addStockWithMarket(int32_t market, std::string code) {
  std::lock_guard lock(mutex_);
  auto same = std::find_if(stocks_.begin(), stocks_.end(), [&](const JQStock& s) { return s.isSameStock(market, code); });
  // Erasing first keeps a stock from being listed twice. With 24 held, a new one makes 25 and the
  // last, the least recently added, is cut; adding a held one again leaves 24.
  if (same != stocks_.end()) stocks_.erase(same);
  stocks_.insert(stocks_.begin(), JQStock::instanceWithMarket(market, std::move(code)));
  if (stocks_.size() > kMaxStocks) stocks_.resize(kMaxStocks);
}

void JQStockMarketCenter::updateStockPriceWithIntervalSeconds(int seconds) {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    loadingEnabled_ = true;
    pollInterval_ = seconds;
    generation = ++generation_;
  }
  // Called after the lock is released, since poll() takes mutex_ again through stocks().
  poll(generation);
}

void JQStockMarketCenter::stopUpdateStockPrice() {
  std::lock_guard lock(mutex_);
  // The generation stays as it is; the loop ends when it next asks current(), and an answer under
  // way is still stored and announced.
  loadingEnabled_ = false;
}

std::optional<JQRTSP> JQStockMarketCenter::latestPriceOfStockWithMarket(int32_t market,
                                                                        const std::string& code) const {
  return prices_.currentPriceOfStockWithMarket(market, code);
}

void JQStockMarketCenter::updateStocksPrice() {
  uint64_t generation;
  {
    std::lock_guard lock(mutex_);
    generation = generation_;
  }
  poll(generation);
}

bool JQStockMarketCenter::current(uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return loadingEnabled_ && generation == generation_;
}

void JQStockMarketCenter::poll(uint64_t generation) {
  std::vector<JQStock> snapshot = stocks();
  std::vector<JQStock> selected;
  for (const auto& stock : snapshot) {
    int t = currentHourMinuteAsInteger();
    if (selectedForPoll(t, prices_.latestUpdatedTimeOfStockWithMarket(stock.stockMarket, stock.stockCode)))
      selected.push_back(stock);
  }
  if (selected.empty()) {
    // findStocksPrice would drop the completion for an empty list, and with it the next pause, so
    // a poll with nothing to fetch has to schedule that pause itself.
    asyncReUpdate(generation);
    return;
  }
  std::weak_ptr<JQStockMarketCenter> weak = weak_from_this();
  stockMarketManager_.findStocksPrice(selected, [weak, generation](const JQApiResponse& response) {
    auto self = weak.lock();
    if (!self) return;
    if (response.succeeded()) {
      const nlohmann::json& items = jqvalue::field(response.response, "items");
      if (items.is_array()) {
        // The stamp is the time the answer arrived, one for the whole batch. A request sent at
        // 1130 and answered at 1131 therefore counts as the closing fetch.
        int now = self->currentHourMinuteAsInteger();
        for (const auto& item : items) {
          using namespace jqvalue;
          self->prices_.addPrice(doubleValue(field(item, "price")), doubleValue(field(item, "initPrice")),
                                 intValue(field(item, "stockMarket")), text(field(item, "stockCode")).value_or(""),
                                 doubleValue(field(item, "offerPx")), doubleValue(field(item, "openPx")), now);
        }
      }
      // The notification carries the whole cache, not just the stocks of this answer.
      if (self->prices_.notEmpty())
        kit::Runtime::current().notifications().post(
            NotificationOfStockPriceUpdated, nullptr, {{NotificationKeyOfRealtimeStocksPrice, self->prices_.asJson()}});
    }
    // Reached after a failure too, so a failed poll is followed by another after the usual pause.
    self->asyncReUpdate(generation);
  });
}

void JQStockMarketCenter::asyncReUpdate(uint64_t generation) {
  if (!current(generation)) return;
  std::weak_ptr<JQStockMarketCenter> weak = weak_from_this();
  // The interval is read anew for each pause, and the generation is tested again when the timer
  // fires, because the loop may have been stopped or replaced meanwhile.
  afterPause(std::chrono::seconds(pollInterval()), [weak, generation] {
    auto self = weak.lock();
    if (self && self->current(generation)) self->poll(generation);
  });
}

bool JQStockMarketCenter::isTradeDay() const {
  std::lock_guard lock(mutex_);
  return isTradeDay_;
}

// Returns a copy so that a poll can walk the list without holding the lock. Like the other locking
// getters, it must not be called with mutex_ held.
std::vector<JQStock> JQStockMarketCenter::stocks() const {
  std::lock_guard lock(mutex_);
  return stocks_;
}

int JQStockMarketCenter::pollInterval() const {
  std::lock_guard lock(mutex_);
  return pollInterval_;
}

bool JQStockMarketCenter::loadingEnabled() const {
  std::lock_guard lock(mutex_);
  return loadingEnabled_;
}

bool JQStockMarketCenter::forcedInTradingTime() const {
  std::lock_guard lock(mutex_);
  return forcedInTradingTime_;
}

}  // namespace stock
