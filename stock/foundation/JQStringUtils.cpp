#include "stock/foundation/JQStringUtils.h"

#include "kit/core/Text.h"

// Single DES lives in OpenSSL 3's legacy provider for the EVP interface; the low-level
// DES functions of libcrypto work without loading any provider, so a fresh machine
// needs no configuration. They are marked deprecated, not removed.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <array>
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

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string JQStringUtils::hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::string JQStringUtils::jq_md5(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // Fetched once: looking the algorithm up again for every digest costs more than the digest.
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  EVP_Digest(text.data(), text.size(), digest.data(), &length, md5 ? md5 : EVP_md5(), nullptr);
  return hex(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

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
  return hex(cipher);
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
  plain.resize(plain.size() - padding);
  if (!kit::isValidUtf8(plain)) return std::nullopt;
  return plain;
}

std::string JQStringUtils::fromHexString(std::string_view hexText) {
  std::string out;
  out.reserve(hexText.size() / 2);
  for (size_t i = 0; i + 1 < hexText.size(); i += 2) {
    int high = hexDigit(hexText[i]);
    int low = hexDigit(hexText[i + 1]);
    int value = high < 0 ? 0 : (low < 0 ? high : high * 16 + low);
    out += static_cast<char>(value & 0xff);
  }
  return out;
}

}  // namespace stock
