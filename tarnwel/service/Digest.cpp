/*
 * Hex digests and percent coding for request text: the MD5 functions build on hexLower, while the
 * two URL functions pass straight to the kit.
 */
#include "tarnwel/service/Digest.h"

#include "kit/core/Text.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstring>

namespace tarnwel {

std::string hexLower(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type matters: a negative char would index before the table. Byte 0x4A gives "4"
  // from its high half, then "a".
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

std::string md5Hex(std::string_view text) {
  // The digest covers the text as a C string: up to its first zero byte.
  size_t length = text.find('\0');
  if (length == std::string_view::npos) length = text.size();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // A failed digest yields an empty string, which md5HexUpper passes on unchanged.
  if (EVP_Digest(text.data(), length, digest, &size, EVP_md5(), nullptr) != 1) return {};
  return hexLower(std::string_view(reinterpret_cast<const char*>(digest), size));
}

std::string md5HexUpper(std::string_view text) {
  std::string out = md5Hex(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string urlEncodedString(std::string_view text) { return kit::percentEncodeComponent(text); }

std::optional<std::string> urlDecodedString(std::string_view text) { return kit::percentDecode(text); }

}  // namespace tarnwel
