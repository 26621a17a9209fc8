#pragma once
// Digests and the session cipher of the stock module: lower-case hexadecimal MD5, and
// DES in CBC mode with PKCS #7 padding under a caller's 8-byte key and the fixed
// initialisation vector "90817263", written as lower-case hexadecimal. Stateless; any
// thread.
#include <optional>
#include <string>
#include <string_view>

namespace stock {

class JQStringUtils final {
private:
  JQStringUtils() = default;

public:
  // The one instance; it holds no state, so its operations are also reachable as class
  // functions.
  static JQStringUtils& sharedInstance() {
    static JQStringUtils instance;
    return instance;
  }

  // 32 lower-case hexadecimal digits of the MD5 of the text's bytes.
  static std::string jq_md5(std::string_view text);
  // The ciphertext in lower-case hexadecimal, 16 digits per started 8 bytes plus a
  // block of padding. The key's first 8 bytes are the DES key (a shorter key is
  // filled with zero bytes). Nothing if the cipher fails.
  static std::optional<std::string> jq_encrypt(std::string_view text, std::string_view key);
  // The plain text again; nothing when the bytes are not whole blocks, the padding
  // does not verify under the key, or the result is not UTF-8.
  static std::optional<std::string> jq_decrypt(std::string_view hex, std::string_view key);
  // Two characters per byte, read as hexadecimal as far as they go: a pair with a bad
  // second digit gives its first digit's value, one starting with a bad digit gives 0.
  // A last single character is ignored.
  static std::string fromHexString(std::string_view hex);
};

}  // namespace stock
