#pragma once
// Byte encodings and digests, the one place the application takes them from:
// hexadecimal, Base64, percent-encoding, MD5 and SHA-1. Bytes come as a string_view
// (or a span of bytes) and may hold any value, a zero byte included: nothing here stops
// at a zero. Decoders are strict and answer nothing for text that is not of their form.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Hexadecimal: two digits a byte, no separators.
std::string hexLower(std::string_view bytes);
std::string hexUpper(std::string_view bytes);
std::string hexLower(std::span<const std::uint8_t> bytes);
std::string hexUpper(std::span<const std::uint8_t> bytes);
// A number in lower-case hexadecimal, with leading zeros up to `minDigits` digits
// (255 is "ff", 256 is "100", 5 is "05").
std::string hexNumber(std::uint64_t value, std::size_t minDigits = 2);
// Sixteen bytes as the text of a UUID: upper-case digits in groups of 8-4-4-4-12
// joined by "-".
std::string uuidHex(std::span<const std::uint8_t, 16> bytes);
// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// The bytes of a hexadecimal text (either case); nothing when the text has an odd
// length or a character that is not a hexadecimal digit.
std::optional<std::string> hexDecode(std::string_view text);
std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view text);

// Base64 in the standard alphabet with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// Nothing for anything but that exact form: no blanks or line breaks, no missing or
// misplaced padding, no other alphabet, no set bits under the padding.
std::optional<std::string> base64Decode(std::string_view text);

// Letters, digits and "-._~": what a URL component may hold unescaped.
inline constexpr std::string_view kUrlUnreserved =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
// What may stand unescaped in a URL query and in a URL path.
inline constexpr std::string_view kUrlQueryAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?";
inline constexpr std::string_view kUrlPathAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/";
// How an escaped space is written: "%20", or "+" as HTML forms write it.
enum class PercentSpace { Escaped, Plus };
// Percent-encoding of UTF-8 bytes: bytes found in `unescaped` (ASCII characters) stay
// as they are; every other byte becomes "%" and two upper-case hexadecimal digits (a
// space that is not in `unescaped` becomes "+" when asked).
std::string percentEncode(std::string_view text, std::string_view unescaped = kUrlUnreserved,
                          PercentSpace space = PercentSpace::Escaped);
// Replaces every "%XX" escape ("+" stays "+"). Nothing when an escape is malformed
// or the decoded bytes are not valid UTF-8.
std::optional<std::string> percentDecode(std::string_view text);

// Digests (MD5 of RFC 1321, SHA-1 of FIPS 180) of every byte: the raw digest (16 and
// 20 bytes), or its hexadecimal text. Empty only if the digest itself fails.
std::string md5(std::string_view bytes);
std::string sha1(std::string_view bytes);
std::string md5Hex(std::string_view bytes);
std::string md5HexUpper(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);

// The bytes of a span as the string_view the encoders and digests take.
inline std::string_view asChars(std::span<const std::uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace kit
