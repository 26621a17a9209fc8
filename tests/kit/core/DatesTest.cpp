/*
 * Checks DateFormat, parseDate and TimeZone against instants built in UTC. A table drives
 * formatting, and rows marked as round trips are also parsed back to the same second. Other tests
 * cover the values assumed for fields a pattern lacks, text that must be refused, and the offsets
 * of the zones.
 */
#include "kit/core/Dates.h"

#include <gtest/gtest.h>

#include <chrono>

namespace kit {
namespace {

namespace ch = std::chrono;

// Builds an instant from UTC calendar fields. The fields must name a real date, since nothing here
// checks them.
TimePoint utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return ch::sys_days(ch::year(y) / mo / d) + ch::hours(h) + ch::minutes(mi) + ch::seconds(s);
}

struct FormatCase {
  const char* what;
  TimePoint at;
  const char* pattern;
  TimeZone zone;
  const char* text;
  bool roundTrips;  // the pattern names the instant to the second
};

TEST(DateFormat, FormatsAndParsesBackTheCommonPatterns) {
  const TimePoint evening = utc(2026, 3, 1, 17, 30, 5);  // already 2 March in China
  // The row before 1970 lies half a second before the epoch. Its fraction has to be dropped
  // downwards, to 23:59:59; rounding toward zero would give midnight of 1 January 1970.
  const FormatCase cases[] = {
      {"China date across midnight UTC", evening, "yyyyMMdd", TimeZone::china(), "20260302", false},
      {"the same instant in UTC", evening, "yyyyMMdd", TimeZone::utc(), "20260301", false},
      {"China time", evening, "HHmmss", TimeZone::china(), "013005", false},
      {"China stamp", evening, "yyyyMMddHHmmss", TimeZone::china(), "20260302013005", true},
      {"hours and minutes", evening, "HHmm", TimeZone::china(), "0130", false},
      {"month and day", evening, "MM-dd", TimeZone::china(), "03-02", false},
      {"readable", evening, "yyyy-MM-dd HH:mm:ss", TimeZone::china(), "2026-03-02 01:30:05", true},
      {"west of UTC", evening, "yyyy-MM-dd HH:mm:ss", TimeZone::fixed(-5 * 3600), "2026-03-01 12:30:05", true},
      {"new year in China first", utc(2025, 12, 31, 16, 0, 0), "yyyy-MM-dd HH:mm:ss", TimeZone::china(),
       "2026-01-01 00:00:00", true},
      {"leap day", utc(2028, 2, 29, 23, 59, 59), "yyyyMMddHHmmss", TimeZone::utc(), "20280229235959", true},
      {"before 1970, fraction dropped", utc(1969, 12, 31, 23, 59, 59) + ch::milliseconds(500), "yyyyMMddHHmmss",
       TimeZone::utc(), "19691231235959", false},
      {"short forms", utc(2026, 3, 1, 7, 5, 9), "y/M/d H:m:s", TimeZone::utc(), "2026/3/1 7:5:9", true},
      {"two-digit year", evening, "yyMMdd", TimeZone::china(), "260302", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DateFormat format(c.pattern, c.zone);
    EXPECT_EQ(format.format(c.at), c.text);
    if (c.roundTrips) {
      // The text carries no fraction, so the instant is floored to whole seconds before the
      // comparison.
      EXPECT_EQ(format.parse(c.text), ch::floor<ch::seconds>(c.at));
    }
  }
}

TEST(DateFormat, FieldsThePatternLacksDefaultTo2000January1st) {
  // 01:30 in China on 1 January 2000 is eight hours earlier in UTC, 17:30 on 31 December 1999.
  EXPECT_EQ(parseDate("0130", "HHmm", TimeZone::china()), utc(1999, 12, 31, 17, 30, 0));
  // 29 February is accepted without a year because the assumed year, 2000, is a leap year.
  EXPECT_EQ(parseDate("02-29", "MM-dd", TimeZone::utc()), utc(2000, 2, 29, 0, 0, 0));
  EXPECT_EQ(parseDate("20260302", "yyyyMMdd", TimeZone::china()), utc(2026, 3, 1, 16, 0, 0));
}

TEST(DateFormat, ParsingRejectsTextThatDoesNotMatchExactly) {
  // Some rows have the right length and fail on the value: month 13, 30 February, day 00, hour 24,
  // second 60. "-2026030" also fills eight places, so the sign itself has to be refused, and
  // full-width digits do not count as digits.
  const std::pair<const char*, const char*> cases[] = {
      {"yyyyMMdd", "2026030"},        {"yyyyMMdd", "202603021"},   {"yyyyMMdd", "20261302"},
      {"yyyyMMdd", "20260230"},       {"yyyyMMdd", "20260001"},    {"yyyyMMdd", "2026-3-2"},
      {"yyyyMMdd", " 20260302"},      {"yyyyMMdd", ""},            {"HHmmss", "240000"},
      {"HHmmss", "126000"},           {"HHmmss", "120060"},        {"HHmm", "１２３０"},
      {"MM-dd", "03/02"},             {"MM-dd", "03-2"},           {"yyyy-MM-dd HH:mm:ss", "2026-03-02 1:30:00"},
      {"yyyy-MM-dd HH:mm:ss", "2026-03-02T01:30:00"},              {"yyyy-MM-dd HH:mm:ss", "2026-03-02 01:30:00 "},
      {"yyyyMMddHHmmss", "2026030201300a"},                        {"yyyyMMdd", "-2026030"},
  };
  for (const auto& [pattern, text] : cases) {
    SCOPED_TRACE(std::string(pattern) + " <- \"" + text + "\"");
    EXPECT_EQ(parseDate(text, pattern, TimeZone::china()), std::nullopt);
  }
}

TEST(DateFormat, DeviceZoneParsesWhatItFormats) {
  DateFormat format("yyyy-MM-dd HH:mm:ss", TimeZone::device());
  // Weekly steps through a year give 53 instants, which reach both offsets where the machine's
  // zone has daylight saving time.
  for (int day = 0; day < 366; day += 7) {
    TimePoint at = utc(2026, 1, 1, 12, 34, 56) + ch::days(day);
    EXPECT_EQ(format.parse(format.format(at)), at) << format.format(at);
  }
}

TEST(TimeZone, ChinaIsEightHoursAheadAllYear) {
  // Zones compare equal by what they describe, not by how they were made: 8 * 3600 is 28800.
  EXPECT_EQ(TimeZone::china(), TimeZone::fixed(28800));
  EXPECT_EQ(TimeZone::china().offsetAt(utc(2026, 7, 1, 0, 0, 0)), 28800);
  EXPECT_EQ(TimeZone::china().offsetAt(utc(2026, 1, 1, 0, 0, 0)), 28800);
  EXPECT_EQ(TimeZone::utc().offsetAt(utc(2026, 7, 1, 0, 0, 0)), 0);
  EXPECT_TRUE(TimeZone::device().isDevice());
}

}  // namespace
}  // namespace kit
