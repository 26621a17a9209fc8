/*
 * Enciphers short ASCII blocks with one of two RSA public keys. The constructor only stores the
 * paths; the first encipher for a key loads its file and prepares a context, which later calls
 * reuse. Nothing here locks, so calls on one object must not overlap.
 */
#include "tarnwel/service/PaymentKeys.h"

#include "kit/core/Encoding.h"
#include "kit/core/Log.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>

namespace tarnwel {

struct PaymentKeys::Key {
  std::filesystem::path path;
  EVP_PKEY* key = nullptr;
  // An encryption context set up once (PKCS #1 v1.5 padding) and used for every
  // block: a fresh context with its padding costs about as much as the RSA operation.
  EVP_PKEY_CTX* encrypt = nullptr;
  // Set before the first load is attempted, so a failure is also final: later calls get the null
  // context without reading the file or logging again, and a corrected file needs a new
  // PaymentKeys.
  bool tried = false;

  ~Key() {
    EVP_PKEY_CTX_free(encrypt);
    EVP_PKEY_free(key);
  }

  EVP_PKEY_CTX* context() {
    if (tried) return encrypt;
    tried = true;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      kit::logError("payment", "cannot open the public key " + path.string());
      return nullptr;
    }
    EVP_PKEY* loaded = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    // The size check upholds the fixed lengths in encipher: 1024 bits make a 128-byte block, and
    // the padding takes at least 11 of those, leaving 117 for text.
    if (!loaded || EVP_PKEY_get_base_id(loaded) != EVP_PKEY_RSA || EVP_PKEY_get_bits(loaded) != 1024) {
      kit::logError("payment", "the public key " + path.string() + " is not a 1024-bit RSA key in PEM");
      EVP_PKEY_free(loaded);
      return nullptr;
    }
    // Stored before the context is set up, so the destructor frees the key even when a later step
    // fails.
    key = loaded;
    EVP_PKEY_CTX* prepared = EVP_PKEY_CTX_new(key, nullptr);
    if (!prepared || EVP_PKEY_encrypt_init(prepared) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(prepared, RSA_PKCS1_PADDING) != 1) {
      kit::logError("payment", "the public key " + path.string() + " cannot be used for encryption");
      EVP_PKEY_CTX_free(prepared);
      return nullptr;
    }
    encrypt = prepared;
    return encrypt;
  }
};

PaymentKeys::PaymentKeys(std::filesystem::path loginKey, std::filesystem::path cardKey)
    : login_(std::make_unique<Key>()), card_(std::make_unique<Key>()) {
  login_->path = std::move(loginKey);
  card_->path = std::move(cardKey);
}

PaymentKeys::~PaymentKeys() = default;

PaymentKeys::Key& PaymentKeys::slot(PaymentKey key) { return key == PaymentKey::Login ? *login_ : *card_; }

std::optional<std::string> PaymentKeys::encipher(PaymentKey which, std::string_view plain) {
  if (plain.size() > kMaxPlainBlock) return std::nullopt;
  for (unsigned char c : plain)
    if (c >= 0x80) return std::nullopt;
  EVP_PKEY_CTX* ctx = slot(which).context();
  if (!ctx) return std::nullopt;
  unsigned char out[512];
  // Goes in as the buffer's capacity and comes back as the length written, so it must be set
  // afresh for each call.
  size_t outLength = sizeof out;
  if (EVP_PKEY_encrypt(ctx, out, &outLength, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) != 1 ||
      outLength != 128)
    return std::nullopt;
  return kit::hexLower(std::span<const uint8_t>(out, outLength));
}

}  // namespace tarnwel
