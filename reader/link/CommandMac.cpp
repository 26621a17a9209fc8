/*
 * Computes a short MAC by folding data into one block and encrypting it through OpenSSL. js_calmac
 * hands the folded block to jm_des, which keys a temporary context with jm_des_key and then runs
 * jm_des_enc. A context must be keyed before it encrypts, and a failure at any step travels back
 * up as a status code.
 */
#include "reader/link/CommandMac.h"

#include "reader/link/LinkStatus.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace reader {
struct DesCipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// A failed allocation leaves a null pointer here, which jm_des_key turns into kLinkCipherFailed.
struct jm_des_context::Schedules {
  std::unique_ptr<EVP_CIPHER_CTX, DesCipherContextFree> encrypt{EVP_CIPHER_CTX_new()};
  std::unique_ptr<EVP_CIPHER_CTX, DesCipherContextFree> decrypt{EVP_CIPHER_CTX_new()};
};

jm_des_context::jm_des_context() : schedules_(new Schedules) {}
jm_des_context::~jm_des_context() { delete schedules_; }

int jm_des_key(jm_des_context& context, std::span<const std::uint8_t, 8> key) {
  // Cleared first, so a context whose rekeying fails refuses to encrypt instead of working with a
  // half-replaced key.
  context.keyed_ = false;
  // Single DES as three-key triple DES with the key three times over (encrypt, decrypt,
  // encrypt under one key is one encryption): the current library offers single DES
  // only through its legacy module, triple DES in its default one.
  std::array<std::uint8_t, 24> tripled{};
  for (std::size_t i = 0; i < tripled.size(); ++i) tripled[i] = key[i % 8];
  auto& s = *context.schedules_;
  if (!s.encrypt || !s.decrypt ||
      EVP_EncryptInit_ex(s.encrypt.get(), EVP_des_ede3_ecb(), nullptr, tripled.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(s.encrypt.get(), 0) != 1 ||
      EVP_DecryptInit_ex(s.decrypt.get(), EVP_des_ede3_ecb(), nullptr, tripled.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(s.decrypt.get(), 0) != 1) {
    return kLinkCipherFailed;
  }
  context.keyed_ = true;
  return 0;
}

int jm_des_enc(jm_des_context& context, std::span<std::uint8_t> data, std::size_t blocks) {
  // Dividing the size, rather than multiplying the block count, keeps a huge count from
  // overflowing the comparison.
  if (blocks > data.size() / 8) return kLinkBadLength;
  if (!context.keyed_) return kLinkCipherFailed;
  std::array<std::uint8_t, 8> block{};
  for (std::size_t at = 0; at < blocks * 8; at += 8) {
    int written = 0;
    if (EVP_EncryptUpdate(context.schedules_->encrypt.get(), block.data(), &written, data.data() + at, 8) != 1 ||
        written != 8) {
      // Blocks before the failing one stay encrypted in place.
      return kLinkCipherFailed;
    }
    std::copy(block.begin(), block.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return 0;
}

int jm_des(std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> key) {
  if (data.size() % 8 != 0) return kLinkBadLength;
  if (data.empty()) return 0;
  jm_des_context context;
  if (int status = jm_des_key(context, key); status != 0) return status;
  return jm_des_enc(context, data, data.size() / 8);
}

int js_calmac(std::span<const std::uint8_t> data, std::span<std::uint8_t, 4> mac,
              std::span<const std::uint8_t, 8> key) {
  if (data.size() > kMacDataCapacity) return kLinkTooLong;
  std::array<std::uint8_t, 8> fold{};
  // Byte i lands at position i % 8: with ten bytes, bytes 8 and 9 are XORed onto bytes 0 and 1.
  // Positions no byte reaches stay zero, so empty data encrypts a zero block.
  for (std::size_t i = 0; i < data.size(); ++i) fold[i % 8] ^= data[i];
  if (int status = jm_des(fold, key); status != 0) return status;
  std::copy_n(fold.begin(), 4, mac.begin());
  return 0;
}

}  // namespace reader
