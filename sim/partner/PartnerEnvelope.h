#pragma once
// The partner API's side of the wire: the request envelope as it arrives (in the query
// of a GET or DELETE, as the body of a POST or PUT), its checks (env keys, Base64 data,
// sign), and the answer object written back.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sim::partner {

// A result code and the text shown to the user with it.
struct AnswerCode {
  const char* code;
  const char* message;
};

inline constexpr AnswerCode kSuccess{"success", "操作成功"};
// Refusals of the envelope, the same on every path.
inline constexpr AnswerCode kBadEnvelope{"BAD_ENVELOPE", "请求格式错误"};
inline constexpr AnswerCode kBadContentType{"UNSUPPORTED_MEDIA_TYPE", "不支持的请求类型"};
inline constexpr AnswerCode kSignError{"SIGN_ERROR", "签名错误"};
inline constexpr AnswerCode kTokenInvalid{"TOKEN_INVALID", "登录已失效，请重新登录"};
inline constexpr AnswerCode kNotFound{"NOT_FOUND", "接口不存在"};
inline constexpr AnswerCode kMethodNotAllowed{"METHOD_NOT_ALLOWED", "请求方法不支持"};
// Refusals of a request's data.
inline constexpr AnswerCode kParamError{"PARAM_ERROR", "请求参数错误"};
inline constexpr AnswerCode kNickNameInvalid{"NICKNAME_INVALID", "昵称须为1到16个字"};
inline constexpr AnswerCode kMemberAuthFailed{"MEMBER_AUTH_FAILED", "会员身份验证失败"};
inline constexpr AnswerCode kStockNotFound{"STOCK_NOT_FOUND", "股票不存在"};
inline constexpr AnswerCode kOrderNotFound{"ORDER_NOT_FOUND", "订单不存在"};
inline constexpr AnswerCode kOrderNotSellable{"ORDER_NOT_SELLABLE", "该订单当前不可卖出"};
inline constexpr AnswerCode kSystemBusy{"SYSTEM_BUSY", "系统繁忙，请稍后再试"};
// A money request that repeats one carried out moments ago (its message then says when
// the same request is carried out again). Only the repeat is refused; the first one stands.
inline constexpr AnswerCode kRepeatedRequest{"REPEATED_REQUEST", "重复的请求，本次未执行"};

// The media type of every answer, also of refusals.
inline constexpr const char* kAnswerContentType = "application/vnd.korvanel.api; envelope=no";
// The media type every request must name in Content-Type.
inline constexpr const char* kRequestContentType = "application/vnd.korvanel.api+encrypted; envelope=yes";

// One answer: the HTTP status and the JSON object {"code", "message", "success",
// "response"}.
struct Answer {
  int status = 200;
  nlohmann::json body;
  // A page or a picture instead of a JSON answer: its bytes under this media type.
  std::string contentType;
  std::string content;
  // No answer at all: the connection is closed before any byte of one, and the client
  // cannot tell whether the request was carried out until it looks.
  bool unanswered = false;

  bool succeeded() const;
};

// Status 200, success 1, code "success", the payload under "response".
Answer successAnswer(nlohmann::json response = nlohmann::json::object());
// success 0 with the code and message, no "response".
Answer failureAnswer(AnswerCode code, int status = 200);

// A request envelope that passed every check.
struct ReceivedEnvelope {
  // The decoded data text and its JSON object; absent when the request has no data.
  std::optional<std::string> dataText;
  nlohmann::json data = nlohmann::json::object();
  // The env fields as they came, all strings.
  std::map<std::string, std::string> env;

  bool hasData() const { return dataText.has_value(); }
  // The env's token, or "" when it carries none.
  std::string token() const;
};

struct EnvelopeResult {
  std::optional<ReceivedEnvelope> envelope;  // set when every check passed
  Answer refusal;                            // otherwise the answer to give
  std::string problem;                       // and why, for the log (no secrets)
};

// Query fields of a GET or DELETE by name; a name may repeat.
using QueryFields = std::multimap<std::string, std::string>;

// The envelope of a GET or DELETE: exactly one each of "args" (the envelope object's
// JSON text), "envelope" ("yes") and "encrypted" ("yes" with data, "no" without).
EnvelopeResult readQueryEnvelope(const QueryFields& query, std::string_view salt);
// The envelope of a POST or PUT: the body is the envelope object's JSON text.
EnvelopeResult readBodyEnvelope(std::string_view body, std::string_view salt);
// Checks the envelope object itself: only the keys "data", "env" and "sign"; "env" an
// object of string values under the nine env keys, with "os", "osVersion" and
// "hardware" present (the device always reports them); "data", when present, the standard Base64 of
// UTF-8 JSON text of an object, and "sign" then the lower-case hex MD5 of that text
// followed by the salt; no "sign" without "data".
EnvelopeResult checkEnvelope(const nlohmann::json& envelope, std::string_view salt);

// Whether a Content-Type header names the request media type (case and spaces around
// the parameters do not matter).
bool isRequestContentType(std::string_view header);

// Strict standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks); nothing
// when the text is not exactly that.
std::optional<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);
// 32 lower-case hex digits of the MD5 of the bytes.
std::string md5Hex(std::string_view bytes);
// 64 lower-case hex digits of the SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);
// Parses JSON text whose arrays and objects nest at most maxDepth deep; nothing when
// the text is not JSON or nests deeper.
std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth = 32);

}  // namespace sim::partner
