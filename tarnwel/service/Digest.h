#pragma once
// The digests and text encodings of the payment-service envelope.
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

// MD5 (RFC 1321) of the bytes up to the first zero byte, as 32 lower-case hex digits.
std::string md5Hex(std::string_view text);
// The same in upper case.
std::string md5HexUpper(std::string_view text);
// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" stay, every other
// byte becomes "%" and two upper-case hex digits.
std::string urlEncodedString(std::string_view text);
// Every "%XX" escape decoded; nothing when an escape is malformed or the bytes are
// not UTF-8.
std::optional<std::string> urlDecodedString(std::string_view text);
// Bytes as lower-case hexadecimal, two digits each.
std::string hexLower(std::string_view bytes);

}  // namespace tarnwel
