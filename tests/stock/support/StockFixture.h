#pragma once
// A fresh kit Runtime on the virtual clock at 08:00 China time on Monday 2 March 2026,
// the scripted partner API at the transport seam, a reachability status the test sets,
// and a fresh stock module context.
#include "ScriptedTransport.h"
#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "stock/foundation/JQContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace stock::testing {

// Midnight of 2 March 2026 in China time (UTC+8).
inline kit::TimePoint chinaMidnight() {
  using namespace std::chrono;
  return kit::TimePoint(sys_days{2026y / March / 2} - hours(8));
}

class StockTest : public ::testing::Test {
protected:
  static kit::RuntimeOptions runtimeOptions() {
    kit::RuntimeOptions options;
    options.start = chinaMidnight() + std::chrono::hours(8);
    return options;
  }

  // Moves the virtual clock forward to the next China-time hh:mm (today if still ahead).
  void advanceToChinaTime(int hhmm) {
    auto target = chinaMidnight() + std::chrono::hours(hhmm / 100) + std::chrono::minutes(hhmm % 100);
    while (target < runtime.now()) target += std::chrono::hours(24);
    runtime.advance(target - runtime.now());
  }

  kit::Runtime runtime{runtimeOptions()};
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<kit::FixedReachability> reachability =
      std::make_shared<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
  std::unique_ptr<JQContext> context = makeContext();

  std::unique_ptr<JQContext> makeContext() {
    return std::make_unique<JQContext>(JQContextOptions{transport, [this] { return reachability; }});
  }
};

}  // namespace stock::testing
