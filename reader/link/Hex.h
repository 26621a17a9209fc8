#pragma once
// Hexadecimal texts on the reader link: command payloads arrive as text and are sent
// as bytes; frames are shown as lower-case text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace reader {

// Converts each pair of characters into one byte, the first character giving the high
// four bits. Digits 0-9, A-F and a-f count; any other character leaves its half of the
// byte at the value that half had in the previous pair (0 in the first pair). A
// trailing odd character is ignored. Returns the number of bytes written, or
// kLinkTooLong when `out` cannot hold them all (then `out` is left untouched).
int HexToBin(std::string_view text, std::span<std::uint8_t> out);

// `count` bytes from index `start` as lower-case hexadecimal text, two digits a byte.
// Empty when that range does not lie inside `bytes`.
std::string BinToHex(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t count);

}  // namespace reader
