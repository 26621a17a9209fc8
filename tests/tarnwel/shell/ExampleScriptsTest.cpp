// Every script under examples/ runs to its end through the terminal front end, on the
// virtual clock, against the payment and partner simulators in this process: the examples are
// checks of what the application shows. What a run leaves behind (its transcript, the
// simulator's log and database, the application's files and log) holds no password, PIN,
// full card number or key in clear; the application's log holds the request layer's lines.
// No walk meets a picture the application cannot draw, nor a page that does not open
// unless it expects one.
#include "tarnwel/shell/TerminalApp.h"

#include "../support/TerminalScript.h"
#include "sim/TestCards.h"
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"
#include "kit/testing/PageHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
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

// What must never be left in clear by a run: in its transcript, in the simulators' logs,
// in any file of the application's home or the simulator's database. The demo password
// (also the test cards' PIN), the password register.tw chooses, the test cards' full
// numbers, and key material.
// Secrets that appear nowhere. A card number is one too, except on the screen: the
// credit-card form shows the number it read whole, for the person to check it.
std::vector<std::string> secrets(bool onScreen) {
  std::vector<std::string> list = {sim::payment::kDemoPassword, "abc12345", "PRIVATE KEY", sim::kDefaultPaymentSignKey,
                                   sim::kDefaultCardDigestKey};
  for (const sim::TestCard& card : sim::testCards()) {
    if (!onScreen) list.push_back(card.pan);
    list.push_back(card.pin);
  }
  return list;
}

// Whether the secret stands in the text on its own: a run of digits inside a longer run
// (a password's digits inside a card number) is not it.
bool holds(const std::string& text, const std::string& secret) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 1)) {
    const bool before = at > 0 && digit(text[at - 1]) && digit(secret.front());
    const bool after = at + secret.size() < text.size() && digit(text[at + secret.size()]) && digit(secret.back());
    if (!before && !after) return true;
  }
  return false;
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

