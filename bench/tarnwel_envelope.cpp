// The payment envelope: writing and signing one request with a login-password block,
// and reading a reply of about 4 KB.
#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/shell/AppContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tarnwel;

struct App {
  kit::Runtime runtime;
  std::unique_ptr<AppContext> context;
  App() {
    AppContextOptions options;
    options.payment = PaymentSettings::defaults();
    DeviceFacts device;
    device.bundleIdentifier = "net.tarnwel.app";
    device.vendorIdentifier = "2B6F0C1E-8D4A-4F7E-9C3B-5A1D2E3F4A5B";
    device.ipAddress = [] { return std::string("192.168.1.20"); };
    options.device = std::move(device);
    options.timeZone = kit::TimeZone::china();
    options.reachability = std::make_unique<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
    context = std::make_unique<AppContext>(std::move(options));
  }
};

void BM_LoginEnvelopeWithRsaBlock(benchmark::State& state) {
  App app;
  const Dictionary user{{"mobileNo", "13800138000"}, {"token", "0123456789abcdef"}, {"customerId", "C100"}};
  const Fields login{{"application", "UserLogin"}, {"userName", "13800138000"}, {"password", "abc123"},
                     {"encodetype", "userpassword"}, {"token", "0000"}, {"phone", "13800138000"}};
  for (auto _ : state) {
    Fields request = login;
    auto envelope = TWLConnectionTool::parseRequestString(request, &user);
    if (!envelope.ok()) {
      state.SkipWithError(envelope.failure.c_str());
      break;
    }
    benchmark::DoNotOptimize(envelope.text);
  }
}
BENCHMARK(BM_LoginEnvelopeWithRsaBlock)->Unit(benchmark::kMicrosecond);

void BM_ReadReply4K(benchmark::State& state) {
  std::string data = "[";
  for (int i = 0; data.size() < 3800; ++i)
    data += (i ? "," : "") + std::string("{\"tradeTime\":\"20260101080000\",\"amount\":\"1050\",\"desc\":\"话费充值\"}");
  data += "]";
  const std::string reply = "<VxPay application=\"GetTradeRecordIn2.Rsp\" respCode=\"0000\" respDesc=\"查询成功\">"
                            "<totalCount>42</totalCount><data>" + data + "</data></VxPay>";
  state.counters["bytes"] = static_cast<double>(reply.size());
  for (auto _ : state) {
    auto dictionary = TWLConnectionTool::parseResponseStringToDic(reply);
    benchmark::DoNotOptimize(dictionary);
  }
}
BENCHMARK(BM_ReadReply4K)->Unit(benchmark::kMicrosecond);

}  // namespace
