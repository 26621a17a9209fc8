#include "stock/foundation/JQStringUtils.h"

#include "kit/core/Encoding.h"
#include "kit/core/Text.h"

// Single DES lives in OpenSSL 3's legacy provider for the EVP interface; the low-level
// DES functions of libcrypto work without loading any provider, so a fresh machine
// needs no configuration. They are marked deprecated, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <algorithm>
#include <cstring>

namespace stock {
namespace {

constexpr char kInitialVector[] = "90817263";

DES_key_schedule scheduleFor(std::string_view key) {
  DES_cblock block{};
  std::memcpy(block, key.data(), std::min<size_t>(key.size(), sizeof block));
  DES_key_schedule schedule;
  DES_set_key_unchecked(&block, &schedule);
  return schedule;
}

}  // namespace

std::string JQStringUtils::jq_md5(std::string_view text) { return kit::md5Hex(text); }

std::optional<std::string> JQStringUtils::jq_encrypt(std::string_view text, std::string_view key) {
  size_t padding = 8 - text.size() % 8;
  std::string plain(text);
  plain.append(padding, static_cast<char>(padding));
  std::string cipher(plain.size(), '\0');
  DES_key_schedule schedule = scheduleFor(key);
  DES_cblock iv;
  std::memcpy(iv, kInitialVector, sizeof iv);
  DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(plain.data()), reinterpret_cast<unsigned char*>(cipher.data()),
                   static_cast<long>(plain.size()), &schedule, &iv, DES_ENCRYPT);
  return kit::hexLower(cipher);
}

std::optional<std::string> JQStringUtils::jq_decrypt(std::string_view hexText, std::string_view key) {
  std::string cipher = fromHexString(hexText);
  if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
  std::string plain(cipher.size(), '\0');
  DES_key_schedule schedule = scheduleFor(key);
  DES_cblock iv;
  std::memcpy(iv, kInitialVector, sizeof iv);
  DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(cipher.data()), reinterpret_cast<unsigned char*>(plain.data()),
                   static_cast<long>(cipher.size()), &schedule, &iv, DES_DECRYPT);
  auto padding = static_cast<unsigned char>(plain.back());
  if (padding < 1 || padding > 8) return std::nullopt;
  for (size_t i = plain.size() - padding; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != padding) return std::nullopt;
  // Drops the padding (the text holds a block at least): a cut, which never grows the text.
  plain.erase(plain.size() - padding);
  if (!kit::isValidUtf8(plain)) return std::nullopt;
  return plain;
}

std::string JQStringUtils::fromHexString(std::string_view hexText) {
  std::string out;
  out.reserve(hexText.size() / 2);
  for (size_t i = 0; i + 1 < hexText.size(); i += 2) {
    int high = kit::hexDigitValue(hexText[i]);
    int low = kit::hexDigitValue(hexText[i + 1]);
    int value = high < 0 ? 0 : (low < 0 ? high : high * 16 + low);
    out += static_cast<char>(value & 0xff);
  }
  return out;
}

}  // namespace stock
