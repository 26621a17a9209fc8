#pragma once
// Price history for the charts. The intraday (time-share) series places each minute on
// the trading-minute axis: 09:30 is slot 0, 11:30 and 13:00 share slot 120, 15:00 is slot
// 240; a minute outside 09:30-11:30 and 13:00-15:00 (or a time that is not "HH:mm") has
// no slot and is dropped. The daily (K-line) series keeps the days in the order added.
// Both keep the extremes the charts scale their axes by.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stock {

struct JQStockMinuteData {
  std::string time;  // "HH:mm", exchange time
  double avgPrice = 0.0;
  double tradePrice = 0.0;
  int64_t tradeQty = 0;

  static JQStockMinuteData parseFromResponse(const nlohmann::json& item);
};

// The largest single-precision value, widened: the "no minimum yet" of both series.
inline constexpr double kJQNoMinimumPrice = 3.4028234663852886e38;

class JQStockMinuteDataVO final {
public:
  // The slot of an "HH:mm" time on the trading-minute axis, or nothing.
  static std::optional<int> minuteIndex(const std::string& time);

  // Places the point in its slot (replacing an earlier one there) and raises the
  // extremes; a point without a slot changes nothing. True when placed.
  bool addFromStockMinuteData(const JQStockMinuteData& point);

  const std::map<int, JQStockMinuteData>& readOnlyMinutesData() const { return minutesData_; }

  double maxTradePrice = 0.0;
  double minTradePrice = kJQNoMinimumPrice;
  double preClosePrice = 0.0;  // set by the caller before adding points
  int64_t maxQty = 0;

private:
  std::map<int, JQStockMinuteData> minutesData_;
};

struct JQStockDailyData {
  std::string date;
  int64_t volToday = 0;
  double preClosePx = 0.0;
  double openPx = 0.0;
  double highPx = 0.0;
  double lowPx = 0.0;
  double closePx = 0.0;

  static JQStockDailyData parseFromResponse(const nlohmann::json& item);
};

class JQStockDailyDataVO final {
public:
  void addFromStockDailyData(const JQStockDailyData& day);
  const std::vector<JQStockDailyData>& readOnlyDailyDatas() const { return dailyDatas_; }

  double maxHighPrice = 0.0;
  double minLowPrice = kJQNoMinimumPrice;
  int64_t maxVol = 0;
  std::optional<std::string> startDate;  // set by the caller from the first day
  std::optional<std::string> endDate;    // and from the last

private:
  std::vector<JQStockDailyData> dailyDatas_;
};

}  // namespace stock
