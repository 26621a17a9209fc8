/*
 * Reads a signed count of seconds from text into a bounded offset, and makes of an offset a clock
 * function that adds it to the system time on every call.
 */
#include "sim/ClockOffset.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

std::optional<std::chrono::seconds> parseClockOffset(const std::string& text) {
  constexpr long long kWeek = 7LL * 24 * 3600;
  const size_t digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // A lone sign, a blank or a unit letter ends here; strtoll alone would skip leading blanks.
  if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < -kWeek || value > kWeek) return std::nullopt;
  return std::chrono::seconds(value);
}

std::function<std::chrono::system_clock::time_point()> shiftedClock(std::chrono::seconds offset) {
  if (offset == std::chrono::seconds::zero()) return {};
  return [offset] { return std::chrono::system_clock::now() + offset; };
}

}  // namespace sim
