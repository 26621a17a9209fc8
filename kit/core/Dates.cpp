/*
 * Formats and parses dates by walking a pattern that has been split once into tokens. The
 * DateFormat constructor builds the tokens, each a field with its width or a stretch of literal
 * text, and format() and parse() both follow them in order. The zone's offset is added to an
 * instant to get wall-clock time and subtracted again in fromLocal() on the way back.
 */
#include "kit/core/Dates.h"

#include "kit/core/Text.h"

#include <chrono>

namespace kit {

namespace ch = std::chrono;

TimeZone TimeZone::fixed(int offsetSeconds) { return TimeZone(false, offsetSeconds); }

// Same offset as china(), but the device flag takes part in ==, so the two zones compare unequal.
TimeZone TimeZone::device() { return TimeZone(true, china().offset_); }

int TimeZone::offsetAt(TimePoint) const { return offset_; }

namespace {

bool isField(char c) { return c == 'y' || c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's'; }

// The instant at which a zone's wall clock shows the given local time. For a zone
// with daylight saving the offset is looked up twice, which settles on one answer
// for times in a change-over.
TimePoint fromLocal(const TimeZone& zone, ch::sys_seconds wall) {
  // At UTC+8 a wall time of 08:00 gives 00:00 UTC; with the constant offsets returned here both
  // steps agree.
  TimePoint guess = wall - ch::seconds(zone.offsetAt(wall));
  TimePoint settled = wall - ch::seconds(zone.offsetAt(guess));
  return settled;
}

}  // namespace

DateFormat::DateFormat(std::string_view pattern, TimeZone zone) : pattern_(pattern), zone_(zone) {
  for (size_t i = 0; i < pattern.size();) {
    char c = pattern[i];
    size_t j = i;
    // "yyyy-MM" becomes a four-wide y, the literal "-" and a two-wide M. Field letters cannot be
    // quoted, so an 's' inside a word is a field too.
    if (isField(c)) {
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens_.push_back({c, static_cast<int>(j - i), {}});
    } else {
      while (j < pattern.size() && !isField(pattern[j])) ++j;
      tokens_.push_back({0, 0, std::string(pattern.substr(i, j - i))});
    }
    i = j;
  }
}

std::string DateFormat::format(TimePoint t) const {
  // floor rounds down even before 1970, where a plain cast would round towards zero and show a
  // second too late.
  auto instant = ch::floor<ch::seconds>(t);
  auto wall = instant + ch::seconds(zone_.offsetAt(t));
  auto midnight = ch::floor<ch::days>(wall);
  ch::year_month_day date{midnight};
  ch::hh_mm_ss time{wall - midnight};
  std::string out;
  out.reserve(32);
  for (const auto& token : tokens_) {
    switch (token.field) {
      case 'y': {
        int y = static_cast<int>(date.year());
        if (token.width == 2) {
          // % keeps the sign in C++, so the second step brings a negative year into 0 to 99: -1
          // gives 99.
          appendZeroPadded(out, ((y % 100) + 100) % 100, 2);
        } else {
          appendZeroPadded(out, y, token.width);
        }
        break;
      }
      case 'M': appendZeroPadded(out, static_cast<unsigned>(date.month()), token.width); break;
      case 'd': appendZeroPadded(out, static_cast<unsigned>(date.day()), token.width); break;
      case 'H': appendZeroPadded(out, time.hours().count(), token.width); break;
      case 'm': appendZeroPadded(out, time.minutes().count(), token.width); break;
      case 's': appendZeroPadded(out, time.seconds().count(), token.width); break;
      default: out += token.literal;
    }
  }
  return out;
}

std::optional<TimePoint> DateFormat::parse(std::string_view text) const {
  int year = 2000;
  int month = 1, day = 1, hour = 0, minute = 0, second = 0;
  size_t at = 0;
  for (const auto& token : tokens_) {
    if (!token.field) {
      if (text.substr(at, token.literal.size()) != token.literal) return std::nullopt;
      at += token.literal.size();
      continue;
    }
    // A run of n letters takes exactly n digits; a single letter takes one or more.
    size_t least = token.width > 1 ? token.width : 1;
    // Fixed widths let fields stand side by side: with "yyyyMMdd", "20240305" splits into 2024, 3
    // and 5.
    size_t most = token.width > 1 ? token.width : (token.field == 'y' ? 4 : 2);
    size_t digits = 0;
    int value = 0;
    while (digits < most && at + digits < text.size() && text[at + digits] >= '0' && text[at + digits] <= '9') {
      value = value * 10 + (text[at + digits] - '0');
      ++digits;
    }
    if (digits < least) return std::nullopt;
    at += digits;
    switch (token.field) {
      case 'y': year = token.width == 2 ? 2000 + value : value; break;
      case 'M': month = value; break;
      case 'd': day = value; break;
      case 'H': hour = value; break;
      case 'm': minute = value; break;
      case 's': second = value; break;
    }
  }
  if (at != text.size()) return std::nullopt;
  ch::year_month_day date{ch::year(year), ch::month(month), ch::day(day)};
  // The digit loop checks only the shape; here 30 February, hour 24 and second 60 are refused.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  ch::sys_seconds wall = ch::sys_days(date) + ch::hours(hour) + ch::minutes(minute) + ch::seconds(second);
  return fromLocal(zone_, wall);
}

}  // namespace kit
