#pragma once
// Dates as people read them: time zones as values, and a small pattern engine that
// formats and parses dates with the fields y (year), M (month), d (day), H (hour
// 0-23), m (minute) and s (second); every other character stands for itself.
// A run of one field letter is a zero-padded number of that many digits ("yyyy",
// "MM"); a single letter takes one or more digits ("y" up to four, others up to two),
// and "yy" is the year within 2000-2099.
#include "kit/core/Time.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class TimeZone final {
public:
  static TimeZone utc() { return fixed(0); }
  // China time: UTC+8 all year, no daylight saving.
  static TimeZone china() { return fixed(8 * 3600); }
  // A zone at a constant offset east of UTC.
  static TimeZone fixed(int offsetSeconds);
  // The phone's own zone: China time, whatever zone the host machine is set to. Every
  // date the application formats "of now" without naming a zone takes this one, so that
  // it agrees with the dates the payment service and the requests carry.
  static TimeZone device();

  bool isDevice() const { return device_; }
  // Seconds east of UTC at the instant.
  int offsetAt(TimePoint t) const;
  bool operator==(const TimeZone&) const = default;

private:
  TimeZone(bool device, int offset) : device_(device), offset_(offset) {}
  bool device_ = false;
  int offset_ = 0;
};

class DateFormat final {
public:
  explicit DateFormat(std::string_view pattern, TimeZone zone = TimeZone::device());

  const std::string& pattern() const { return pattern_; }
  const TimeZone& zone() const { return zone_; }

  // The instant as the zone's wall clock shows it (seconds and below are truncated).
  std::string format(TimePoint t) const;
  // The instant the text names, or nothing when the text does not follow the pattern
  // exactly or names no valid date. Fields the pattern lacks default to 2000-01-01 00:00:00.
  std::optional<TimePoint> parse(std::string_view text) const;

private:
  struct Token {
    char field = 0;  // 'y', 'M', 'd', 'H', 'm', 's', or 0 for literal text
    int width = 0;
    std::string literal;
  };

  std::string pattern_;
  TimeZone zone_;
  std::vector<Token> tokens_;
};

inline std::string formatDate(TimePoint t, std::string_view pattern, TimeZone zone = TimeZone::device()) {
  return DateFormat(pattern, zone).format(t);
}
inline std::optional<TimePoint> parseDate(std::string_view text, std::string_view pattern,
                                          TimeZone zone = TimeZone::device()) {
  return DateFormat(pattern, zone).parse(text);
}

}  // namespace kit
