#include "stock/foundation/JQStockSeries.h"

#include "stock/foundation/JQValue.h"

namespace stock {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

JQStockMinuteData JQStockMinuteData::parseFromResponse(const nlohmann::json& item) {
  using namespace jqvalue;
  JQStockMinuteData point;
  point.time = text(field(item, "time")).value_or("");
  point.avgPrice = doubleValue(field(item, "avgPrice"));
  point.tradePrice = doubleValue(field(item, "tradePrice"));
  point.tradeQty = longValue(field(item, "tradeQty"));
  return point;
}

std::optional<int> JQStockMinuteDataVO::minuteIndex(const std::string& time) {
  if (time.size() != 5 || !digit(time[0]) || !digit(time[1]) || time[2] != ':' || !digit(time[3]) || !digit(time[4]))
    return std::nullopt;
  int h = (time[0] - '0') * 10 + (time[1] - '0');
  int m = (time[3] - '0') * 10 + (time[4] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  int t = h * 100 + m;
  // Only the minutes of the two sessions have a slot. The session arithmetic would put a
  // minute outside them in another minute's slot or off the axis: 11:45 would replace
  // 13:15's point (135), 12:00 would replace 10:30's (60), 08:30 and 15:30 would lie at
  // -60 and 270, past the chart's ends. Such a point is dropped like one of 09:25, so
  // the chart never shows a price at a minute it was not traded.
  if (t >= 930 && t <= 1130) return h * 60 + m - 570;
  if (t >= 1300 && t <= 1500) return h * 60 + m - 780 + 120;
  return std::nullopt;
}

bool JQStockMinuteDataVO::addFromStockMinuteData(const JQStockMinuteData& point) {
  auto index = minuteIndex(point.time);
  if (!index) return false;
  if (point.tradePrice > maxTradePrice) maxTradePrice = point.tradePrice;
  if (point.tradePrice < minTradePrice) minTradePrice = point.tradePrice;
  if (point.tradeQty > maxQty) maxQty = point.tradeQty;
  minutesData_[*index] = point;
  return true;
}

JQStockDailyData JQStockDailyData::parseFromResponse(const nlohmann::json& item) {
  using namespace jqvalue;
  JQStockDailyData day;
  day.date = text(field(item, "date")).value_or("");
  day.volToday = longValue(field(item, "volToday"));
  day.preClosePx = doubleValue(field(item, "preClosePx"));
  day.openPx = doubleValue(field(item, "openPx"));
  day.highPx = doubleValue(field(item, "highPx"));
  day.lowPx = doubleValue(field(item, "lowPx"));
  day.closePx = doubleValue(field(item, "closePx"));
  return day;
}

void JQStockDailyDataVO::addFromStockDailyData(const JQStockDailyData& day) {
  dailyDatas_.push_back(day);
  if (day.highPx > maxHighPrice) maxHighPrice = day.highPx;
  if (day.lowPx < minLowPrice) minLowPrice = day.lowPx;
  if (day.volToday > maxVol) maxVol = day.volToday;
}

}  // namespace stock
