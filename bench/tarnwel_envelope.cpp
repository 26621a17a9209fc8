// The payment envelope: writing and signing one request with a login-password block,
// and reading a reply of about 4 KB. The floor is the bare RSA-1024 public operation
// (a prepared EVP context, PKCS #1 v1.5 padding, nothing else) measured in the same
// run; BM_EnvelopeOverRsaFloor times the two alternately and reports their ratio.
// Target: the envelope within twice the floor.
#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLConnectionTool.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace tarnwel;

// The request layer alone, as the application sets it up: on the real clock, so that
// the work it hands to a background queue (writing the next block of trace numbers)
// runs there, beside the requests, as in the application.
struct App {
  kit::Runtime runtime{kit::RuntimeOptions{.mode = kit::RunLoop::Mode::Real}};
  std::unique_ptr<ServiceContext> context;
  App() {
    ServiceContextOptions options;
    options.payment = PaymentSettings::defaults();
    DeviceFacts device;
    device.bundleIdentifier = "net.tarnwel.app";
    device.vendorIdentifier = "2B6F0C1E-8D4A-4F7E-9C3B-5A1D2E3F4A5B";
    device.ipAddress = [] { return std::string("192.168.1.20"); };
    options.device = std::move(device);
    options.timeZone = kit::TimeZone::china();
    options.reachability = std::make_unique<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
    context = std::make_unique<ServiceContext>(std::move(options));
  }
};

const Dictionary kEnvUser{{"mobileNo", "13800138000"}, {"token", "0123456789abcdef"}, {"customerId", "C100"}};
const Fields kEnvLogin{{"application", "UserLogin"}, {"userName", "13800138000"}, {"password", "abc123"},
                       {"encodetype", "userpassword"}, {"token", "0000"}, {"phone", "13800138000"}};

// The login key with an encryption context prepared once: the RSA floor.
struct EnvBareRsa {
  EVP_PKEY* key = nullptr;
  EVP_PKEY_CTX* ctx = nullptr;
  std::string plain = "00000000" "06" "abc123" "20260101" "080000" "13800138000";
  EnvBareRsa() {
    std::FILE* file = std::fopen(PaymentSettings::defaults().loginKey.c_str(), "rb");
    if (!file) return;
    key = PEM_read_PUBKEY(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    if (!key) return;
    ctx = EVP_PKEY_CTX_new(key, nullptr);
    if (ctx && (EVP_PKEY_encrypt_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) != 1)) {
      EVP_PKEY_CTX_free(ctx);
      ctx = nullptr;
    }
  }
  ~EnvBareRsa() {
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
  }
  bool encrypt() {
    unsigned char out[256];
    size_t length = sizeof out;
    bool ok = EVP_PKEY_encrypt(ctx, out, &length, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) == 1;
    benchmark::DoNotOptimize(out);
    return ok;
  }
};

void BM_LoginEnvelopeWithRsaBlock(benchmark::State& state) {
  App app;
  for (auto _ : state) {
    Fields request = kEnvLogin;
    auto envelope = TWLConnectionTool::parseRequestString(request, &kEnvUser);
    if (!envelope.ok()) {
      state.SkipWithError(envelope.failure.c_str());
      break;
    }
    benchmark::DoNotOptimize(envelope.text);
  }
}
BENCHMARK(BM_LoginEnvelopeWithRsaBlock)->Unit(benchmark::kMicrosecond);

void BM_BareRsa1024PublicEncrypt(benchmark::State& state) {
  EnvBareRsa rsa;
  if (!rsa.ctx) {
    state.SkipWithError("the test login key cannot be read");
    return;
  }
  for (auto _ : state) {
    if (!rsa.encrypt()) {
      state.SkipWithError("RSA encryption failed");
      break;
    }
  }
}
BENCHMARK(BM_BareRsa1024PublicEncrypt)->Unit(benchmark::kMicrosecond);

// The envelope and the floor timed alternately in one loop, so both see the same
// machine load; ratio = envelope / floor.
void BM_EnvelopeOverRsaFloor(benchmark::State& state) {
  App app;
  EnvBareRsa rsa;
  if (!rsa.ctx) {
    state.SkipWithError("the test login key cannot be read");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration envelopeTime{}, floorTime{};
  int64_t rounds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Fields request = kEnvLogin;
    auto envelope = TWLConnectionTool::parseRequestString(request, &kEnvUser);
    auto t1 = Clock::now();
    bool ok = rsa.encrypt();
    auto t2 = Clock::now();
    if (!envelope.ok() || !ok) {
      state.SkipWithError("the envelope or the bare encryption failed");
      break;
    }
    benchmark::DoNotOptimize(envelope.text);
    envelopeTime += t1 - t0;
    floorTime += t2 - t1;
    ++rounds;
  }
  if (rounds == 0) return;
  const double envelopeUs = std::chrono::duration<double, std::micro>(envelopeTime).count() / double(rounds);
  const double floorUs = std::chrono::duration<double, std::micro>(floorTime).count() / double(rounds);
  state.counters["envelope_us"] = envelopeUs;
  state.counters["floor_us"] = floorUs;
  state.counters["ratio"] = envelopeUs / floorUs;
}
BENCHMARK(BM_EnvelopeOverRsaFloor)->Unit(benchmark::kMicrosecond);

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
