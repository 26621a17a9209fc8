// A release talks only with the production keys: with the test CA, a test key or the
// simulator's sign key left in its settings it does not start, and says which value
// is missing; with every production value given it starts.
#include "kit/core/Config.h"
#include "kit/core/Runtime.h"
#include "sim/payment/PaymentSimulator.h"
#include "tarnwel/service/PaymentSettings.h"
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TestApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace tarnwel {
namespace {

namespace fs = std::filesystem;
using testing::sourceResources;
using testing::testKeys;

constexpr const char* kProductionSignKey = "prod0sign0key0000000000000000001";
const char* const kProductionKeys[] = {"payment.ca", "payment.loginKey", "payment.cardKey", "payment.signKey"};

// Whether the refusal names the key (each named key ends with "," or ";").
bool names(const std::string& problem, const std::string& key) {
  return problem.find(key + ",") != std::string::npos || problem.find(key + ";") != std::string::npos;
}

// The set-up script's keys copied into a folder of their own, standing in for the
// production ones the service would hand over.
class ReleaseStartTest : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/tarnwel-release-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    folder_ = name;
    for (const char* file : {"ca.pem", "login-public.pem", "card-public.pem"})
      fs::copy_file(testKeys() / file, folder_ / file);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // A release configuration naming the production values, less the one left out.
  std::string releaseConfig(const std::string& without = {}) const {
    std::string text = "payment.release = true\n";
    if (without != "payment.ca") text += "payment.ca = " + (folder_ / "ca.pem").string() + "\n";
    if (without != "payment.loginKey") text += "payment.loginKey = " + (folder_ / "login-public.pem").string() + "\n";
    if (without != "payment.cardKey") text += "payment.cardKey = " + (folder_ / "card-public.pem").string() + "\n";
    if (without != "payment.signKey") text += std::string("payment.signKey = ") + kProductionSignKey + "\n";
    return text;
  }
  static PaymentSettings settings(const std::string& text) {
    return PaymentSettings::fromConfig(kit::Config::parse(text, kit::Config::Environment{}));
  }

  fs::path folder_;
};

TEST_F(ReleaseStartTest, EachTestValueLeftInAReleaseIsNamed) {
  for (const char* left : kProductionKeys) {
    const std::string problem = settings(releaseConfig(left)).releaseProblem();
    for (const char* key : kProductionKeys) {
      EXPECT_EQ(names(problem, key), std::string(key) == left) << left << ": " << problem;
    }
  }
  // A release that names the test files themselves is refused as well.
  const std::string named = releaseConfig("payment.loginKey") +
                            "payment.loginKey = " + (testKeys() / "login-public.pem").string() + "\n";
  EXPECT_TRUE(names(settings(named).releaseProblem(), "payment.loginKey"));
  // Nothing configured: the test setting, which starts.
  EXPECT_FALSE(settings("").release);
  EXPECT_EQ(settings("").releaseProblem(), "");
  EXPECT_EQ(settings(releaseConfig()).releaseProblem(), "");
}

TEST_F(ReleaseStartTest, AReleaseWithTestKeysDoesNotStartAndOneWithProductionValuesDoes) {
  // The service as the production one: it shares the production sign key.
  sim::PaymentSimulatorOptions simOptions = sim::PaymentSimulatorOptions::withFastPasswords();
  simOptions.keyFolder = testKeys();
  simOptions.signKey = kProductionSignKey;
  simOptions.clock = [] {
    return std::chrono::system_clock::time_point(
        (kit::Runtime::exists() ? kit::Runtime::current().now() : kit::RunLoop::defaultStart()).time_since_epoch());
  };
  sim::PaymentSimulator simulator(simOptions);
  ASSERT_TRUE(simulator.start()) << simulator.lastError();
  auto run = [&simulator](const PaymentSettings& payment) {
    TerminalAppOptions options;
    options.clock = kit::RunLoop::Mode::Virtual;
    options.resources = sourceResources();
    options.payment = payment;
    options.payment->port = simulator.port();
    options.console.script = true;
    std::istringstream in("");
    std::ostringstream out;
    return runTerminalApp(options, in, out);
  };
  PaymentSettings withTestKeys = settings("payment.release = true\n");
  auto refused = run(withTestKeys);
  EXPECT_FALSE(refused.ok);
  for (const char* key : kProductionKeys) EXPECT_TRUE(names(refused.reason, key)) << refused.reason;

  auto started = run(settings(releaseConfig()));
  simulator.stop();
  EXPECT_TRUE(started.ok) << started.reason;
}

}  // namespace
}  // namespace tarnwel
