#pragma once
// A small envelope writer and reply reader for the simulator's tests only: it writes
// requests the way a phone client does (root attributes, body fields, sign last),
// enciphers password and PIN blocks with the public test keys, and posts over HTTPS.
#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testenv {

// The clock of the simulators the tests start, in seconds since the epoch; a request is
// dated by it, as a phone dates its envelopes by its own clock.
inline std::atomic<int64_t> simulatorSeconds{1768442400};  // 2026-01-15 10:00:00 in China

inline std::function<std::chrono::system_clock::time_point()> simulatorClock() {
  return [] { return std::chrono::system_clock::time_point(std::chrono::seconds(simulatorSeconds.load())); };
}

// The simulator clock's China time in the strftime format.
inline std::string chinaNow(const char* format) {
  std::time_t seconds = static_cast<std::time_t>(simulatorSeconds.load() + 8 * 3600);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// Every envelope carries a trace number of its own, as the client's counter gives them.
inline std::string nextTraceNumber() {
  static std::atomic<int> counter{0};
  char text[16];
  std::snprintf(text, sizeof text, "%06d", ++counter);
  return text;
}

inline std::filesystem::path keyFolder() { return std::filesystem::path(TARNWEL_BUILD_DIR) / "testkeys"; }

inline std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Percent-encoding as the client signs: unreserved bytes stay, others %XX; then every
// "%20" becomes "+".
inline std::string urlEncode(const std::string& text) {
  char buffer[4];
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  std::string replaced;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 3, "%20") == 0) {
      replaced += '+';
      i += 2;
    } else {
      replaced += out[i];
    }
  }
  return replaced;
}

inline std::string md5Upper(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), md, &length, EVP_md5(), nullptr);
  char buffer[3];
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02X", md[i]);
    out += buffer;
  }
  return out;
}

// RSA PKCS #1 v1.5 encryption with a public key file, as 256 lower-case hex digits.
inline std::string encipher(const std::string& publicKeyFile, const std::string& plain) {
  FILE* file = std::fopen((keyFolder() / publicKeyFile).c_str(), "rb");
  if (!file) return "";
  EVP_PKEY* key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (!key) return "";
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  std::vector<unsigned char> out(static_cast<size_t>(EVP_PKEY_get_size(key)));
  size_t size = out.size();
  bool ok = EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
            EVP_PKEY_encrypt(ctx, out.data(), &size, reinterpret_cast<const unsigned char*>(plain.data()),
                             plain.size()) == 1;
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (!ok) return "";
  char buffer[3];
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", out[i]);
    hex += buffer;
  }
  return hex;
}

struct Request {
  std::string code;
  std::string phone = "0000";
  std::string token = "0000";
  std::string customerId = "0000";
  std::string mobileNo = "0000";
  std::string transDate = chinaNow("%Y%m%d");
  std::string transTime = chinaNow("%H%M%S");
  std::vector<std::pair<std::string, std::string>> fields = {};
  // The device's serial number (the root's mobileSerialNum).
  std::string serial = std::string(32, 'A') + std::string(8, '0');

  Request& field(std::string name, std::string value) {
    fields.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // The login-password block of the given password, bound to this request's phone.
  std::string passwordBlock(const std::string& password) const {
    char length[8];
    std::snprintf(length, sizeof length, "%02d", static_cast<int>(password.size()));
    return encipher("login-public.pem", "00000000" + std::string(length) + password + transDate + transTime + phone);
  }
  // The card-PIN block of a PIN bound to an order, as the card payment sends it.
  std::string pinBlock(const std::string& orderId, const std::string& pin) const {
    return encipher("card-public.pem", "FFFFFFFF" + orderId + pin + transDate + transTime);
  }
};

// The serialised envelope with the sign element still holding the key.
inline std::string unsignedEnvelope(const Request& r, const std::string& key) {
  std::string xml = "<VxPay application=\"" + r.code + ".Req\" version=\"2.9.9\" osType=\"iOS9.3\" clientType=\"01\" "
                    "appUser=\"dorvatelkimu\" userIP=\"error\" mobileSerialNum=\"" + xmlEscape(r.serial) + "\" phone=\"" + xmlEscape(r.phone) + "\" token=\"" + xmlEscape(r.token) +
                    "\" customerId=\"" + xmlEscape(r.customerId) + "\" longitude=\"0\" latitude=\"0\">";
  xml += "<application>" + r.code + "</application>";
  for (const auto& [name, value] : r.fields) xml += "<" + name + ">" + xmlEscape(value) + "</" + name + ">";
  xml += "<mobileNo>" + r.mobileNo + "</mobileNo><transDate>" + r.transDate + "</transDate><transTime>" +
         r.transTime + "</transTime>";
  // A request that reserved its own trace number keeps it.
  bool ownLogNo = false;
  for (const auto& field : r.fields) ownLogNo = ownLogNo || field.first == "transLogNo";
  if (!ownLogNo) xml += "<transLogNo>" + nextTraceNumber() + "</transLogNo>";
  xml += "<sign>" + key + "</sign></VxPay>";
  return xml;
}

// Signs a serialised envelope whose sign element holds the key.
inline std::string signEnvelopeText(std::string xml, const std::string& key) {
  std::string digest = md5Upper(urlEncode(xml));
  std::string keyed = "<sign>" + key + "</sign>";
  xml.replace(xml.rfind(keyed), keyed.size(), "<sign>" + digest + "</sign>");
  return xml;
}

inline std::string signedEnvelope(const Request& r, const std::string& key) {
  return signEnvelopeText(unsignedEnvelope(r, key), key);
}

// Form encoding of a body value.
inline std::string formEncode(const std::string& text) {
  char buffer[4];
  std::string out;
  for (unsigned char c : text) {
    if ((std::isalnum(c) && c < 0x80) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

using Reply = std::map<std::string, std::string>;

// Root attributes and child texts of a reply; "" under "error" when it is not XML.
inline Reply readReply(const std::string& text) {
  Reply reply;
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "reply.xml", "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root) {
    xmlFreeDoc(doc);
    reply["error"] = "not XML";
    return reply;
  }
  reply["<root>"] = reinterpret_cast<const char*>(root->name);
  for (xmlAttr* a = root->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
    reply[reinterpret_cast<const char*>(a->name)] = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
  }
  for (xmlNode* n = root->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    xmlChar* v = xmlNodeGetContent(n);
    reply[reinterpret_cast<const char*>(n->name)] = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
  }
  xmlFreeDoc(doc);
  return reply;
}

// Posts raw form bodies to the simulator over HTTPS, checking its certificate.
class Client {
public:
  explicit Client(int port) : http_("127.0.0.1", port) {
    http_.set_ca_cert_path((keyFolder() / "ca.pem").c_str());
    http_.enable_server_certificate_verification(true);
    // A request's head and body go out as written, not the body held for the
    // simulator's acknowledgement of the head (some 40 ms a request).
    http_.set_tcp_nodelay(true);
  }
  // The reply; "error" holds the transport failure or the HTTP status when not 200.
  Reply postBody(const std::string& body) {
    auto result = http_.Post("/unifiedAction.do", body, "application/x-www-form-urlencoded");
    if (!result) return {{"error", httplib::to_string(result.error())}};
    if (result->status != 200) return {{"error", "HTTP " + std::to_string(result->status)}};
    return readReply(result->body);
  }
  Reply postXml(const std::string& xml) { return postBody("requestXml=" + formEncode(xml)); }

private:
  httplib::SSLClient http_;
};

}  // namespace testenv
