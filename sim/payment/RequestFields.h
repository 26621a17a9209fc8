#pragma once
// Checks of request fields and makers of reply values shared by the payment service's
// request handlers.
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::payment {

inline bool allDigits(const std::string& text, size_t minLength, size_t maxLength) {
  if (text.size() < minLength || text.size() > maxLength) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

inline bool validMobile(const std::string& text) {
  return text.size() == 11 && text[0] == '1' && allDigits(text, 11, 11);
}

// 6 to 16 characters, each a letter, a digit or one of the allowed signs.
inline bool validPassword(const std::string& text) {
  static const std::string signs = "`~!@#$%^&*_[]<>,";
  if (text.size() < 6 || text.size() > 16) return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              signs.find(c) != std::string::npos;
    if (!ok) return false;
  }
  return true;
}

// The number of characters of UTF-8 text; nothing when it is not valid UTF-8 or holds
// a control character.
inline std::optional<size_t> characterCount(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    if (length == 1 && (lead < 0x20 || lead == 0x7F)) return std::nullopt;
    uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and points beyond Unicode are not text.
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return std::nullopt;
    i += length;
  }
  return count;
}

// Random bytes as lower-case hex, or as one decimal digit per byte.
inline std::optional<std::string> randomText(size_t bytes, bool digitsOnly) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) return std::nullopt;
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : buffer) {
    if (digitsOnly) {
      out += static_cast<char>('0' + b % 10);
    } else {
      out += hex[b >> 4];
      out += hex[b & 0x0F];
    }
  }
  return out;
}

// The JSON text that a reply carries in its data element.
inline std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace sim::payment
