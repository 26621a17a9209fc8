#pragma once
// One answer of the partner API: the HTTP status, the result "code" ("success" on
// success), the "message" for the user, the "success" flag and the "response" payload.
// Requests that end without an acceptable reply get one of the shared error answers,
// which are single objects: callers may compare by address. A change made for the member
// gets one of its own pair, whose words say its outcome is not known. A request that never went
// out (the network known to be down, parameters that could not be written) gets an
// answer of its own kind: nothing reached the service, so nothing was carried out, and
// a caller that moves money treats it as not made, not as an answer lost on the way.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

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

  // The same two for a change made for the member (a POST, PUT or DELETE carrying the
  // member's token): no answer of the service's came, so the change may have been made
  // all the same. A gateway's 5xx is no refusal of the service's either. Their words say
  // the outcome is not known, never that it failed: "CLIENT_ERROR" /
  // "网络连接不稳定，操作结果未知" and "SERVER_ERROR" / "服务暂时无应答，操作结果未知".
  static const JQApiResponse& writeClientError();
  static const JQApiResponse& writeServerError();
  // The lost answer of a request: the write's words for a change made for the member;
  // httpResponse: some HTTP response came (a 5xx, a reply that could not be read).
  static const JQApiResponse& lost(bool memberWrite, bool httpResponse);

  // A client error of any kind ("CLIENT_ERROR").
  bool isClientError() const { return this == &clientError() || this == &writeClientError() || notSent(); }
  // The request never went out: the service did not see it.
  bool notSent() const { return this == &unreachableError() || this == &unwritableError(); }
  // The request went out and no answer of the service's came, so a request that moves
  // money may have been carried out all the same.
  bool replyLost() const {
    return this == &clientError() || this == &serverError() || this == &writeClientError() ||
           this == &writeServerError();
  }
};

}  // namespace stock
