// Every script under examples/ runs to its end through the terminal front end, on the
// virtual clock, against the payment simulator in this process: the examples are
// checks of what the application shows. What a run leaves behind (its transcript, the
// simulator's log and database, the application's files) holds no password, PIN, full
// card number or key in clear.
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TestApp.h"
#include "kit/core/Runtime.h"
#include "sim/TestCards.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"
#include "sim/reader/ReaderCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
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

// What must never be left in clear by a run: in its transcript, in the simulator's log,
// in any file of the application's home or the simulator's database. The demo password
// (also the test cards' PIN), the password register.tw chooses, the test cards' full
// numbers, and key material.
std::vector<std::string> secrets() {
  std::vector<std::string> list = {sim::payment::kDemoPassword, "abc12345", "PRIVATE KEY", sim::kDefaultPaymentSignKey,
                                   sim::kDefaultCardDigestKey};
  for (const sim::TestCard& card : sim::testCards()) {
    list.push_back(card.pan);
    list.push_back(card.pin);
  }
  return list;
}

// Every file under the folder, with its bytes.
std::vector<std::pair<std::filesystem::path, std::string>> filesUnder(const std::filesystem::path& folder) {
  std::vector<std::pair<std::filesystem::path, std::string>> files;
  std::error_code ec;
  for (auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.emplace_back(entry.path(), std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return files;
}

class ExampleScriptTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ExampleScriptTest, RunsToItsEndLeavingNoSecretInClear) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarnwel-example-" + std::to_string(::getpid()) + "-" +
                                                GetParam().stem().string());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "home");

  sim::PaymentSimulatorOptions simOptions;
  simOptions.keyFolder = testKeys();
  simOptions.databasePath = (folder / "paysim.sqlite").string();
  simOptions.fixedSmsCode = "246810";  // as scripts/run starts it
  // The service keeps the application's clock, so the dates in the envelopes agree.
  simOptions.clock = [] {
    return std::chrono::system_clock::time_point(
        (kit::Runtime::exists() ? kit::Runtime::current().now() : kit::RunLoop::defaultStart()).time_since_epoch());
  };
  sim::PaymentSimulator simulator(simOptions);
  std::mutex logMutex;
  std::string simulatorLog;
  simulator.onLog = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    simulatorLog += line + "\n";
  };
  ASSERT_TRUE(simulator.start()) << simulator.lastError();

  TerminalAppOptions options;
  options.clock = kit::RunLoop::Mode::Virtual;
  options.home = folder / "home";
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

  auto left = filesUnder(folder);
  left.emplace_back("the transcript", out.str());
  left.emplace_back("the simulator's log", simulatorLog);
  for (const auto& [where, text] : left)
    for (const std::string& secret : secrets()) EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << where;
  std::filesystem::remove_all(folder);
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
  };
  for (const Case& c : {Case{"# a comment", true, false}, Case{"#!tarnwel", true, false},
                        Case{"#!tarnwel --older-home", true, true}, Case{"#!tarnwel --older-home --fast", false, true},
                        Case{"#!tarnwel older-home", false, false}}) {
    TerminalAppOptions options;
    std::string error;
    EXPECT_EQ(applyScriptStartLine(c.line, options, error), c.ok) << c.line;
    EXPECT_EQ(options.olderHome, c.olderHome) << c.line;
    EXPECT_EQ(error.empty(), c.ok) << c.line << ": " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScriptTest, ::testing::ValuesIn(exampleScripts()), scriptName);

}  // namespace
}  // namespace tarnwel
