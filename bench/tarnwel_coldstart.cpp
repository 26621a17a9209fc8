// Cold start of the application to its home screen, headless, against the payment
// simulator in this process: the Runtime, the user interface and device services, the
// application context with its screens, the shell's start-up, the screen settled and
// shown by the console. The clock is virtual, so the launch picture's deliberate
// two-second hold is not counted. first_run_ms is the first start of the process (the
// coldest); peak_rss_MB the process's peak resident size, simulator included.
// Targets: at most 200 ms, at most 80 MB.
#include "kit/core/Runtime.h"
#include "sim/payment/PaymentSimulator.h"
#include "tarnwel/shell/TerminalApp.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <sstream>

#ifndef TARNWEL_SOURCE_DIR
#define TARNWEL_SOURCE_DIR "."
#endif

namespace {

bool startOnce(const tarnwel::TerminalAppOptions& options, std::string& why) {
  std::istringstream in("quit\n");
  std::ostringstream out;
  auto outcome = tarnwel::runTerminalApp(options, in, out);
  if (!outcome.ok) why = outcome.reason;
  return outcome.ok;
}

void BM_ColdStartToHome(benchmark::State& state) {
  sim::PaymentSimulatorOptions simOptions = sim::PaymentSimulatorOptions::withFastPasswords();
  simOptions.keyFolder = tarnwel::PaymentSettings::testKeyFolder();
  simOptions.clock = [] {
    return std::chrono::system_clock::time_point(
        (kit::Runtime::exists() ? kit::Runtime::current().now() : kit::RunLoop::defaultStart()).time_since_epoch());
  };
  sim::PaymentSimulator simulator(simOptions);
  if (!simulator.start()) {
    state.SkipWithError(("the payment simulator did not start: " + simulator.lastError()).c_str());
    return;
  }
  tarnwel::TerminalAppOptions options;
  options.clock = kit::RunLoop::Mode::Virtual;
  options.resources = std::filesystem::path(TARNWEL_SOURCE_DIR) / "resources";
  options.payment = tarnwel::PaymentSettings::defaults();
  options.payment->port = simulator.port();
  options.console.script = true;

  std::string why;
  auto first = std::chrono::steady_clock::now();
  bool ok = startOnce(options, why);
  double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  if (!ok) {
    state.SkipWithError(why.c_str());
    return;
  }
  for (auto _ : state) {
    if (!startOnce(options, why)) {
      state.SkipWithError(why.c_str());
      break;
    }
  }
  simulator.stop();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["first_run_ms"] = firstMs;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ColdStartToHome)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
