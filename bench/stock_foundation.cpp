// Speed of the stock module's foundation: the daily refill of the stock index, a search
// over it, and building a signed request envelope.
#include "kit/core/Runtime.h"
#include "stock/foundation/JQApi.h"
#include "stock/foundation/JQApiRequestSerializer.h"
#include "stock/foundation/JQContext.h"
#include "stock/foundation/JQStockDBManager.h"
#include "tests/stock/support/ScriptedTransport.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using stock::testing::ScriptedTransport;

constexpr int kStocks = 5000;

nlohmann::json listedStocks() {
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < kStocks; ++i) {
    int market = i % 2;
    std::string code = (market == 0 ? "60" : "00") + std::to_string(1000 + i);
    items.push_back({{"stockMarket", market}, {"stockCode", code}, {"stockName", "股票" + std::to_string(i)},
                     {"pinyin", "GP" + std::to_string(i)}});
  }
  return items;
}

// A module on the virtual clock whose partner lists 5,000 stocks.
struct Module {
  kit::Runtime runtime;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  stock::JQContext context{stock::JQContextOptions{
      transport, [] { return std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi); }}};

  Module() {
    stock::JQApi::start();
    transport->answer("GET", "/stocks", ScriptedTransport::ok({{"items", listedStocks()}}));
  }
  void refill() {
    context.database().syncStockDatabase();
    runtime.drain();
  }
};

// A day's refill: the request, the 5,000-item answer read and every row written in one
// transaction. The first iteration inserts, later ones (one day later each) update.
void BM_DailyRefillOf5000Stocks(benchmark::State& state) {
  Module module;
  for (auto _ : state) {
    state.PauseTiming();
    module.runtime.advance(std::chrono::hours(24));
    state.ResumeTiming();
    module.refill();
  }
  if (module.transport->count("GET", "/stocks") != static_cast<size_t>(state.iterations()))
    state.SkipWithError("a refill was skipped");
}
BENCHMARK(BM_DailyRefillOf5000Stocks)->Unit(benchmark::kMillisecond);

// The first refill of a fresh installation: creating the file and inserting every row.
void BM_FirstRefillOf5000Stocks(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      Module module;
      state.ResumeTiming();
      module.refill();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstRefillOf5000Stocks)->Unit(benchmark::kMillisecond);

void BM_SearchOver5000Stocks(benchmark::State& state) {
  Module module;
  module.refill();
  size_t found = 0;
  for (auto _ : state) {
    auto stocks = module.context.database().queryStock("6012");
    found = stocks ? stocks->size() : 0;
    benchmark::DoNotOptimize(stocks);
  }
  if (found == 0) state.SkipWithError("the search found nothing");
}
BENCHMARK(BM_SearchOver5000Stocks)->Unit(benchmark::kMicrosecond);

// The envelope of a price poll for 24 stocks with its Base64 data and sign.
void BM_EnvelopeWithSign(benchmark::State& state) {
  Module module;
  stock::JQApiRequestBuilder::setTransactionChannel("sdk_vx");
  stock::JQApiRequestBuilder::setDistributeChannel("sdk_vx");
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 24; ++i) items.push_back({{"stockMarket", i % 2}, {"stockCode", std::to_string(600000 + i)}});
  nlohmann::json parameters = {{"items", items}};
  const std::string salt = module.context.partner().salt;
  for (auto _ : state) {
    auto request = stock::JQApiRequest::newBuilder().defaultEnv().data(parameters).tokenEnv("session-token").build();
    auto json = request.asJson([](std::string_view data) { return stock::JQApiRequestSerializer::base64(data); }, salt);
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_EnvelopeWithSign)->Unit(benchmark::kMicrosecond);

}  // namespace
