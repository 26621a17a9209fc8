#include "reader/link/CommandMac.h"

#include "reader/link/LinkStatus.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace reader {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

int jm_des(std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> key) {
  if (data.size() % 8 != 0) return kLinkBadLength;
  if (data.empty()) return 0;
  // Single DES as three-key triple DES with the key three times over (encrypt, decrypt,
  // encrypt under one key is one encryption): the current library offers single DES
  // only through its legacy module, triple DES in its default one.
  std::array<std::uint8_t, 24> tripled{};
  for (std::size_t i = 0; i < tripled.size(); ++i) tripled[i] = key[i % 8];
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr, tripled.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return kLinkCipherFailed;
  }
  std::array<std::uint8_t, 8> block{};
  for (std::size_t at = 0; at < data.size(); at += 8) {
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), block.data(), &written, data.data() + at, 8) != 1 || written != 8) {
      return kLinkCipherFailed;
    }
    std::copy(block.begin(), block.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return 0;
}

int js_calmac(std::span<const std::uint8_t> data, std::span<std::uint8_t, 4> mac,
              std::span<const std::uint8_t, 8> key) {
  if (data.size() > kMacDataCapacity) return kLinkTooLong;
  std::array<std::uint8_t, 8> fold{};
  for (std::size_t i = 0; i < data.size(); ++i) fold[i % 8] ^= data[i];
  if (int status = jm_des(fold, key); status != 0) return status;
  std::copy_n(fold.begin(), 4, mac.begin());
  return 0;
}

}  // namespace reader
