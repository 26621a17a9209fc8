#pragma once
// Password and PIN blocks as the payment service receives them: 128-byte RSA blocks
// (PKCS #1 v1.5 encryption padding) written as 256 lower-case hex digits, deciphered
// with the service's private keys, and their plain layouts.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace sim::payment {

class PrivateKey final {
public:
  // Reads a PEM private key; nothing (with the reason in error) when it cannot.
  static std::unique_ptr<PrivateKey> fromFile(const std::filesystem::path& path, std::string& error);
  ~PrivateKey();
  PrivateKey(const PrivateKey&) = delete;
  PrivateKey& operator=(const PrivateKey&) = delete;

  // The plain block of a cipher field; nothing when the text is not exactly one block
  // in lower-case hex or does not decipher. Safe to call from several threads.
  std::optional<std::string> decipherHex(std::string_view hex) const;

private:
  explicit PrivateKey(EVP_PKEY* key) : key_(key) {}
  EVP_PKEY* key_ = nullptr;
};

// The password of a login-password block: "00000000", the password's length as two
// digits, the password, then the request's transDate, transTime and phone. Nothing
// when the block does not have exactly that layout.
std::optional<std::string> readPasswordBlock(std::string_view plain, std::string_view transDate,
                                             std::string_view transTime, std::string_view phone);

// The PIN of a card-PIN block bound to an order: "FFFFFFFF", the orderId, the PIN
// digits, then transDate and transTime. Nothing when the layout differs.
std::optional<std::string> readPinBlock(std::string_view plain, std::string_view orderId,
                                        std::string_view transDate, std::string_view transTime);

}  // namespace sim::payment
