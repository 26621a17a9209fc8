/*
 * Turns the fields of a request into checked C++ values, and rows and amounts into the shapes an
 * answer carries. A field that is absent, of the wrong type or out of range comes back as an empty
 * optional, which a handler turns into a refusal through paramError. For a list, the Paging from
 * readPaging goes with the rows to pagedAnswer, which cuts the page and counts the whole. No state
 * is kept between calls.
 */
#pragma once
// Readers of a request's data fields and the pager of list answers, shared by the
// partner simulator's handlers.
#include "sim/partner/MarketPrices.h"
#include "sim/partner/PartnerEnvelope.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace sim::partner {

using nlohmann::json;

inline constexpr int kMaxPageSize = 5000;

// States of a scheme order.
inline constexpr int kOrderBuying = 1000;
inline constexpr int kOrderHolding = 2000;
inline constexpr int kOrderSelling = 2001;
inline constexpr int kOrderSettled = 3000;
inline constexpr int kOrderBuyFailed = -1;

// Fen as yuan text with two decimals ("-12.05").
inline std::string fenText(int64_t fen) {
  // The negation is done unsigned, so even the lowest int64_t has a magnitude. For -1205 it is
  // 1205: cents "5" gains a zero and the text is "-12.05".
  const uint64_t magnitude = fen < 0 ? 0 - static_cast<uint64_t>(fen) : static_cast<uint64_t>(fen);
  std::string cents = std::to_string(magnitude % 100);
  return (fen < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// Only JSON integers pass: 3.0 or "3" is refused. The caller cannot tell a missing field from a
// bad one.
inline std::optional<int64_t> integerField(const json& object, const char* key, int64_t min, int64_t max) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned()) {
    uint64_t value = it->get<uint64_t>();
    // Checked before the cast, which would turn a larger value into a negative one that might fit
    // the range.
    if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    int64_t signedValue = static_cast<int64_t>(value);
    if (signedValue < min || signedValue > max) return std::nullopt;
    return signedValue;
  }
  int64_t value = it->get<int64_t>();
  if (value < min || value > max) return std::nullopt;
  return value;
}

inline std::optional<int32_t> int32Field(const json& object, const char* key,
                                  int32_t min = std::numeric_limits<int32_t>::min(),
                                  int32_t max = std::numeric_limits<int32_t>::max()) {
  // The bounds are int32_t themselves, so the narrowing below loses nothing.
  auto value = integerField(object, key, min, max);
  if (!value) return std::nullopt;
  return static_cast<int32_t>(*value);
}

inline std::optional<double> numberField(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  double value = it->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

inline std::optional<std::string> textField(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// "yyyy-MM-dd" of a day counted from 1970-01-01.
inline std::string tbDate(int64_t day) {
  std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// "yyyy-MM-dd HH:mm:ss" in China time.
inline std::string tbDateTime(std::chrono::system_clock::time_point at) {
  const ChinaTime time = ChinaTime::of(at);
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d:%02d:%02d", tbDate(time.day).c_str(), time.secondOfDay / 3600,
                time.secondOfDay / 60 % 60, time.secondOfDay % 60);
  return text;
}

// The order number shown for an order: "JQ", the China date it was bought, its id.
inline std::string tbOrderNo(const ChinaTime& bought, int64_t orderId) {
  // Day 2024-03-05 and id 17 give "JQ2024030517"; the id is neither padded nor set apart.
  std::string date = tbDate(bought.day);
  std::erase(date, '-');
  return "JQ" + date + std::to_string(orderId);
}

inline double yuan(int64_t fen) { return static_cast<double>(fen) / 100.0; }

inline Answer paramError(std::string& problem, std::string why) {
  problem = std::move(why);
  return failureAnswer(kParamError);
}

struct Paging {
  bool whole = true;  // no paging asked for: every row in one answer
  int pageIndex = 1;
  int pageSize = 0;
};

// Optional "pageIndex" (from 1) and "pageSize" (0 asks only for the counts), both or
// neither.
inline std::optional<Paging> readPaging(const json& data, int maxPageSize = kMaxPageSize) {
  // Presence alone counts here: a null "pageIndex" is present and then fails as a non-integer,
  // rather than asking for the whole list.
  bool hasIndex = data.contains("pageIndex");
  bool hasSize = data.contains("pageSize");
  if (!hasIndex && !hasSize) return Paging{};
  auto index = int32Field(data, "pageIndex", 1, 1000000);
  auto size = int32Field(data, "pageSize", 0, maxPageSize);
  if (!index || !size) return std::nullopt;
  return Paging{false, *index, *size};
}

// One page of rows and the "pager" that describes it.
template <typename Row, typename Write>
json pagedAnswer(const std::vector<Row>& rows, const Paging& paging, Write write) {
  const int total = static_cast<int>(rows.size());
  int pageIndex = 1;
  int pageSize = total;
  size_t first = 0;
  size_t count = rows.size();
  if (!paging.whole) {
    pageIndex = paging.pageIndex;
    pageSize = paging.pageSize;
    // Clamped so that a page past the end is empty instead of reading beyond the rows. With 23
    // rows in pages of 10, page 3 starts at 20 and takes 3; page 4 starts at 23 and takes none.
    first = std::min(rows.size(), static_cast<size_t>(pageIndex - 1) * static_cast<size_t>(pageSize));
    count = std::min(rows.size() - first, static_cast<size_t>(pageSize));
  }
  // Rounds up: 23 rows by 10 make 3 pages. A size of 0, asked for or from an empty whole list,
  // must not reach the division.
  int totalPage = pageSize > 0 ? (total + pageSize - 1) / pageSize : 0;
  json items = json::array();
  for (size_t i = first; i < first + count; ++i) items.push_back(write(rows[i]));
  return json{
      {"items", std::move(items)},
      {"pager", {{"pageIndex", pageIndex}, {"pageSize", pageSize}, {"totalPage", totalPage}, {"totalCount", total}}}};
}

}  // namespace sim::partner
