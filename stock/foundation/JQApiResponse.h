#pragma once
// One answer of the partner API: the HTTP status, the result "code" ("success" on
// success), the "message" for the user, the "success" flag and the "response" payload.
// Requests that end without an acceptable reply get one of the two shared error
// answers, which are single objects: callers may compare by address.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace stock {

struct JQApiResponse {
  int32_t statusCode = 0;
  std::string code;
  std::string message;
  int32_t success = 0;
  nlohmann::json response;  // null when the answer carries none

  // "success" is 1 and "code" is "success".
  bool succeeded() const { return success == 1 && code == "success"; }

  // Reads "code", "message", "success" (a number, a boolean or numeric text) and
  // "response" of a parsed reply; a reply that is no object reads as empty.
  static JQApiResponse fromApiResponse(nlohmann::json reply);

  // "CLIENT_ERROR" / "网络连接不稳定，请重试": no HTTP response arrived.
  static const JQApiResponse& clientError();
  // "SERVER_ERROR" / "服务暂时不可用": a response arrived that could not be accepted.
  static const JQApiResponse& serverError();
  bool isClientError() const { return this == &clientError(); }
  // One of the two shared error answers: no answer of the service's came, so a request
  // that moves money may have been carried out all the same.
  bool replyLost() const { return this == &clientError() || this == &serverError(); }
};

}  // namespace stock
