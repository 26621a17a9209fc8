#pragma once
// The module's live market state: whether today is a trading day, whether the exchange
// is open now (09:30-11:30 and 13:00-15:00 China time), and the latest prices of up to
// 24 subscribed stocks, polled every 3 seconds (plus the time of the request) and
// announced with NotificationOfStockPriceUpdated, posted on a background thread.
//
// Which subscribed stocks a poll fetches depends on the China-time clock alone: all of
// them from 09:15 to 11:30 and from 13:00 to 15:00, each once more after a period ends,
// and before 09:15 only those never fetched.
//
// One polling loop runs at a time: every pause is a timer on the main run loop, and a
// loop whose generation has passed (a stop, a new start) ends at its next step. A failed
// trade-day query is retried every 3 seconds, until it succeeds
// or the centre stops. All state is guarded; polls work on a copy of the subscriptions.
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQStock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace stock {

inline constexpr char NotificationOfStockPriceUpdated[] = "StockMarketCenter.StockPriceUpdated";
// The user information's key of the price cache as it stood when posted (see asJson()).
inline constexpr char NotificationKeyOfRealtimeStocksPrice[] = "StockMarketCenter.RealtimeStocksPrice";

// The latest prices of one stock, copied for the reader.
struct JQRTSP {
  double price = 0.0;
  double initPrice = 0.0;
  double offerPx = 0.0;
  double openPx = 0.0;
};

// The price cache: the latest prices of each stock and the China-time HHmm of their
// update, keyed by market and code ("0600000"). Observers of the price notification may
// read its snapshot from the user information; the module's screens ask the centre for
// the stocks they show instead.
class JQRealtimeStocksPrice final {
public:
  static std::string makeKey(int32_t market, const std::string& code);

  void addPrice(double price, double initPrice, int32_t market, const std::string& code, double offerPx,
                double openPx, int hourMinute);
  // Nothing when the stock was never fetched or its price or reference price is 0.
  std::optional<JQRTSP> currentPriceOfStockWithMarket(int32_t market, const std::string& code) const;
  std::optional<int> latestUpdatedTimeOfStockWithMarket(int32_t market, const std::string& code) const;
  bool notEmpty() const;
  // Every cached stock under its key: stockMarket, stockCode, price, initPrice, offerPx,
  // openPx and updated (HHmm).
  nlohmann::json asJson() const;

private:
  mutable std::mutex mutex_;
  std::map<std::string, JQStock> prices_;
  std::map<std::string, int> pricesUpdatedTime_;
};

// The centre's two requests.
class JQStockMarketManager final {
public:
  // GET /trading/day.
  void queryIsTradeDay(JQApiCallback completion);
  // GET /stock/latest/price with the stocks' markets and codes in order; nothing at all
  // (no completion) for an empty list.
  void findStocksPrice(const std::vector<JQStock>& stocks, JQApiCallback completion);

  JQApi& jqApi() { return jqApi_; }

private:
  JQApi jqApi_;
};

class JQStockMarketCenter final : public std::enable_shared_from_this<JQStockMarketCenter> {
public:
  static constexpr size_t kMaxStocks = 24;

  JQStockMarketCenter() = default;

  static JQStockMarketCenter& shareInstance();
  // Observes NotificationOfStockPriceUpdated (any sender); the owner, when given, can
  // also drop it with the notification centre's removeObservers().
  static kit::ObserverId subscribe(kit::NotificationCenter::Callback handler, const void* owner = nullptr);
  static void unsubscribe(kit::ObserverId observer);
  // Observes the price updates for a screen: the centre posts on its own queue, so each
  // update reaches onUpdate on the main thread, while the screen lives.
  template <class T>
  static kit::ObserverId subscribeOnMain(const std::shared_ptr<T>& held, void (T::*onUpdate)()) {
    std::weak_ptr<T> screen = held;
    return subscribe([screen, onUpdate](const kit::Notification&) {
      kit::dispatchToMain([screen, onUpdate] {
        if (auto self = screen.lock()) ((*self).*onUpdate)();
      });
    });
  }

  // Queries the trading day and starts polling every 3 seconds with one poll now.
  void start();
  // Ends the trade-day retries and the polling loop.
  void stop();
  // From now on the exchange counts as open at every hour.
  void forceInTradingTime();
  bool isInTradingTime() const;
  // A trading day and 930 <= HHmm < 1130 or 1300 <= HHmm < 1500 + extra.
  bool isInTradingTime(int extraMinutes) const;
  void queryTodayIsTradeDay();
  // Subscribes the stock at the front; a stock already there moves to the front; the
  // list keeps the 24 most recent.
  void addStockWithMarket(int32_t market, std::string code);
  // Starts a polling loop with the pause given (ending any earlier loop) by one poll now.
  void updateStockPriceWithIntervalSeconds(int seconds);
  void stopUpdateStockPrice();
  std::optional<JQRTSP> latestPriceOfStockWithMarket(int32_t market, const std::string& code) const;
  // HHmm of the China-time clock now (09:31 is 931).
  int currentHourMinuteAsInteger() const;
  // One poll of the current loop.
  void updateStocksPrice();

  bool isTradeDay() const;
  std::vector<JQStock> stocks() const;
  int pollInterval() const;
  bool loadingEnabled() const;
  bool forcedInTradingTime() const;
  const JQRealtimeStocksPrice& prices() const { return prices_; }
  JQStockMarketManager& stockMarketManager() { return stockMarketManager_; }

private:
  void poll(uint64_t generation);
  void asyncReUpdate(uint64_t generation);
  void queryTradeDay(uint64_t generation);
  bool current(uint64_t generation) const;

  JQStockMarketManager stockMarketManager_;
  JQRealtimeStocksPrice prices_;
  mutable std::mutex mutex_;
  bool isTradeDay_ = false;
  std::vector<JQStock> stocks_;
  int pollInterval_ = 3;
  bool loadingEnabled_ = false;
  bool forcedInTradingTime_ = false;
  bool tradingDayShouldStop_ = false;
  uint64_t generation_ = 0;  // the polling loop that may run
  uint64_t tradeDayGeneration_ = 0;  // the trade-day query that may retry
};

}  // namespace stock
