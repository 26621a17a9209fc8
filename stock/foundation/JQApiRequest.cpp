/*
 * Builds the envelope of a partner request and writes it as JSON. The builder fills one
 * JQApiRequest step by step and turns the parameters into text at once, so the text signed later
 * is the very text that was stored. asMap() nests the env's own map and adds the sign; asJson()
 * wraps it and turns a JSON exception into an empty result. The channels live in the JQContext and
 * are read when the env is written, not when the request is built.
 */
#include "stock/foundation/JQApiRequest.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQDeviceExtension.h"
#include "stock/foundation/JQLog.h"
#include "stock/foundation/JQStringUtils.h"

namespace stock {
namespace {

// Turns empty text into an absent value, so that the env leaves the key out instead of carrying
// "".
std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

nlohmann::ordered_json JQEnv::asMap() const {
  nlohmann::ordered_json env = nlohmann::ordered_json::object();
  auto put = [&](const char* key, const std::optional<std::string>& value) {
    if (value) env[key] = *value;
  };
  put("os", os);
  put("osVersion", osVersion);
  put("ip", ip);
  put("token", token);
  put("clientVersion", clientVersion);
  put("serverVersion", serverVersion);
  put("hardware", hardware);
  // A channel changed after build() still shows up here; without a context both keys stay out,
  // whatever the fields hold.
  if (JQContext::exists()) {
    JQContext& context = JQContext::current();
    put("transaction", context.transactionChannel());
    put("distribute", context.distributeChannel());
  }
  return env;
}

std::optional<std::string> JQEnv::asJson() const {
  try {
    return asMap().dump();
  } catch (const nlohmann::json::exception& e) {
    JQ_LOG(std::string("JQEnv asJson error! ") + e.what());
    return std::nullopt;
  }
}

JQApiRequestBuilder JQApiRequest::newBuilder() { return JQApiRequestBuilder(); }

nlohmann::ordered_json JQApiRequest::asMap(const Encoder& encoder, std::string_view salt) const {
  nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
  if (data) envelope["data"] = encoder ? encoder(*data) : *data;
  envelope["env"] = env.asMap();
  // An explicit sign wins, even without data. Otherwise the sign covers the plain text, not the
  // encoder's output: data {"a":1} with salt xy is signed as the MD5 of {"a":1}xy.
  if (sign) {
    envelope["sign"] = *sign;
  } else if (data) {
    std::string signed_ = *data;
    signed_.append(salt);
    envelope["sign"] = JQStringUtils::jq_md5(signed_);
  }
  return envelope;
}

std::optional<std::string> JQApiRequest::asJson(const Encoder& encoder, std::string_view salt) const {
  try {
    // dump() throws on text that is not UTF-8, which an env value can bring in even when the data
    // text is fine.
    return asMap(encoder, salt).dump();
  } catch (const nlohmann::json::exception& e) {
    JQ_LOG(std::string("asJson error! ") + e.what());
    return std::nullopt;
  }
}

// Needs an existing JQContext, as current() is used without asking exists() first.
void JQApiRequestBuilder::setTransactionChannel(std::optional<std::string> channel) {
  JQContext::current().setTransactionChannel(std::move(channel));
}

void JQApiRequestBuilder::setDistributeChannel(std::optional<std::string> channel) {
  JQContext::current().setDistributeChannel(std::move(channel));
}

JQApiRequestBuilder& JQApiRequestBuilder::data(const nlohmann::json& parameters) {
  try {
    request_.data = parameters.dump();
    request_.dataUnwritable = false;
  } catch (const nlohmann::json::exception& e) {
    JQ_LOG(std::string("Json serialization error! ") + e.what());
    // Drops the text of an earlier data() call, so that old parameters can't travel in place of
    // the new ones; JQApi::send() reads the flag and answers with unwritableError().
    request_.data.reset();
    request_.dataUnwritable = true;
  }
  return *this;
}

JQApiRequestBuilder& JQApiRequestBuilder::osEnv(std::optional<std::string> value) {
  request_.env.os = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::osVersionEnv(std::optional<std::string> value) {
  request_.env.osVersion = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::ipEnv(std::optional<std::string> value) {
  request_.env.ip = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::tokenEnv(std::optional<std::string> value) {
  request_.env.token = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::clientVersionEnv(std::optional<std::string> value) {
  request_.env.clientVersion = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::serverVersionEnv(std::optional<std::string> value) {
  request_.env.serverVersion = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::hardwareEnv(std::optional<std::string> value) {
  request_.env.hardware = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::transactionEnv(std::optional<std::string> value) {
  request_.env.transaction = std::move(value);
  return *this;
}
JQApiRequestBuilder& JQApiRequestBuilder::distributeEnv(std::optional<std::string> value) {
  request_.env.distribute = std::move(value);
  return *this;
}
// Overwrites the fields it sets, so call it before overriding any of them; ip, token,
// serverVersion and data are left alone.
JQApiRequestBuilder& JQApiRequestBuilder::defaultEnv() {
  osEnv(nonEmpty(JQDeviceExtension::systemName()));
  osVersionEnv(nonEmpty(JQDeviceExtension::systemVersion()));
  if (kit::Runtime::exists()) clientVersionEnv(nonEmpty(kit::Runtime::current().bundle().version()));
  hardwareEnv(nonEmpty(JQDeviceExtension::jq_platformString()));
  if (JQContext::exists()) {
    JQContext& context = JQContext::current();
    transactionEnv(context.transactionChannel());
    distributeEnv(context.distributeChannel());
  }
  return *this;
}

JQApiRequestBuilder& JQApiRequestBuilder::sign(std::string value) {
  request_.sign = std::move(value);
  return *this;
}

}  // namespace stock
