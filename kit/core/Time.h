#pragma once
// Time in the kit: microsecond durations and wall-clock instants.
#include <chrono>
#include <cmath>

namespace kit {

using Duration = std::chrono::microseconds;
using TimePoint = std::chrono::sys_time<std::chrono::microseconds>;

// Seconds as the platform counts them (a double), to a duration.
inline Duration seconds(double s) { return Duration(std::llround(s * 1e6)); }
inline double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace kit
