#pragma once
// The envelope every partner request carries: the business parameters as compact JSON
// text ("data"), the caller's environment ("env") and the sign, the lower-case MD5 of
// the data text followed by the salt. Built with JQApiRequestBuilder:
//   JQApiRequest::newBuilder().defaultEnv().data(params).tokenEnv(token).build()
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stock {

class JQApiRequestBuilder;

// What the caller's device and session say about a request. Absent fields are left out.
struct JQEnv {
  std::optional<std::string> os;
  std::optional<std::string> osVersion;
  std::optional<std::string> ip;
  std::optional<std::string> token;
  std::optional<std::string> clientVersion;
  std::optional<std::string> serverVersion;
  std::optional<std::string> hardware;
  std::optional<std::string> transaction;
  std::optional<std::string> distribute;

  // The env object: os, osVersion, ip, token, clientVersion, serverVersion, hardware
  // when present, then "transaction" and "distribute" from the module-wide channels
  // as they are set at this moment (the fields of the same names are not read): every
  // request carries the channels, money requests too.
  nlohmann::ordered_json asMap() const;
  std::optional<std::string> asJson() const;
};

struct JQApiRequest {
  // Applied to the data text before it travels (the serializer's Base64).
  using Encoder = std::function<std::string(std::string_view)>;

  std::optional<std::string> data;
  std::optional<std::string> sign;
  JQEnv env;
  // The parameters given could not be written as JSON: the request must not go out.
  bool dataUnwritable = false;

  static JQApiRequestBuilder newBuilder();

  // The envelope object: "data" (encoded when an encoder is given), "env", and "sign"
  // (the explicit one, else the MD5 of the plain data text and the salt; none without
  // data).
  nlohmann::ordered_json asMap(const Encoder& encoder, std::string_view salt) const;
  std::optional<std::string> asJson(const Encoder& encoder, std::string_view salt) const;
};

class JQApiRequestBuilder final {
public:
  // The channels every env carries from now on ("transaction" and "distribute").
  static void setTransactionChannel(std::optional<std::string> channel);
  static void setDistributeChannel(std::optional<std::string> channel);

  // The compact JSON text of the parameters. Parameters that cannot be written (text
  // that is not UTF-8) are logged and mark the request as unwritable.
  JQApiRequestBuilder& data(const nlohmann::json& parameters);
  JQApiRequestBuilder& osEnv(std::optional<std::string> value);
  JQApiRequestBuilder& osVersionEnv(std::optional<std::string> value);
  JQApiRequestBuilder& ipEnv(std::optional<std::string> value);
  JQApiRequestBuilder& tokenEnv(std::optional<std::string> value);
  JQApiRequestBuilder& clientVersionEnv(std::optional<std::string> value);
  JQApiRequestBuilder& serverVersionEnv(std::optional<std::string> value);
  JQApiRequestBuilder& hardwareEnv(std::optional<std::string> value);
  JQApiRequestBuilder& transactionEnv(std::optional<std::string> value);
  JQApiRequestBuilder& distributeEnv(std::optional<std::string> value);
  // The device's system and model, the application's version and the channels.
  JQApiRequestBuilder& defaultEnv();
  JQApiRequestBuilder& sign(std::string value);
  JQApiRequest build() const { return request_; }

private:
  JQApiRequest request_;
};

}  // namespace stock
