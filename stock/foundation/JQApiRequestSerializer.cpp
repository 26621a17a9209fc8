/*
 * Builds a request in one pass: the method name and the envelope are checked first, and an
 * HttpRequest is filled in only when both hold. The default headers go on first, then the
 * envelope's JSON text goes into the query or the body, and the vendor headers are merged in last.
 * The salt is handed to the envelope while its text is written.
 */
#include "stock/foundation/JQApiRequestSerializer.h"

#include "kit/core/Runtime.h"
#include "kit/core/Bundle.h"
#include "kit/core/Encoding.h"

#include <algorithm>
#include <cctype>

namespace stock {
namespace {

// Header names compare without regard to case. The size check comes first because std::equal reads
// as many characters of b as a has.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values other than EOF, so a char above 0x7F
           // has to pass through unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Joins the value to the first header of that name: an Accept of "a/b" becomes "a/b,c/d". Without
// such a header it adds one. A second call with the same value repeats it.
void appendHeader(kit::HttpRequest& request, std::string_view name, std::string_view value) {
  for (auto& [n, v] : request.headers) {
    if (sameName(n, name)) {
      v += ",";
      v.append(value);
      return;
    }
  }
  request.headers.emplace_back(std::string(name), std::string(value));
}

// What every request of the client starts with: the preferred languages and who asks.
void addDefaultHeaders(kit::HttpRequest& request) {
  request.header("Accept-Language", "zh-Hans-CN;q=1");
  std::string version = kit::Runtime::exists() ? kit::Runtime::current().bundle().version() : std::string();
  request.header("User-Agent", "Tarnwel/" + (version.empty() ? std::string("1.0") : version));
}

// The match is exact, so "get" in lower case gives nothing and no request is built.
std::optional<kit::HttpMethod> methodNamed(std::string_view method) {
  if (method == "GET") return kit::HttpMethod::Get;
  if (method == "POST") return kit::HttpMethod::Post;
  if (method == "PUT") return kit::HttpMethod::Put;
  if (method == "DELETE") return kit::HttpMethod::Delete;
  return std::nullopt;
}

}  // namespace

std::string JQApiRequestSerializer::base64(std::string_view bytes) { return kit::base64Encode(bytes); }

std::optional<kit::HttpRequest> JQApiRequestSerializer::requestWithMethod(std::string_view method,
                                                                          std::string_view url,
                                                                          const JQApiRequest& parameters) const {
  auto httpMethod = methodNamed(method);
  if (!httpMethod) return std::nullopt;
  auto args = parameters.asJson([](std::string_view data) { return base64(data); }, salt_);
  if (!args) return std::nullopt;

  kit::HttpRequest request;
  request.method = *httpMethod;
  request.url = std::string(url);
  addDefaultHeaders(request);
  if (*httpMethod == kit::HttpMethod::Get || *httpMethod == kit::HttpMethod::Delete) {
    // Sorted by name, each value percent-encoded but for letters, digits and -._~
    std::string query = "args=" + kit::percentEncode(*args) + "&encrypted=" + (parameters.data ? "yes" : "no") +
                        "&envelope=yes";
    // A URL ending in "/list" goes on with "?args=", one ending in "/list?a=1" with "&args=", so
    // an existing query is kept.
    request.url += request.url.find('?') == std::string::npos ? "?" : "&";
    request.url += query;
  } else {
    request.body = std::move(*args);
  }
  addHeadersForRequest(request);
  return request;
}

void JQApiRequestSerializer::addHeadersForRequest(kit::HttpRequest& request) {
  appendHeader(request, "Accept", "application/vnd.korvanel.api; envelope=no");
  appendHeader(request, "Content-Type", "application/vnd.korvanel.api+encrypted; envelope=yes");
  appendHeader(request, "Accept-Encoding", "gzip;q=1.0,compress;q=0.5");
}

}  // namespace stock