// What a walk showed a person that it should not have: a picture drawn as the placeholder
// tile (no screen may name a picture that has no artwork), a page that did not open
// where the script does not expect that text itself, and a control named by its kind alone.
std::vector<std::string> walkFaults(const std::string& script, const testing::TerminalScriptRun& run) {
  std::vector<std::string> faults;
  for (const std::string& name : run.outcome.undrawnPictures) faults.push_back("picture not drawn: " + name);
  const std::string unopened = kit::PageHost::kUnavailable;
  if (run.output.find(unopened) != std::string::npos && script.find(unopened) == std::string::npos) {
    // The screen that showed it, as the transcript numbers it.
    const size_t at = run.output.rfind("=== Screen", run.output.find(unopened));
    const size_t from = at == std::string::npos ? 0 : at;
    faults.push_back("a page showed \"" + unopened + "\": " + run.output.substr(from, run.output.find('\n', from) - from));
  }
  // A control listed by its kind alone: a person cannot tell what it does. Nor by what a
  // person never sees: a frame, a class, a tag or a picture file's name.
  struct Misnamed {
    const char* fault;
    std::regex pattern;
  };
  static const std::vector<Misnamed> misnamed = {
      {"a control has no name", std::regex(R"(\[[0-9]+\] button "button")")},
      {"a control is named by its kind or its place in a list",
       std::regex(R"(\[[0-9]+\] (tile "tile"|row "row [0-9]+\.[0-9]+"))")},
      {"a control is named by its frame", std::regex(R"((\[[0-9]+\] .*|Keyboard up: .*) at \([0-9-]+,[0-9-]+ [0-9]+x[0-9]+\))")},
      {"a control is named by a class or a tag",
       std::regex(R"((\[[0-9]+\] [a-z ]+ "|Keyboard up: .*types into )((TWL|JQ)[A-Za-z_]*|([A-Z][A-Za-z]*)?(View|Field|Label|Button)( #[0-9]+)?|#[0-9]+)\b)")},
      {"a control is named by a picture file's name", std::regex(R"(\[[0-9]+\] [a-z ]+ "[a-z][a-z0-9]*(_[a-z0-9]+)+")")},
  };
  for (const Misnamed& m : misnamed)
    for (auto it = std::sregex_iterator(run.output.begin(), run.output.end(), m.pattern); it != std::sregex_iterator();
         ++it) {
      const size_t at = run.output.rfind("=== Screen", static_cast<size_t>(it->position()));
      const size_t from = at == std::string::npos ? 0 : at;
      faults.push_back(std::string(m.fault) + ": " + it->str() + " on " +
                       run.output.substr(from, run.output.find('\n', from) - from));
    }
  return faults;
}

TEST(ExampleWalkFaults, AreAPictureNotDrawnAPageNotOpenedAndAControlWithoutAVisibleName) {
  testing::TerminalScriptRun clean;
  clean.output = "=== Screen 1 ===\n  Label \"帮助\"\n";
  EXPECT_TRUE(walkFaults("tap \"帮助\"\n", clean).empty());

  testing::TerminalScriptRun missing = clean;
  missing.outcome.undrawnPictures = {"sell_prompt (screen 3)"};
  EXPECT_EQ(walkFaults("", missing), std::vector<std::string>{"picture not drawn: sell_prompt (screen 3)"});

  testing::TerminalScriptRun unopened = clean;
  unopened.output += "=== Screen 2 ===\n  WebView https://127.0.0.1/help\n  页面无法打开\n";
  ASSERT_EQ(walkFaults("tap \"帮助\"\n", unopened).size(), 1u);
  EXPECT_NE(walkFaults("", unopened)[0].find("=== Screen 2 ==="), std::string::npos);
  // A walk that means to show it (the page is down on purpose) says so.
  EXPECT_TRUE(walkFaults("expect \"页面无法打开\"\n", unopened).empty());

  testing::TerminalScriptRun unnamed = clean;
  unnamed.output += "=== Screen 2 ===\nActions:\n  [1] button \"返回\" (tap)\n  [2] button \"button\" (tap)\n";
  EXPECT_EQ(walkFaults("", unnamed),
            std::vector<std::string>{"a control has no name: [2] button \"button\" on === Screen 2 ==="});

  // Named by what a person never sees: one fault each.
  for (const char* line : {"  [2] pad \"TWLSignatureView at (94,13 170x543)\" (draw)\n",
                           "Keyboard up: keys TEXT types into TextField at (60,261 200x30)\n",
                           "  [3] button \"redenvelope_send_general\" (tap)\n", "  [4] row \"Label #20\" (select)\n",
                           "  [5] row \"row 0.2\" at 0.2 (select)\n", "  [6] tile \"tile\" (tap)\n",
                           "Keyboard up: keys TEXT types into TWLMoneyTextField \"20\"\n"}) {
    testing::TerminalScriptRun misnamed = clean;
    misnamed.output += std::string("=== Screen 2 ===\nActions:\n") + line;
    EXPECT_FALSE(walkFaults("", misnamed).empty()) << line;
  }
  testing::TerminalScriptRun seen = clean;
  seen.output += "=== Screen 2 ===\nActions:\n  [1] tile \"信用卡正面照\" (tap)\n  [2] button \"8\" selected (tap)\n"
                 "  [3] tick box \"同意《快捷支付服务协议》\" ticked (tap)\nKeyboard up: keys TEXT types into [4] field \"金额\"\n";
  EXPECT_TRUE(walkFaults("", seen).empty());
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
  std::string logError;
  places.log = kit::LogFile::open(folder / "tarnwel.log", logError);
  ASSERT_TRUE(places.log) << logError;
  std::ifstream in(GetParam());
  ASSERT_TRUE(in) << GetParam();
  const std::string script(std::istreambuf_iterator<char>(in), {});
  std::istringstream lines(script);
  auto run = testing::runTerminalScript(lines, "examples/" + GetParam().filename().string(), places);
  EXPECT_TRUE(run.outcome.ok) << run.outcome.reason << "\n" << run.output;
  // A folder named by TARNWEL_WALK_TRANSCRIPTS gets each walk's transcript, for a person
  // to read beside the walk.
  if (const char* keep = std::getenv("TARNWEL_WALK_TRANSCRIPTS"); keep && *keep) {
    std::filesystem::create_directories(keep);
    std::ofstream(std::filesystem::path(keep) / (GetParam().stem().string() + ".txt")) << run.output;
  }
  for (const std::string& fault : walkFaults(script, run)) ADD_FAILURE() << fault;
  // The application's log holds its request layer's lines, a request and its reply.
  places.log.reset();
  std::ifstream logFile(folder / "tarnwel.log");
  const std::string log(std::istreambuf_iterator<char>(logFile), {});
  EXPECT_NE(log.find("post requestXMLDic:"), std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("\nresponse:"), std::string::npos) << log.substr(0, 2000);
  // No credential stands in it in clear: tokens and keys keep their ends only, codes
  // nothing.
  for (const char* clear : {R"(<mobileMac>[0-9])", R"(token="[0-9a-fA-F]{5})", R"(<token>[0-9a-fA-F]{5})",
                            R"(<AuthKey>[0-9a-fA-F]{5})", R"(<checkCode>[A-Za-z0-9])", R"("HB[0-9]{6}")"}) {
    std::smatch found;
    EXPECT_FALSE(std::regex_search(log, found, std::regex(clear))) << found.str(0) << " in the log";
  }
  // The stock module's lines go there too.
  if (script.find("沛立炒股") != std::string::npos) {
    EXPECT_NE(log.find("当前处于<测试环境>"), std::string::npos);
  }

  auto left = filesUnder(folder);
  left.emplace_back("the transcript", run.output);
  {
    std::lock_guard lock(logMutex);
    left.emplace_back("the simulators' logs", simulatorLog);
  }
  for (const auto& [where, text] : left)
    for (const std::string& secret : secrets(where == "the transcript"))
      EXPECT_FALSE(holds(text, secret)) << secret << " in " << where;
  std::filesystem::remove_all(folder);
}

std::string scriptName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// An interactive run whose partner trades all hours starts the phone's clock inside the
// exchange's hours when the host's China time is outside them: 09:30 of the day, or of
// the Friday before at a weekend.
TEST(TradingHoursStart, IsNineThirtyOfTheTradingDayWhenTheHostIsOutsideTheHours) {
  using namespace std::chrono;
  // China time of 2026-01-15 (a Thursday) and the days around it.
  auto china = [](int day, int hour, int minute) {
    return kit::TimePoint(duration_cast<kit::Duration>(
        (sys_days(year(2026) / January / day) + hours(hour) + minutes(minute) - hours(8)).time_since_epoch()));
  };
  struct Case {
    kit::TimePoint host;
    std::optional<kit::TimePoint> start;
  };
  const Case cases[] = {
      {china(15, 10, 0), std::nullopt},        {china(15, 9, 30), std::nullopt},
      {china(15, 11, 29), std::nullopt},       {china(15, 13, 0), std::nullopt},
      {china(15, 14, 59), std::nullopt},       {china(15, 9, 29), china(15, 9, 30)},
      {china(15, 11, 30), china(15, 9, 30)},   {china(15, 12, 59), china(15, 9, 30)},
      {china(15, 15, 0), china(15, 9, 30)},    {china(15, 23, 59), china(15, 9, 30)},
      {china(16, 0, 30), china(16, 9, 30)},    {china(17, 10, 0), china(16, 9, 30)},
      {china(18, 20, 0), china(16, 9, 30)},    {china(19, 8, 0), china(19, 9, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kit::toSeconds(c.host.time_since_epoch()));
    EXPECT_EQ(tradingHoursStart(c.host), c.start);
    // A script's clock starts at the trading day's opening whatever the hour.
    EXPECT_EQ(tradingDayOpening(c.host), c.start.value_or(china(15, 9, 30)));
  }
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
