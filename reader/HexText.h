#pragma once
// Hexadecimal texts of the reader stack: records travel to the link as lower-case
// hexadecimal text, and the listener receives reply fields the same way.
#include "reader/ByteCursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// Two lower-case digits per byte, no separators.
std::string hexLower(Bytes bytes);
// Two upper-case digits per byte.
std::string hexUpper(Bytes bytes);
// The bytes of a hexadecimal text (either case); nothing when the text has an odd
// length or a character that is not a hexadecimal digit.
std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text);
// The leading decimal number of a text, as the reader's texts are read ("03" is 3,
// "1a" is 1, "-1" is -1); 0 when the text does not begin with a number.
int intValue(std::string_view text);

}  // namespace reader
