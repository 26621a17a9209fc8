#pragma once
// A simulator's clock set apart from the host's, so that a demonstration can run the
// phone and the services together at another time of day (the stock exchange's hours
// when the host's are outside them). Both simulators take it as --clock-offset SECONDS.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace sim {

// The offset a simulator takes: whole seconds, signed, at most a week either way (a
// weekend's Friday is the furthest a demonstration goes back).
std::optional<std::chrono::seconds> parseClockOffset(const std::string& text);

// The host's clock moved by offset; empty (the host's own, as the services' default)
// when offset is zero.
std::function<std::chrono::system_clock::time_point()> shiftedClock(std::chrono::seconds offset);

}  // namespace sim
