#pragma once
// What came back for a request: either a response from the server (any status,
// 4xx and 5xx included, with error None) or a transport failure with a message.
#include "kit/net/HttpRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

enum class HttpError {
  None,             // the server answered; see status
  TimedOut,         // the request's time-out passed first
  CouldNotConnect,  // refused, unreachable, or the host name did not resolve
  TlsFailure,       // handshake failed or the server's certificate was not trusted
  Cancelled,        // cancelled by the caller
  Other,            // anything else (bad URL, bad header, broken reply...)
};

struct HttpResponse {
  int status = 0;  // 0 when no response arrived
  HttpFields headers;
  std::string contentType;
  std::string body;
  HttpError error = HttpError::None;
  std::string message;  // what went wrong, empty when error is None

  bool ok() const { return error == HttpError::None; }
  // The last header of that name, compared without case.
  std::optional<std::string> headerValue(std::string_view name) const;

  static HttpResponse failure(HttpError error, std::string message);
};

const char* toString(HttpError error);

}  // namespace kit
