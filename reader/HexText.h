#pragma once
// Hexadecimal texts of the reader stack: records travel to the link as lower-case
// hexadecimal text, and the listener receives reply fields the same way. The encoders
// are the kit's; the reader names them here.
#include "kit/core/Encoding.h"
#include "reader/ByteCursor.h"

#include <string>
#include <string_view>

namespace reader {

// Two lower-case (hexLower) or upper-case (hexUpper) digits per byte, no separators.
using kit::hexLower;
using kit::hexUpper;
// A number in lower-case hexadecimal, two digits at least.
using kit::hexNumber;
// The bytes of a hexadecimal text (either case); nothing when the text has an odd
// length or a character that is not a hexadecimal digit.
using kit::bytesFromHex;
// The leading decimal number of a text, as the reader's texts are read ("03" is 3,
// "1a" is 1, "-1" is -1); 0 when the text does not begin with a number.
int intValue(std::string_view text);
// Lower-case hexadecimal text of `length` bytes from `offset`; a range past the end of
// the bytes stops at their end.
std::string hexRange(Bytes bytes, std::size_t offset, std::size_t length);

}  // namespace reader
