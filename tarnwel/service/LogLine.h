#pragma once
// What the application's log may hold of a line: the request layer logs whole requests and
// replies, and a request carries card numbers in clear inside its envelope.
#include <string>
#include <string_view>

namespace tarnwel {

// The line with every card number in it masked: a run of 15 to 19 digits keeps its first
// six and its last four, the digits between become '*'. Shorter runs (mobile numbers,
// times, amounts) stay as they are.
std::string maskedCardNumbers(std::string_view line);

}  // namespace tarnwel
