/*
 * Checks the text that the API client puts on the wire and how it reads an answer. Fixed
 * parameters and a fixed env go through the request builder into JQApi, and the resulting envelope
 * of data, env and sign is compared character for character, as the body of a POST and inside the
 * URL of a GET. Further tests cover requests without parameters, the headers, the default env and
 * the success rule for responses. The channels are set through static calls, so a test that
 * expects them in env sets them before it builds.
 */
#include "kit/core/Bundle.h"
#include "kit/core/Json.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQApiRequestSerializer.h"

#include "../support/StockFixture.h"

#include <gtest/gtest.h>

namespace stock {
namespace {

using testing::StockTest;

constexpr char kSalt[] = "4817";
// Has to match both the values given in fixedRequest and the client's key order, because the tests
// compare text and not parsed JSON. The token is third here although fixedRequest sets it last.
constexpr char kEnv[] =
    R"({"os":"Linux","osVersion":"6.1","token":"tk-9","clientVersion":"1.0","hardware":"Simulator",)"
    R"("transaction":"sdk_vx","distribute":"sdk_vx"})";

struct EnvelopeCase {
  nlohmann::json parameters;
  const char* data;  // Base64 of the compact JSON text
  const char* sign;  // MD5 of the text and the salt
  const char* query; // the GET query's args value, percent-encoded
};

class ApiEnvelope : public StockTest {
protected:
  JQApiRequest fixedRequest(const nlohmann::json& parameters) {
    JQApiRequestBuilder::setTransactionChannel("sdk_vx");
    JQApiRequestBuilder::setDistributeChannel("sdk_vx");
    return JQApiRequest::newBuilder()
        .osEnv("Linux")
        .osVersionEnv("6.1")
        .clientVersionEnv("1.0")
        .hardwareEnv("Simulator")
        .tokenEnv("tk-9")
        .data(parameters)
        .build();
  }
};

// Computed independently from the texts, the salt and the env above.
TEST_F(ApiEnvelope, KnownEnvelopesSignsAndQueries) {
  // nlohmann::json sorts object keys, so the first row's text runs channel, memberId, token,
  // whatever order is written here. The Base64 and the sign depend on that order.
  const EnvelopeCase cases[] = {
      {{{"memberId", 1001}, {"token", "host-token"}, {"channel", "sdk_vx"}},
       "eyJjaGFubmVsIjoic2RrX3Z4IiwibWVtYmVySWQiOjEwMDEsInRva2VuIjoiaG9zdC10b2tlbiJ9",
       "bf246cadab0d8cae06e7a9b0c79e1164", nullptr},
      {{{"newNickName", "股民小王"}}, "eyJuZXdOaWNrTmFtZSI6IuiCoeawkeWwj+eOiyJ9", "929db9e1752a7119d7b3347054482770",
       nullptr},
      // "+", "/" and "=" of the Base64 are escaped in the query, as are the JSON's own marks.
      {{{"note", "~?价~"}}, "eyJub3RlIjoifj/ku7d+In0=", "e4b368bec58389c38f69ec0b67ec2d52",
       "%7B%22data%22%3A%22eyJub3RlIjoifj%2Fku7d%2BIn0%3D%22%2C%22env%22%3A%7B%22os%22%3A%22Linux%22%2C%22osVersion"
       "%22%3A%226.1%22%2C%22token%22%3A%22tk-9%22%2C%22clientVersion%22%3A%221.0%22%2C%22hardware%22%3A%22Simulator"
       "%22%2C%22transaction%22%3A%22sdk_vx%22%2C%22distribute%22%3A%22sdk_vx%22%7D%2C%22sign%22%3A%"
       "22e4b368bec58389c38f69ec0b67ec2d52%22%7D"},
  };
  JQApi api;
  for (const auto& c : cases) {
    JQApiRequest request = fixedRequest(c.parameters);
    std::string expected = std::string(R"({"data":")") + c.data + R"(","env":)" + kEnv + R"(,"sign":")" + c.sign + "\"}";

    auto post = api.buildRequest("/refresh/session", request, JQHttpPost);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->url, "http://127.0.0.1:7030/refresh/session");
    EXPECT_EQ(post->body, expected);

    auto get = api.buildRequest("/stock/detail", request, JQHttpGet);
    ASSERT_TRUE(get);
    EXPECT_TRUE(get->body.empty());
    // The literal checks the escaping without relying on kit::percentEncode; the comparison after
    // it also covers the rows that have no literal.
    if (c.query) {
      EXPECT_EQ(get->url, std::string("http://127.0.0.1:7030/stock/detail?args=") + c.query +
                              "&encrypted=yes&envelope=yes");
    }
    // An & inside the envelope would be escaped, so the first one in the URL ends the args value;
    // the 5 is the length of "args=".
    EXPECT_EQ(get->url.substr(get->url.find("args=") + 5, get->url.find('&') - get->url.find("args=") - 5),
              kit::percentEncode(expected));
  }
}

TEST_F(ApiEnvelope, WithoutParametersThereIsNoDataAndNoSign) {
  // Before the channels are set, and without a token: env holds only what is present.
  JQApiRequest request = JQApiRequest::newBuilder().osEnv("Linux").tokenEnv(std::nullopt).build();
  // Even with a salt passed in, an envelope without data carries no sign, and a missing token
  // leaves no key behind.
  EXPECT_EQ(request.asJson({}, kSalt), R"({"env":{"os":"Linux"}})");
  auto del = JQApi().buildRequest("/stock/favourite", request, JQHttpDelete);
  ASSERT_TRUE(del);
  EXPECT_EQ(del->method, kit::HttpMethod::Delete);
  EXPECT_TRUE(del->url.ends_with("&encrypted=no&envelope=yes")) << del->url;
  // A method number that JQApi does not know gives an empty result instead of falling back to some
  // method.
  EXPECT_FALSE(JQApi().buildRequest("/x", request, 7));
}

TEST_F(ApiEnvelope, EveryRequestCarriesTheVendorHeadersAndTheTimeOut) {
  auto put = JQApi().buildRequest("/member/nickName/modification", JQApiRequest::newBuilder().defaultEnv().build(),
                                  JQHttpPut);
  ASSERT_TRUE(put);
  EXPECT_EQ(put->headerValue("Accept"), "application/vnd.korvanel.api; envelope=no");
  EXPECT_EQ(put->headerValue("Content-Type"), "application/vnd.korvanel.api+encrypted; envelope=yes");
  EXPECT_EQ(put->headerValue("Accept-Encoding"), "gzip;q=1.0,compress;q=0.5");
  EXPECT_EQ(put->timeout, std::chrono::seconds(10));

  // A header already present is extended after a comma, so the caller's text/plain stays first in
  // the list.
  kit::HttpRequest existing;
  existing.header("Accept", "text/plain");
  JQApiRequestSerializer::addHeadersForRequest(existing);
  EXPECT_EQ(existing.headerValue("Accept"), "text/plain,application/vnd.korvanel.api; envelope=no");
}

TEST_F(ApiEnvelope, DefaultEnvNamesTheDeviceAndTheChannelsInOrder) {
  JQApiRequestBuilder::setTransactionChannel("sdk_vx");
  JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  auto env = JQApiRequest::newBuilder().defaultEnv().tokenEnv("t").build().env.asMap();
  std::vector<std::string> keys;
  // This relies on a map that does not sort its keys: sorting would put clientVersion first.
  // tokenEnv is called after defaultEnv, yet token still comes third.
  for (auto& [key, value] : env.items()) keys.push_back(key);
  // The fixture's bundle carries a version, so the client version is named too.
  EXPECT_EQ(keys, (std::vector<std::string>{"os", "osVersion", "token", "clientVersion", "hardware", "transaction",
                                            "distribute"}));
  EXPECT_EQ(env["os"], "Linux");
  EXPECT_EQ(env["clientVersion"], kit::Runtime::current().bundle().version());
}

TEST(JQApiResponse, SucceededNeedsSuccessOneAndCodeSuccess) {
  // Both conditions have to hold: code must be success, and the success field may be 1, true or
  // "1". A missing or null field, or a body that is not an object, reads as failure.
  const std::pair<const char*, bool> cases[] = {
      {R"({"code":"success","success":1})", true},
      {R"({"code":"success","success":true})", true},
      {R"({"code":"success","success":"1"})", true},
      {R"({"code":"FAIL","success":1})", false},
      {R"({"code":"success","success":0})", false},
      {R"({"code":"success","success":null})", false},
      {R"({"code":"success"})", false},
      {R"([1,2])", false},
      {R"(null)", false},
  };
  for (const auto& [body, succeeded] : cases)
    EXPECT_EQ(JQApiResponse::fromApiResponse(*kit::parseJson(body)).succeeded(), succeeded) << body;
  auto r = JQApiResponse::fromApiResponse(
      *kit::parseJson(R"({"code":"success","message":"好","success":1,"response":{"token":"x"}})"));
  EXPECT_EQ(r.message, "好");
  EXPECT_EQ(r.response["token"], "x");
}

}  // namespace
}  // namespace stock
