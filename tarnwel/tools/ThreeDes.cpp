#include "tarnwel/tools/ThreeDes.h"

#include "kit/core/Json.h"
#include "kit/core/Text.h"
#include "tarnwel/service/Digest.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace tarnwel {

namespace {

constexpr std::string_view kFixedKey = "pulonpulanpulonpulan5678";
constexpr std::string_view kFixedVector = "90817263";
constexpr std::string_view kDerivedKeyVector = "59203846";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// One Triple DES pass over the bytes; nothing when the cipher refuses (a wrong key or
// padding when deciphering).
std::optional<std::string> tripleDes(const EVP_CIPHER* cipher, bool encrypt, std::string_view key,
                                     std::string_view vector, std::string_view input) {
  if (key.size() != 24) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  const auto* iv = vector.empty() ? nullptr : reinterpret_cast<const unsigned char*>(vector.data());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, iv, encrypt ? 1 : 0) != 1) return std::nullopt;
  if (input.size() > static_cast<size_t>(INT32_MAX) - 16) return std::nullopt;
  // PKCS #7 adds at most one block.
  std::string out(input.size() + 8, '\0');
  int written = 0;
  int finalWritten = 0;
  auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), outBytes, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) != 1) return std::nullopt;
  out.resize(static_cast<size_t>(written + finalWritten));
  return out;
}

std::optional<std::string> encipherToBase64(const EVP_CIPHER* cipher, std::string_view key, std::string_view vector,
                                            std::string_view plain) {
  auto bytes = tripleDes(cipher, true, key, vector, plain);
  if (!bytes) return std::nullopt;
  return base64Encode(*bytes);
}

std::optional<std::string> decipherFromBase64(const EVP_CIPHER* cipher, std::string_view key,
                                              std::string_view vector, std::string_view base64) {
  auto data = base64Decode(base64);
  if (!data) return std::nullopt;
  auto plain = tripleDes(cipher, false, key, vector, *data);
  if (!plain || !kit::isValidUtf8(*plain)) return std::nullopt;
  return plain;
}

std::string derivedKey(std::string_view keyText) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_Digest(keyText.data(), keyText.size(), digest.data(), &size, EVP_sha1(), nullptr);
  std::string key(reinterpret_cast<const char*>(digest.data()), 16);
  key.append(reinterpret_cast<const char*>(digest.data()), 8);
  return key;
}

// Texts, lists and dictionaries as they are written; anything else left out.
bool writable(const nlohmann::json& value) { return value.is_string() || value.is_array() || value.is_object(); }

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
  return value.get<std::string>();
}

std::string dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = k >= 4 - pad ? 0 : base64Value(text[i + k]);
      if (d < 0) return std::nullopt;
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
    // The bits under the padding must be zero in the canonical form.
    if ((pad == 1 && (v & 0xFF) != 0) || (pad == 2 && (v & 0xFFFF) != 0)) return std::nullopt;
  }
  return out;
}

std::optional<std::string> DES3Util::encrypt(std::string_view plain) {
  return encipherToBase64(EVP_des_ede3_cbc(), kFixedKey, kFixedVector, plain);
}

std::optional<std::string> DES3Util::decrypt(std::string_view base64) {
  return decipherFromBase64(EVP_des_ede3_cbc(), kFixedKey, kFixedVector, base64);
}

std::optional<std::string> ThreeDes::encrypt(std::string_view plain, std::string_view key) {
  return encipherToBase64(EVP_des_ede3_cbc(), derivedKey(key), kDerivedKeyVector, plain);
}

std::optional<std::string> ThreeDes::decrypt(std::string_view base64, std::string_view key) {
  return decipherFromBase64(EVP_des_ede3_cbc(), derivedKey(key), kDerivedKeyVector, base64);
}

std::optional<std::string> ThreeDes::tripleDES(std::string_view text, Operation operation, std::string_view key) {
  if (key.size() < 24) return std::nullopt;
  key = key.substr(0, 24);
  if (operation == Operation::Decrypt) return decipherFromBase64(EVP_des_ede3_ecb(), key, {}, text);
  return encipherToBase64(EVP_des_ede3_ecb(), key, {}, text);
}

std::string ThreeDes::sha1(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1) return {};
  return hexLower(std::string_view(reinterpret_cast<const char*>(digest.data()), size));
}

std::string ThreeDes::md5(std::string_view text) { return md5Hex(text); }

std::string ThreeDes::hexStringForData(std::string_view bytes) { return hexLower(bytes); }

std::string ThreeDes::jsonStringWithString(std::string_view text) {
  return dump(nlohmann::ordered_json(std::string(text)));
}

std::string ThreeDes::jsonStringWithArray(const nlohmann::json& list) {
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
