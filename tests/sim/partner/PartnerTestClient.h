#pragma once
// A small envelope writer for the partner simulator's tests only: it builds requests
// the way the stock module does (env, Base64 data, lower-case MD5 sign over the data
// text and the salt; the envelope in the query of a GET or DELETE and as the body of a
// POST or PUT; the vendor headers) and sends them over loopback.
#include "sim/PartnerMemberToken.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace partnertest {

using nlohmann::json;

inline std::string base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

inline std::string md5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  std::string out;
  char buffer[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", digest[i]);
    out += buffer;
  }
  return out;
}

// Percent-encoding of a query value: only ASCII letters, digits and "-._~" stay.
inline std::string percentEncode(const std::string& text) {
  std::string out;
  char buffer[4];
  for (unsigned char c : text) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

// A member token as the payment service hands it out, under the shared default key.
inline std::string memberToken(int memberId) {
  return sim::issuePartnerMemberToken(memberId, sim::kDefaultPartnerMemberKey).value_or("");
}

inline json defaultEnv(const std::string& token = "") {
  json env = {{"os", "Linux"},        {"osVersion", "6.1"},      {"clientVersion", "1.0.0"},
              {"hardware", "x86_64"}, {"transaction", "sdk_vx"}, {"distribute", "sdk_vx"}};
  if (!token.empty()) env["token"] = token;
  return env;
}

// The envelope object of a request with the data (or none) and the token (or none).
inline json envelopeOf(const std::optional<json>& data, const std::string& token, const std::string& salt) {
  json envelope = {{"env", defaultEnv(token)}};
  if (data) {
    std::string text = data->dump();
    envelope["data"] = base64(text);
    envelope["sign"] = md5(text + salt);
  }
  return envelope;
}

inline std::string queryOf(const json& envelope, bool hasData) {
  return "args=" + percentEncode(envelope.dump()) + "&encrypted=" + (hasData ? "yes" : "no") + "&envelope=yes";
}

struct Reply {
  int status = 0;  // 0 when no HTTP answer came
  std::string contentType;
  json body;

  bool succeeded() const { return body.is_object() && body.value("success", 0) == 1 && code() == "success"; }
  std::string code() const { return body.is_object() ? body.value("code", std::string()) : std::string(); }
  const json& response() const { return body.at("response"); }
};

class Client final {
public:
  Client(int port, std::string salt) : http_("127.0.0.1", port), salt_(std::move(salt)) {
    http_.set_url_encode(false);
    http_.set_read_timeout(10, 0);
    // A request's head and body go out as written, not the body held for the
    // simulator's acknowledgement of the head (some 40 ms a request).
    http_.set_tcp_nodelay(true);
  }

  const std::string& salt() const { return salt_; }

  // A request as the stock module sends it.
  Reply send(const std::string& method, const std::string& path, const std::optional<json>& data = std::nullopt,
             const std::string& token = "") {
    json envelope = envelopeOf(data, token, salt_);
    return sendEnvelope(method, path, envelope, data.has_value());
  }

  // A request with an envelope object made by the caller.
  Reply sendEnvelope(const std::string& method, const std::string& path, const json& envelope, bool encrypted) {
    if (method == "GET" || method == "DELETE") return raw(method, path + "?" + queryOf(envelope, encrypted), "");
    return raw(method, path, envelope.dump());
  }

  // Any bytes: target (path and query) and body as given.
  Reply raw(const std::string& method, const std::string& target, const std::string& body,
            const std::string& contentType = "application/vnd.korvanel.api+encrypted; envelope=yes") {
    httplib::Request request;
    request.method = method;
    request.path = target;
    request.body = body;
    request.headers = {{"Accept", "application/vnd.korvanel.api; envelope=no"},
                       {"Accept-Encoding", "gzip;q=1.0,compress;q=0.5"}};
    if (!contentType.empty()) request.headers.emplace("Content-Type", contentType);
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    Reply reply;
    if (!http_.send(request, response, error)) return reply;
    reply.status = response.status;
    reply.contentType = response.get_header_value("Content-Type");
    reply.body = json::parse(response.body, nullptr, false);
    return reply;
  }

private:
  httplib::Client http_;
  std::string salt_;
};

}  // namespace partnertest
