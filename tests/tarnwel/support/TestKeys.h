#pragma once
// The private halves of the test keys, to read back what the application enciphered.
#include "TestApp.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <optional>
#include <string>

namespace tarnwel::testing {

// The plain block inside a cipher block of 256 hex digits, deciphered with
// "<name>-private.pem" ("login" or "card"); nothing when it does not decipher.
inline std::optional<std::string> decipherBlock(const std::string& hex, const std::string& name) {
  if (hex.size() != 256) return std::nullopt;
  unsigned char block[128];
  for (size_t i = 0; i < 128; ++i) {
    unsigned int byte = 0;
    if (std::sscanf(hex.c_str() + 2 * i, "%2x", &byte) != 1) return std::nullopt;
    block[i] = static_cast<unsigned char>(byte);
  }
  std::FILE* file = std::fopen((testKeys() / (name + "-private.pem")).c_str(), "rb");
  if (!file) return std::nullopt;
  EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!key) return std::nullopt;
  std::optional<std::string> plain;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  unsigned char out[128];
  size_t length = sizeof out;
  if (ctx && EVP_PKEY_decrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
      EVP_PKEY_decrypt(ctx, out, &length, block, sizeof block) == 1)
    plain = std::string(reinterpret_cast<char*>(out), length);
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  return plain;
}

}  // namespace tarnwel::testing
