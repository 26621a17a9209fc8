#pragma once
// An HTTP request as a value: method, URL, headers, body bytes and a time-out.
// Form posts are built from ordered key/value pairs with every byte outside the
// unreserved set percent-encoded, so '+', '&', '=' and non-ASCII text in a value
// reach the server as they were given.
#include "kit/core/Encoding.h"
#include "kit/core/Time.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

enum class HttpMethod { Get, Post, Put, Delete };

// Header or form fields, in the order they are sent.
using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpFields headers;
  std::string body;  // bytes, sent as they are
  // Limit for the whole exchange, connecting included; unset takes the client's default.
  std::optional<Duration> timeout{};

  static HttpRequest get(std::string url);
  // A POST whose body is the form encoding of the fields, with its content type.
  static HttpRequest form(std::string url, const HttpFields& fields);

  // Adds a header (kept in order; names compare without case on the server).
  HttpRequest& header(std::string name, std::string value);
  // The first header of that name, compared without case.
  std::optional<std::string> headerValue(std::string_view name) const;
};

// application/x-www-form-urlencoded: key=value pairs joined by '&', both sides encoded.
std::string formEncode(const HttpFields& fields);

const char* toString(HttpMethod method);

}  // namespace kit
