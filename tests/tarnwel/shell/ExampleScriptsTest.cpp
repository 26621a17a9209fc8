// Every script under examples/ runs to its end through the terminal front end, on the
// virtual clock, against the payment simulator in this process: the examples are
// checks of what the application shows.
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TerminalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

class ExampleScriptTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ExampleScriptTest, RunsToItsEnd) {
  std::ifstream in(GetParam());
  ASSERT_TRUE(in) << GetParam();
  auto run = testing::runTerminalScript(in, "examples/" + GetParam().filename().string());
  EXPECT_TRUE(run.outcome.ok) << run.outcome.reason << "\n" << run.output;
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
