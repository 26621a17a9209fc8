/*
 * Builds requests, form bodies and failure responses, and looks headers up by name. form() fills
 * its body through formEncode(), while get() leaves method and body at their defaults. Both
 * headerValue() lookups compare through sameName(), the request scanning from the front and the
 * response from the back, so they differ when a name is repeated.
 */
#include "kit/net/HttpRequest.h"
#include "kit/net/HttpResponse.h"

#include <algorithm>

namespace kit {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, whatever the locale; other bytes must match exactly.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
  // The sizes are checked first because std::equal takes its length from a alone and would read
  // past a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

HttpRequest HttpRequest::get(std::string url) {
  HttpRequest r;
  r.url = std::move(url);
  return r;
}

HttpRequest HttpRequest::form(std::string url, const HttpFields& fields) {
  HttpRequest r;
  r.method = HttpMethod::Post;
  r.url = std::move(url);
  r.body = formEncode(fields);
  r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  return r;
}

// Appends without replacing: after form(), adding another Content-Type leaves two, and
// headerValue() still returns the first.
HttpRequest& HttpRequest::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

std::optional<std::string> HttpRequest::headerValue(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (sameName(key, name)) return value;
  return std::nullopt;
}

std::optional<std::string> HttpResponse::headerValue(std::string_view name) const {
  for (auto it = headers.rbegin(); it != headers.rend(); ++it)
    if (sameName(it->first, name)) return it->second;
  return std::nullopt;
}

HttpResponse HttpResponse::failure(HttpError error, std::string message) {
  HttpResponse r;
  r.error = error;
  r.message = std::move(message);
  return r;
}

std::string formEncode(const HttpFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    // Once one field is written, out holds at least its '=', even for an empty key. The fields (a,
    // 1) and (b, empty) give "a=1&b=".
    if (!out.empty()) out += '&';
    out += percentEncode(key);
    out += '=';
    out += percentEncode(value);
  }
  return out;
}

const char* toString(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
  }
  return "GET";
}

const char* toString(HttpError error) {
  switch (error) {
    case HttpError::None: return "none";
    case HttpError::TimedOut: return "timed out";
    case HttpError::CouldNotConnect: return "could not connect";
    case HttpError::TlsFailure: return "TLS failure";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::Other: return "other";
  }
  return "other";
}

}  // namespace kit
