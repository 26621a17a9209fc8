#pragma once
// Cipher helpers: Triple DES under a fixed key (DES3Util) or a caller's key (ThreeDes),
// SHA-1 and MD5 in lower-case hexadecimal and JSON text. Cipher texts travel as the
// kit's Base64 (kit/core/Encoding.h). Texts are UTF-8.
// Every operation that can fail answers nothing instead of a result: a bad Base64
// text, a wrong key or padding, deciphered bytes that are not UTF-8, a cipher error.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tarnwel {

class DES3Util final {
public:
  DES3Util() = delete;

  // Base64 of the text enciphered in CBC mode with PKCS #7 padding under the fixed
  // key and vector.
  static std::optional<std::string> encrypt(std::string_view plain);
  // The text a Base64 cipher text of encrypt() holds.
  static std::optional<std::string> decrypt(std::string_view base64);
  // The same under a key (24 bytes) and vector (8 bytes) of the caller's: nothing for
  // other sizes.
  static std::optional<std::string> encrypt(std::string_view plain, std::string_view key, std::string_view vector);
  static std::optional<std::string> decrypt(std::string_view base64, std::string_view key, std::string_view vector);
};

class ThreeDes final {
public:
  ThreeDes() = delete;

  // CBC mode, PKCS #7 padding, the fixed vector, and the 24-byte key made from the
  // SHA-1 of the key text: its first 16 bytes, then its first 8 again.
  static std::optional<std::string> encrypt(std::string_view plain, std::string_view key);
  static std::optional<std::string> decrypt(std::string_view base64, std::string_view key);

  enum class Operation { Encrypt, Decrypt };
  // ECB mode, PKCS #7 padding, the first 24 bytes of the key text as the key (a
  // shorter key text is refused). Enciphering answers Base64, deciphering the text.
  static std::optional<std::string> tripleDES(std::string_view text, Operation operation, std::string_view key);

  // 40 lower-case hex digits of the text's SHA-1.
  static std::string sha1(std::string_view text);
  // 32 lower-case hex digits of the MD5 of every byte of the text.
  static std::string md5(std::string_view text);
  // Two lower-case hex digits a byte.
  static std::string hexStringForData(std::string_view bytes);

  // JSON text, written by the JSON library (every escape it needs is made; the keys of
  // a dictionary come out in sorted order, which the receiver does not rely on). Texts,
  // lists and dictionaries are written; numbers, booleans and nulls are left out of
  // lists and dictionaries, and on their own give nothing.
  static std::string jsonStringWithString(std::string_view text);
  static std::string jsonStringWithArray(const nlohmann::json& list);
  static std::string jsonStringWithDictionary(const nlohmann::json& dictionary);
  static std::optional<std::string> jsonStringWithObject(const nlohmann::json& value);
};

}  // namespace tarnwel
