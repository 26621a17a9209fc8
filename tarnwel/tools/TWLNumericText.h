#pragma once
// Comparing texts that servers send as numbers: notice codes and client versions.
// Compared as text, "10" sorts before "9" and "2.10.0" before "2.9.9"; these compare
// the numbers the texts stand for, of any length.
#include <optional>
#include <string_view>

namespace tarnwel {

// -1, 0 or 1 as the number a is below, equal to or above b; nothing unless both are
// ASCII digits only (surrounding blanks are ignored). Leading zeros do not count.
std::optional<int> compareDecimalTexts(std::string_view a, std::string_view b);

// The same for dotted versions ("2.10.0"): number by number from the left, a missing
// number counting as 0 ("3.0" equals "3.0.0"); nothing unless both are versions.
std::optional<int> compareVersionTexts(std::string_view a, std::string_view b);

}  // namespace tarnwel
