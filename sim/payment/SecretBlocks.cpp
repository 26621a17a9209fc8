/*
 * Turns a cipher field of a request into the password or PIN inside it, in two steps. PrivateKey,
 * loaded from a PEM file, undoes the hex and the RSA encryption; readPasswordBlock or readPinBlock
 * then compares the plain text with other values of the request and cuts out the secret. The
 * readers hold no key, so the caller runs decipherHex first and passes its result on. A mismatch
 * in either step gives nullopt without telling which check failed.
 */
#include "sim/payment/SecretBlocks.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <vector>

namespace sim::payment {
namespace {

// The simulator's own hexadecimal, on purpose: sharing the application's would let a fault in it hide.
int lowerHexValue(char c) {
  // Upper-case digits give -1, so a block written with "A" to "F" is refused.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True for empty text as well, so callers check the length themselves.
bool digitsOnly(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool printableAscii(std::string_view text) {
  for (char c : text) {
    // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
    // 0x7E).
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: without it the unsigned subtraction would wrap and substr would
  // throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::unique_ptr<PrivateKey> PrivateKey::fromFile(const std::filesystem::path& path, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open " + path.string();
    return nullptr;
  }
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!key) {
    error = "no PEM private key in " + path.string();
    return nullptr;
  }
  if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    // No PrivateKey owns the key yet, so it is freed by hand on this path.
    EVP_PKEY_free(key);
    error = "not an RSA key: " + path.string();
    return nullptr;
  }
  return std::unique_ptr<PrivateKey>(new PrivateKey(key));
}

PrivateKey::~PrivateKey() { EVP_PKEY_free(key_); }

std::optional<std::string> PrivateKey::decipherHex(std::string_view hex) const {
  const size_t blockSize = static_cast<size_t>(EVP_PKEY_get_size(key_));
  // The length follows from the key: a 128-byte modulus needs exactly 256 digits.
  if (hex.size() != blockSize * 2) return std::nullopt;
  std::vector<unsigned char> block(blockSize);
  for (size_t i = 0; i < blockSize; ++i) {
    int high = lowerHexValue(hex[2 * i]);
    int low = lowerHexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    block[i] = static_cast<unsigned char>(high * 16 + low);
  }
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_, nullptr),
                                                                    &EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
    return std::nullopt;
  }
  std::vector<unsigned char> plain(blockSize);
  // Goes in as the room in the buffer and comes out as the real length, which is shorter than the
  // block because of the padding.
  size_t plainSize = plain.size();
  if (EVP_PKEY_decrypt(ctx.get(), plain.data(), &plainSize, block.data(), block.size()) != 1) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(plain.data()), plainSize);
}

std::optional<std::string> readPasswordBlock(std::string_view plain, std::string_view transDate,
                                             std::string_view transTime, std::string_view phone) {
  constexpr std::string_view marker = "00000000";
  const std::string tail = std::string(transDate) + std::string(transTime) + std::string(phone);
  if (!printableAscii(plain) || !startsWith(plain, marker) || !endsWith(plain, tail)) return std::nullopt;
  // Ensures that marker and tail do not overlap and that two length digits exist; the subtraction
  // and the length[0] and length[1] reads below rely on it.
  if (plain.size() < marker.size() + 2 + tail.size()) return std::nullopt;
  std::string_view middle = plain.substr(marker.size(), plain.size() - marker.size() - tail.size());
  std::string_view length = middle.substr(0, 2);
  std::string_view password = middle.substr(2);
  // For the password "abc123" the middle is "06abc123": 0 * 10 + 6 equals the six characters left.
  // Any other count is refused.
  if (!digitsOnly(length) || static_cast<size_t>((length[0] - '0') * 10 + (length[1] - '0')) != password.size()) {
    return std::nullopt;
  }
  return std::string(password);
}

std::optional<std::string> readPinBlock(std::string_view plain, std::string_view orderId,
                                        std::string_view transDate, std::string_view transTime) {
  // With the orderId in the head, a block made for one order does not read under a different one.
  const std::string head = "FFFFFFFF" + std::string(orderId);
  const std::string tail = std::string(transDate) + std::string(transTime);
  if (!printableAscii(plain) || !startsWith(plain, head) || !endsWith(plain, tail)) return std::nullopt;
  // Equality is refused too, as it would leave an empty PIN, which digitsOnly would accept.
  if (plain.size() <= head.size() + tail.size()) return std::nullopt;
  std::string_view pin = plain.substr(head.size(), plain.size() - head.size() - tail.size());
  if (!digitsOnly(pin)) return std::nullopt;
  return std::string(pin);
}

}  // namespace sim::payment
