#pragma once
// The two RSA public keys of the payment service (1024 bits, exponent 65537): one for
// login, registration and account passwords, one for card PINs. Each is read from its
// PEM file on first use and kept, with an encryption context set up once for it. A
// block is enciphered with PKCS #1 v1.5 encryption padding (block type 2) whose
// non-zero padding bytes come from the cipher library's random generator, so two blocks
// of the same text differ.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

enum class PaymentKey { Login, Card };

class PaymentKeys final {
public:
  PaymentKeys(std::filesystem::path loginKey, std::filesystem::path cardKey);
  ~PaymentKeys();
  PaymentKeys(const PaymentKeys&) = delete;
  PaymentKeys& operator=(const PaymentKeys&) = delete;

  // Largest plain block that fits a 1024-bit key with this padding.
  static constexpr size_t kMaxPlainBlock = 117;

  // The cipher block as 256 lower-case hex digits, or nothing when the plain block is
  // longer than 117 bytes, holds a byte outside ASCII, or the key cannot be read
  // (a key that cannot be read is logged once, by path).
  std::optional<std::string> encipher(PaymentKey key, std::string_view plain);

private:
  struct Key;
  Key& slot(PaymentKey key);

  std::unique_ptr<Key> login_;
  std::unique_ptr<Key> card_;
};

}  // namespace tarnwel
