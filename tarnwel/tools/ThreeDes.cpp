/*
 * Enciphers text to Base64 with Triple DES and back, and wraps the kit's digests, hexadecimal and
 * JSON writing. The public cipher calls settle key, vector and mode, then hand over to
 * encipherToBase64() or decipherFromBase64(), which both run the bytes through tripleDes(). A
 * failure at a lower step travels up as an empty optional. No state is kept between calls.
 */
#include "tarnwel/tools/ThreeDes.h"

#include "kit/core/Encoding.h"
#include "kit/core/Json.h"
#include "kit/core/Text.h"

#include <openssl/evp.h>

#include <memory>

namespace tarnwel {

namespace {

// The lengths are fixed by the cipher: 24 bytes of key and 8 of vector. After a change to these
// values, texts enciphered earlier no longer decipher to what they were.
constexpr std::string_view kFixedKey = "pulonpulanpulonpulan5678";
constexpr std::string_view kFixedVector = "90817263";
constexpr std::string_view kDerivedKeyVector = "59203846";

// One Triple DES pass over the bytes; nothing when the cipher refuses (a wrong key or
// padding when deciphering).
std::optional<std::string> tripleDes(const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                                     std::string_view vector, std::string_view input) {
  // OpenSSL gets only a pointer and reads as many key bytes as the cipher needs, so a shorter key
  // would be read past its end.
  if (key.size() != 24) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  // ECB mode takes no vector, and an empty view stands for that.
  const auto* iv = vector.empty() ? nullptr : reinterpret_cast<const unsigned char*>(vector.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1) return std::nullopt;
  // OpenSSL counts in int; the margin keeps both the cast below and the sum of the two written
  // lengths in range.
  if (input.size() > static_cast<size_t>(INT32_MAX) - 16) return std::nullopt;
  // PKCS #7 adds at most one block.
  std::string out(input.size() + 8, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return std::nullopt;
  // Writes behind what the update produced. When deciphering, this is the step that checks the
  // padding and so fails for most wrong keys.
  if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) != 1) return std::nullopt;
  // Cuts the buffer to the real length. Enciphering 10 bytes writes 8 and then 8, so 18 becomes
  // 16; 16 bytes give 16 and 8, which fills all 24.
  out.resize(static_cast<size_t>(written + finalWritten));
  return out;
}

std::optional<std::string> encipherToBase64(const EVP_CIPHER* cipher, std::string_view key, std::string_view vector,
                                            std::string_view plain) {
  auto bytes = tripleDes(cipher, true, key, vector, plain);
  if (!bytes) return std::nullopt;
  return kit::base64Encode(*bytes);
}

std::optional<std::string> decipherFromBase64(const EVP_CIPHER* cipher, std::string_view key,
                                              std::string_view vector, std::string_view base64) {
  auto data = kit::base64Decode(base64);
  if (!data) return std::nullopt;
  auto plain = tripleDes(cipher, false, key, vector, *data);
  // A wrong key can yield acceptable padding by chance; the UTF-8 check turns away many of those
  // results.
  if (!plain || !kit::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

// The digest has 20 bytes, of which the last 4 go unused; 16 and 8 make the 24 that tripleDes()
// insists on.
std::string derivedKey(std::string_view keyText) {
  const std::string digest = kit::sha1(keyText);
  return digest.substr(0, 16) + digest.substr(0, 8);
}

// Texts, lists and dictionaries as they are written; anything else left out.
bool writable(const nlohmann::json& value) { return value.is_string() || value.is_array() || value.is_object(); }

// Copies recursively, dropping what writable() refuses at each level: ["a", 1, {"b": null, "c":
// "d"}] becomes ["a", {"c": "d"}].
nlohmann::ordered_json filtered(const nlohmann::json& value) {
  if (value.is_array()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& element : value)
      if (writable(element)) out.push_back(filtered(element));
    return out;
  }
  if (value.is_object()) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, element] : value.items())
      if (writable(element)) out[key] = filtered(element);
    return out;
  }
  // Only a text may get here, as get() throws on a number, boolean or null; callers therefore test
  // the value first.
  return value.get<std::string>();
}

std::string dump(const nlohmann::ordered_json& value) {
  // Writes a single line and leaves non-ASCII characters as they are. Invalid UTF-8 is replaced by
  // U+FFFD, where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::optional<std::string> DES3Util::encrypt(std::string_view plain) { return encrypt(plain, kFixedKey, kFixedVector); }

std::optional<std::string> DES3Util::decrypt(std::string_view base64) {
  return decrypt(base64, kFixedKey, kFixedVector);
}

std::optional<std::string> DES3Util::encrypt(std::string_view plain, std::string_view key, std::string_view vector) {
  // Checked here because tripleDes() does not check the vector's length, and OpenSSL reads eight
  // bytes from it in CBC mode.
  if (vector.size() != 8) return std::nullopt;
  return encipherToBase64(EVP_des_ede3_cbc(), key, vector, plain);
}

std::optional<std::string> DES3Util::decrypt(std::string_view base64, std::string_view key, std::string_view vector) {
  if (vector.size() != 8) return std::nullopt;
  return decipherFromBase64(EVP_des_ede3_cbc(), key, vector, base64);
}

std::optional<std::string> ThreeDes::encrypt(std::string_view plain, std::string_view key) {
  // The derived key is a temporary that lives until the end of this statement, so the view of it
  // stays valid during the call.
  return encipherToBase64(EVP_des_ede3_cbc(), derivedKey(key), kDerivedKeyVector, plain);
}

std::optional<std::string> ThreeDes::decrypt(std::string_view base64, std::string_view key) {
  return decipherFromBase64(EVP_des_ede3_cbc(), derivedKey(key), kDerivedKeyVector, base64);
}

std::optional<std::string> ThreeDes::tripleDES(std::string_view text, Operation operation, std::string_view key) {
  if (key.size() < 24) return std::nullopt;
  // Cut to the exact size tripleDes() accepts; key texts that differ only after byte 24 act as the
  // same key.
  key = key.substr(0, 24);
  if (operation == Operation::Decrypt) return decipherFromBase64(EVP_des_ede3_ecb(), key, {}, text);
  return encipherToBase64(EVP_des_ede3_ecb(), key, {}, text);
}

std::string ThreeDes::sha1(std::string_view text) { return kit::sha1Hex(text); }

// The digest of every byte of the text: a NUL in the middle is data, not its end.
std::string ThreeDes::md5(std::string_view text) { return kit::md5Hex(text); }

std::string ThreeDes::hexStringForData(std::string_view bytes) { return kit::hexLower(bytes); }

std::string ThreeDes::jsonStringWithString(std::string_view text) {
  return dump(nlohmann::ordered_json(std::string(text)));
}

std::string ThreeDes::jsonStringWithArray(const nlohmann::json& list) {
  // Anything but a list gives "[]", whereas jsonStringWithObject() answers nothing for a value it
  // cannot write.
  return dump(list.is_array() ? filtered(list) : nlohmann::ordered_json::array());
}

std::string ThreeDes::jsonStringWithDictionary(const nlohmann::json& dictionary) {
  return dump(dictionary.is_object() ? filtered(dictionary) : nlohmann::ordered_json::object());
}

std::optional<std::string> ThreeDes::jsonStringWithObject(const nlohmann::json& value) {
  if (!writable(value)) return std::nullopt;
  return dump(filtered(value));
}

}  // namespace tarnwel
