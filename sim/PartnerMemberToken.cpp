/*
 * Makes and checks tokens without storing any. Issuing draws a random nonce and puts after it a
 * MAC of the member id and that nonce; checking takes the nonce from the token itself, works out
 * the MAC again and compares. Both go through memberTokenMac, so a change to its message or its
 * length makes tokens already issued invalid.
 */
#include "sim/PartnerMemberToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace sim {
namespace {

constexpr size_t kNonceBytes = 16;
constexpr size_t kMacBytes = 16;

std::string memberTokenHex(const unsigned char* bytes, size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// The MAC of the member id and the nonce's hex text, as hex.
std::string memberTokenMac(int32_t memberId, std::string_view nonceHex, std::string_view key) {
  // For member 7 the text is "partner-member:7:" and the nonce's 32 hex digits.
  const std::string message = "partner-member:" + std::to_string(memberId) + ":" + std::string(nonceHex);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), mac, &length);
  // Keeps the first 16 of the 32 bytes SHA-256 gives, which makes 32 hex digits.
  return memberTokenHex(mac, kMacBytes);
}

}  // namespace

std::optional<std::string> issuePartnerMemberToken(int32_t memberId, std::string_view key) {
  unsigned char nonce[kNonceBytes];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
  const std::string nonceHex = memberTokenHex(nonce, sizeof nonce);
  return nonceHex + memberTokenMac(memberId, nonceHex, key);
}

bool partnerMemberTokenValid(int32_t memberId, std::string_view token, std::string_view key) {
  // The length, 2 * (16 + 16) = 64, must be settled first: the comparison below reads 32
  // characters from position 32 on.
  if (token.size() != 2 * (kNonceBytes + kMacBytes) || token.find_first_not_of("0123456789abcdef") != std::string::npos)
    return false;
  const std::string expected = memberTokenMac(memberId, token.substr(0, 2 * kNonceBytes), key);
  return CRYPTO_memcmp(expected.data(), token.data() + 2 * kNonceBytes, expected.size()) == 0;
}

}  // namespace sim
