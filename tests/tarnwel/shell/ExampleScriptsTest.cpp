// Every script under examples/ runs to its end through the terminal front end, on the
// virtual clock, against the payment and partner simulators in this process: the examples are
// checks of what the application shows. What a run leaves behind (its transcript, the
// simulator's log and database, the application's files) holds no password, PIN, full
// card number or key in clear.
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TerminalScript.h"
#include "sim/TestCards.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace tarnwel {
namespace {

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

  std::mutex logMutex;
  std::string simulatorLog;
  testing::TerminalScriptPlaces places;
  places.home = folder / "home";
  places.databasePath = (folder / "paysim.sqlite").string();
  places.onSimulatorLog = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    simulatorLog += line + "\n";
  };
  places.scriptFolder = GetParam().parent_path();
  std::ifstream in(GetParam());
  ASSERT_TRUE(in) << GetParam();
  auto run = testing::runTerminalScript(in, "examples/" + GetParam().filename().string(), places);
  EXPECT_TRUE(run.outcome.ok) << run.outcome.reason << "\n" << run.output;

  auto left = filesUnder(folder);
  left.emplace_back("the transcript", run.output);
  {
    std::lock_guard lock(logMutex);
    left.emplace_back("the simulator's log", simulatorLog);
  }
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
  TerminalAppOptions offered;
  std::string error;
  EXPECT_TRUE(applyScriptStartLine("#!tarnwel --red-envelopes --page 1045", offered, error)) << error;
  EXPECT_TRUE(offered.redEnvelopes);
  EXPECT_EQ(offered.page, 1045);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScriptTest, ::testing::ValuesIn(exampleScripts()), scriptName);

}  // namespace
}  // namespace tarnwel
