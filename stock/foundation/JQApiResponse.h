#pragma once
// One answer of the partner API: the HTTP status, the result "code" ("success" on
// success), the "message" for the user, the "success" flag and the "response" payload.
// Requests that end without an acceptable reply get one of the shared error answers,
// which are single objects: callers may compare by address. A request that never went
// out (the network known to be down, parameters that could not be written) gets an
// answer of its own kind: nothing reached the service, so nothing was carried out, and
// a caller that moves money treats it as not made, not as an answer lost on the way.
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

  // "CLIENT_ERROR" / "网络连接不稳定，请重试": the request went out and no HTTP response
  // arrived.
  static const JQApiResponse& clientError();
  // "SERVER_ERROR" / "服务暂时不可用": a response arrived that could not be accepted.
  static const JQApiResponse& serverError();
  // "CLIENT_ERROR" / "网络连接不稳定，请重试" for a request kept back because the network is
  // known to be down.
  static const JQApiResponse& unreachableError();
  // "CLIENT_ERROR" / "请求内容有误，未能发出" for a request kept back because its parameters
  // could not be written (the network is not to blame).
  static const JQApiResponse& unwritableError();

  // A client error of any of the three kinds ("CLIENT_ERROR").
  bool isClientError() const { return this == &clientError() || notSent(); }
  // The request never went out: the service did not see it.
  bool notSent() const { return this == &unreachableError() || this == &unwritableError(); }
  // The request went out and no answer of the service's came, so a request that moves
  // money may have been carried out all the same.
  bool replyLost() const { return this == &clientError() || this == &serverError(); }
};

}  // namespace stock
