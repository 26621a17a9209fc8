/*
 * Turns a parsed reply into a JQApiResponse and holds the shared error answers. Each error is a
 * function-local static, built once at its first use even when several threads ask, and returned
 * by reference. A copy of one no longer passes the address checks of the struct, such as
 * replyLost().
 */
#include "stock/foundation/JQApiResponse.h"

#include "stock/foundation/JQValue.h"

namespace stock {

JQApiResponse JQApiResponse::fromApiResponse(nlohmann::json reply) {
  JQApiResponse r;
  // A code that cannot be read as text becomes empty, which makes succeeded() false. statusCode is
  // not read from the reply and stays 0.
  r.code = jqvalue::text(jqvalue::field(reply, "code")).value_or("");
  r.message = jqvalue::text(jqvalue::field(reply, "message")).value_or("");
  r.success = jqvalue::intValue(jqvalue::field(reply, "success"));
  if (reply.is_object()) {
    auto it = reply.find("response");
    if (it != reply.end()) r.response = std::move(*it);
  }
  return r;
}

const JQApiResponse& JQApiResponse::clientError() {
  // Immutable answers shared for the life of the process.
  static const JQApiResponse error{0, "CLIENT_ERROR", "网络连接不稳定，请重试", 0, nullptr};
  return error;
}

const JQApiResponse& JQApiResponse::serverError() {
  static const JQApiResponse error{0, "SERVER_ERROR", "服务暂时不可用", 0, nullptr};
  return error;
}

const JQApiResponse& JQApiResponse::writeClientError() {
  static const JQApiResponse error{0, "CLIENT_ERROR", "网络连接不稳定，操作结果未知", 0, nullptr};
  return error;
}

const JQApiResponse& JQApiResponse::writeServerError() {
  static const JQApiResponse error{0, "SERVER_ERROR", "服务暂时无应答，操作结果未知", 0, nullptr};
  return error;
}

const JQApiResponse& JQApiResponse::lost(bool memberWrite, bool httpResponse) {
  if (!memberWrite) return httpResponse ? serverError() : clientError();
  return httpResponse ? writeServerError() : writeClientError();
}

// Has the words of clientError() but is an object of its own, since notSent() tells the two apart
// by address.
const JQApiResponse& JQApiResponse::unreachableError() {
  static const JQApiResponse error{0, "CLIENT_ERROR", "网络连接不稳定，请重试", 0, nullptr};
  return error;
}

const JQApiResponse& JQApiResponse::unwritableError() {
  static const JQApiResponse error{0, "CLIENT_ERROR", "请求内容有误，未能发出", 0, nullptr};
  return error;
}

}  // namespace stock
