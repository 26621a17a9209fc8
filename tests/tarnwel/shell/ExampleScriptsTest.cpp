// Every script under examples/ runs to its end through the terminal front end, on the
// virtual clock, against the payment simulator in this process: the examples are
// checks of what the application shows.
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TestApp.h"
#include "kit/core/Runtime.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/reader/ReaderCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tarnwel {
namespace {

using testing::sourceResources;
using testing::testKeys;
using testing::testPayment;

std::vector<std::filesystem::path> exampleScripts() {
  std::vector<std::filesystem::path> scripts;
  std::error_code ec;
  for (auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TARNWEL_SOURCE_DIR) / "examples", ec))
    if (entry.path().extension() == ".tw") scripts.push_back(entry.path());
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

class ExampleScriptTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ExampleScriptTest, RunsToItsEnd) {
  sim::PaymentSimulatorOptions simOptions;
  simOptions.keyFolder = testKeys();
  simOptions.fixedSmsCode = "246810";  // as scripts/run starts it
  // The service keeps the application's clock, so the dates in the envelopes agree.
  simOptions.clock = [] {
    return std::chrono::system_clock::time_point(
        (kit::Runtime::exists() ? kit::Runtime::current().now() : kit::RunLoop::defaultStart()).time_since_epoch());
  };
  sim::PaymentSimulator simulator(simOptions);
  ASSERT_TRUE(simulator.start()) << simulator.lastError();

  TerminalAppOptions options;
  options.clock = kit::RunLoop::Mode::Virtual;
  options.resources = sourceResources();
  options.payment = testPayment();
  options.payment->port = simulator.port();
  options.console.script = true;
  options.console.source = "examples/" + GetParam().filename().string();
  options.hostCommands = sim::readerConsoleCommands;
  std::ifstream in(GetParam());
  ASSERT_TRUE(in) << GetParam();
  std::string firstLine, error;
  std::getline(in, firstLine);
  ASSERT_TRUE(applyScriptStartLine(firstLine, options, error)) << error;
  in.seekg(0);
  std::ostringstream out;
  auto outcome = runTerminalApp(options, in, out);
  simulator.stop();
  EXPECT_TRUE(outcome.ok) << outcome.reason << "\n" << out.str();
}

std::string scriptName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

TEST(ScriptStartLine, NamesOnlyStartOptions) {
  struct Case {
    const char* line;
    bool ok;
    bool olderHome;
    std::optional<int> page;
  };
  for (const Case& c : {Case{"# a comment", true, false, {}}, Case{"#!tarnwel", true, false, {}},
                        Case{"#!tarnwel --older-home", true, true, {}},
                        Case{"#!tarnwel --older-home --fast", false, true, {}},
                        Case{"#!tarnwel older-home", false, false, {}}, Case{"#!tarnwel --page 1029", true, false, 1029},
                        Case{"#!tarnwel --older-home --page 1005", true, true, 1005},
                        Case{"#!tarnwel --page", false, false, {}}, Case{"#!tarnwel --page 10x", false, false, {}},
                        Case{"#!tarnwel --page -5", false, false, {}}}) {
    TerminalAppOptions options;
    std::string error;
    EXPECT_EQ(applyScriptStartLine(c.line, options, error), c.ok) << c.line;
    EXPECT_EQ(options.olderHome, c.olderHome) << c.line;
    EXPECT_EQ(options.page, c.page) << c.line;
    EXPECT_EQ(error.empty(), c.ok) << c.line << ": " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScriptTest, ::testing::ValuesIn(exampleScripts()), scriptName);

}  // namespace
}  // namespace tarnwel
