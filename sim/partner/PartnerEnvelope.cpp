/*
 * Turns a raw request into a checked envelope or a ready refusal, and builds the JSON answers. The
 * query and body readers parse the outer JSON and hand it to one shared check, which works
 * inwards: keys, env fields, Base64 data, its JSON, then the sign. The first failed check ends the
 * work, so a result carries either an envelope or a refusal with its reason. The Base64, digest
 * and JSON helpers below hold no state between calls.
 */
#include "sim/partner/PartnerEnvelope.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

namespace sim::partner {
namespace {

using nlohmann::json;

// A key outside this set gets the whole request refused, so a new env field must be added here
// before a client may send it.
const std::set<std::string, std::less<>> kEnvKeys = {
    "os", "osVersion", "ip", "token", "clientVersion", "serverVersion", "hardware", "transaction", "distribute"};
// Must stay a subset of kEnvKeys; a key required here but unknown there would make each request
// fail one check or the other.
constexpr std::array<const char*, 3> kRequiredEnvKeys = {"os", "osVersion", "hardware"};

// Leaves the envelope unset, which is how callers tell a refusal from a pass.
EnvelopeResult refuse(AnswerCode code, std::string problem, int status = 400) {
  EnvelopeResult result;
  result.refusal = failureAnswer(code, status);
  result.problem = std::move(problem);
  return result;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which bytes above 127 can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The simulator's own Base64, on purpose: sharing the application's would let a fault in it hide.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  // "=" also lands here; decodeBase64 handles valid padding before it asks for a value.
  return -1;
}

// The deepest nesting of arrays and objects in the text, counting only brackets
// outside strings. Stops counting once the limit is passed.
bool nestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and a bracket behind it is still not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  // True says nothing about valid JSON. Unbalanced brackets pass here and are left to the parser.
  return true;
}

}  // namespace

bool Answer::succeeded() const {
  // The object test comes first because value() throws on anything else, such as the null body of
  // an answer that carries a page.
  return body.is_object() && body.value("success", 0) == 1 && body.value("code", std::string()) == kSuccess.code;
}

Answer successAnswer(json response) {
  Answer answer;
  // Each inner pair starts with a string, so the JSON library builds an object here and not an
  // array.
  answer.body =
      json{{"code", kSuccess.code}, {"message", kSuccess.message}, {"success", 1}, {"response", std::move(response)}};
  return answer;
}

Answer failureAnswer(AnswerCode code, int status) {
  Answer answer;
  answer.status = status;
  answer.body = json{{"code", code.code}, {"message", code.message}, {"success", 0}};
  return answer;
}

std::string ReceivedEnvelope::token() const {
  auto it = env.find("token");
  return it == env.end() ? std::string() : it->second;
}

EnvelopeResult checkEnvelope(const json& envelope, std::string_view salt) {
  if (!envelope.is_object()) return refuse(kBadEnvelope, "the envelope is not a JSON object");
  for (const auto& [key, value] : envelope.items()) {
    if (key != "data" && key != "env" && key != "sign") return refuse(kBadEnvelope, "unknown envelope key " + key);
  }

  ReceivedEnvelope received;
  auto env = envelope.find("env");
  if (env == envelope.end() || !env->is_object()) return refuse(kBadEnvelope, "env missing or not an object");
  for (const auto& [key, value] : env->items()) {
    if (!kEnvKeys.contains(key)) return refuse(kBadEnvelope, "unknown env key " + key);
    if (!value.is_string()) return refuse(kBadEnvelope, "env value " + key + " is not a string");
    received.env[key] = value.get<std::string>();
  }
  for (const char* key : kRequiredEnvKeys) {
    if (!received.env.contains(key)) return refuse(kBadEnvelope, std::string("env lacks ") + key);
  }

  auto data = envelope.find("data");
  auto sign = envelope.find("sign");
  // A request without data needs no sign. It passes with dataText unset, so hasData() is false
  // while data is still an empty object.
  if (data == envelope.end()) {
    if (sign != envelope.end()) return refuse(kBadEnvelope, "sign without data");
    EnvelopeResult result;
    result.envelope = std::move(received);
    return result;
  }
  if (!data->is_string()) return refuse(kBadEnvelope, "data is not a string");
  std::optional<std::string> text = decodeBase64(data->get_ref<const std::string&>());
  if (!text) return refuse(kBadEnvelope, "data is not standard Base64");
  // The outer parse saw data only as a string, so its nesting is measured here from zero against
  // the same default limit.
  std::optional<json> parsed = parseJson(*text);
  if (!parsed || !parsed->is_object()) return refuse(kBadEnvelope, "data is not the JSON text of an object");

  // A missing or wrong sign is answered with status 200 and the error code in the body, unlike the
  // malformed envelopes above, which get 400.
  if (sign == envelope.end() || !sign->is_string()) return refuse(kSignError, "data without sign", 200);
  // The digest covers the decoded text byte for byte. Writing the parsed object out again could
  // change spacing or key order and so break the match.
  std::string expected = md5Hex(*text + std::string(salt));
  if (sign->get_ref<const std::string&>() != expected) return refuse(kSignError, "sign does not match", 200);

  received.dataText = std::move(*text);
  received.data = std::move(*parsed);
  EnvelopeResult result;
  result.envelope = std::move(received);
  return result;
}

EnvelopeResult readQueryEnvelope(const QueryFields& query, std::string_view salt) {
  for (const auto& [name, value] : query) {
    if (name != "args" && name != "envelope" && name != "encrypted") {
      return refuse(kBadEnvelope, "unknown query field " + name);
    }
  }
  for (const char* name : {"args", "envelope", "encrypted"}) {
    // Absent and repeated fields both fail here, which lets the lines below dereference find()
    // without a test and leaves no doubt about which value counts.
    if (query.count(name) != 1) return refuse(kBadEnvelope, std::string("query field ") + name + " not given once");
  }
  if (query.find("envelope")->second != "yes") return refuse(kBadEnvelope, "envelope is not yes");
  const std::string& encrypted = query.find("encrypted")->second;
  if (encrypted != "yes" && encrypted != "no") return refuse(kBadEnvelope, "encrypted is neither yes nor no");

  std::optional<json> envelope = parseJson(query.find("args")->second);
  if (!envelope) return refuse(kBadEnvelope, "args is not JSON");
  EnvelopeResult result = checkEnvelope(*envelope, salt);
  // Even a correctly signed envelope is refused when the flag disagrees: "yes" without data, or
  // "no" with it. An envelope already refused keeps its own refusal.
  if (result.envelope && result.envelope->hasData() != (encrypted == "yes")) {
    return refuse(kBadEnvelope, "encrypted " + encrypted + " does not match the data");
  }
  return result;
}

EnvelopeResult readBodyEnvelope(std::string_view body, std::string_view salt) {
  std::optional<json> envelope = parseJson(body);
  if (!envelope) return refuse(kBadEnvelope, "the body is not JSON");
  return checkEnvelope(*envelope, salt);
}

bool isRequestContentType(std::string_view header) {
  size_t semicolon = header.find(';');
  // Without a semicolon, substr takes the whole header. The loop is then skipped and the answer is
  // false, since the envelope parameter is required.
  if (lower(trim(header.substr(0, semicolon))) != "application/vnd.korvanel.api+encrypted") return false;
  bool envelope = false;
  while (semicolon != std::string_view::npos) {
    header.remove_prefix(semicolon + 1);
    // Moved on before the parameter is examined, so the continue below goes to the next parameter
    // and the loop ends after the last one.
    semicolon = header.find(';');
    std::string_view parameter = trim(header.substr(0, semicolon));
    size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (lower(trim(parameter.substr(0, equals))) == "envelope") {
      // When the parameter is repeated, the last one decides.
      envelope = lower(trim(parameter.substr(equals + 1))) == "yes";
    }
  }
  return envelope;
}

// The simulator's own Base64, on purpose: sharing the application's would let a fault in it hide.
std::optional<std::string> decodeBase64(std::string_view text) {
  // Empty text passes and decodes to an empty string, which is different from nothing.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int values[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Padding counts only in the last two places of the final group; anywhere else "=" falls
      // through and is refused.
      if (c == '=' && last && k >= 2) {
        values[k] = 0;
        ++padding;
        continue;
      }
      if (padding > 0) return std::nullopt;  // a letter after "="
      values[k] = base64Value(c);
      if (values[k] < 0) return std::nullopt;
    }
    // Four 6-bit values make 24 bits. "TQ==" gives 19 and 16, so 0x4D0000 and the single byte "M";
    // "TR==" gives 0x4D1000 and is refused below for its stray bits.
    uint32_t group =
        (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) | (uint32_t(values[2]) << 6) | uint32_t(values[3]);
    // Bits below the last whole byte must be zero, so each text has one spelling.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

// The simulator's own Base64, on purpose: sharing the application's would let a fault in it hide.
std::string encodeBase64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = std::min<size_t>(3, bytes.size() - i);
    // Without the unsigned char cast, a byte above 127 could be sign-extended and spill ones over
    // the rest of the group.
    uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
    if (n > 1) group |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (n > 2) group |= uint32_t(static_cast<unsigned char>(bytes[i + 2]));
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    // One leftover byte fills two letters and takes two "=", two bytes fill three and take one:
    // "M" becomes "TQ==".
    out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

namespace {

std::string digestHex(std::string_view bytes, const EVP_MD* type) {
  // Sized for the longest digest the library offers; length then tells how many bytes were
  // written, 16 for MD5 and 32 for SHA-256.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, type, nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

}  // namespace

// The simulator's own digests, on purpose: sharing the application's would let a fault in it hide.
std::string md5Hex(std::string_view bytes) { return digestHex(bytes, EVP_md5()); }
std::string sha256Hex(std::string_view bytes) { return digestHex(bytes, EVP_sha256()); }

std::optional<json> parseJson(std::string_view text, int maxDepth) {
  // Runs before the parser, so text nested too deeply is turned away before a tree is built from
  // it.
  if (!nestingWithin(text, maxDepth)) return std::nullopt;
  json parsed = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // With exceptions off, the parser reports bad text as a discarded value. The text "null" is
  // valid and returns a set optional, so callers needing an object must still check for one.
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

}  // namespace sim::partner
