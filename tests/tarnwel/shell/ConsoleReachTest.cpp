// The terminal reaches what a person sees on the application's screens: every tile of
// the home grid by its caption, a way back from every screen that shows a back button,
// and each sheet, composer and page that waits for a person closed with cancel.
#include "../support/TerminalScript.h"
#include "tarnwel/tools/TWLMenuTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <streambuf>

namespace tarnwel {
namespace {

// Lines for the console made as it asks for each, from what it has shown so far.
class PromptedLines final : public std::streambuf {
public:
  using Next = std::function<std::optional<std::string>(const std::string& shown)>;
  PromptedLines(const std::ostringstream& shown, Next next) : shown_(shown), next_(std::move(next)) {}

protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    auto line = next_(shown_.str());
    if (!line) return traits_type::eof();
    line_ = *line + "\n";
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

private:
  const std::ostringstream& shown_;
  Next next_;
  std::string line_;
};

// The last screen shown.
std::string lastScreen(const std::string& shown) {
  auto at = shown.rfind("=== Screen ");
  return at == std::string::npos ? shown : shown.substr(at);
}

// Whether the screen lists a back button: a control showing a back arrow or "返回".
bool showsBackButton(const std::string& screen) {
  auto actions = screen.find("Actions:");
  return actions != std::string::npos && screen.find("] button \"返回\" (tap)", actions) != std::string::npos;
}

bool onHome(const std::string& screen) {
  return screen.find("Top screen: TWLConvenienceMainViewController") != std::string::npos &&
         screen.find("] sheet button ") == std::string::npos && screen.find("] alert button ") == std::string::npos;
}

// Signs in from the home screen (the user centre asks for it) and comes back home.
const char* const kSignIn[] = {"# signs in", "wait 2", "cancel", "tap 1", "allow microphone", "allow location",
                               "tap \"个人中心\"", "type 2 13800138000", "type \"密码:\" 123456", "tap \"登录\"",
                               "expect \"账户余额\"", "tap \"首页\""};

TEST(ConsoleReach, TapsEveryHomeTileByItsCaptionAndGoesBackFromEachScreen) {
  std::vector<std::string> captions;
  for (const auto& entry : builtInServiceMenu())
    if (entry.title != "个人中心") captions.push_back(entry.title);
  size_t step = 0, tile = 0, backs = 0, looks = 0;
  bool tapped = false, tipTapped = false;
  int waits = 0;
  std::string stuck;
  std::ostringstream shown;
  PromptedLines lines(shown, [&](const std::string& all) -> std::optional<std::string> {
    if (step < std::size(kSignIn)) return kSignIn[step++];
    std::string screen = lastScreen(all);
    if (tapped && !onHome(screen)) {
      if (showsBackButton(screen)) return ++backs, "back";
      // A wait view (a reader being looked for) covers the screen for a while.
      if (screen.find("Actions:\n  (none)") != std::string::npos && waits < 6) return ++waits, "wait 5";
      // A tip laid over the whole screen, its only control, goes with a tap.
      if (!tipTapped && screen.find("Actions:\n  [1] ") != std::string::npos &&
          screen.find("\n  [2] ") == std::string::npos)
        return tipTapped = true, "tap 1";
      if (screen.find("Waiting for an answer:") != std::string::npos || screen.find("] sheet button ") != std::string::npos)
        return "cancel";
      // The movie shop hides its back button; its close button leads back home.
      if (screen.find("button \"关闭\" (tap)") != std::string::npos) return ++backs, "tap \"关闭\"";
      stuck = captions[tile - 1] + " leads to a screen with no way back:\n" + screen;
      return std::nullopt;
    }
    tapped = tipTapped = false;
    waits = 0;
    if (tile == captions.size()) return std::nullopt;
    // A tip over the screen goes after a while; the grid scrolls, and a tile shows once
    // its caption does.
    const std::string caption = captions[tile];
    if (screen.find("\"" + caption + "\" (tap)") == std::string::npos) {
      if (++looks > 4) return std::nullopt;
      return screen.find("Actions:\n  (none)") != std::string::npos ? "wait 3" : "scroll";
    }
    looks = 0;
    ++tile;
    tapped = true;
    return "tap \"" + caption + "\"";
  });
  std::istream in(&lines);
  auto outcome = testing::runTerminalScript(in, "reach", shown);
  EXPECT_TRUE(outcome.ok) << outcome.reason << "\n" << lastScreen(shown.str());
  EXPECT_EQ(stuck, "");
  EXPECT_EQ(tile, captions.size()) << "the tile not reached: " << (tile < captions.size() ? captions[tile] : "")
                                   << "\n" << lastScreen(shown.str());
  EXPECT_GT(backs, 5u);
}

TEST(ConsoleReach, CancelClosesEverySheetAndComposerOfTheSettings) {
  std::string script;
  for (const char* line : kSignIn) script += std::string(line) + "\n";
  script +=
      "tap \"设置\"\n"
      "tap \"致电客服\"\n"
      "expect \"联系客服\"\n"
      "cancel\n"
      "tap \"意见反馈\"\n"

      "cancel\n"
      "tap \"分享\"\n"

      "cancel\n"
      "tap \"关于我们\"\n"
      "expect \"Tarnwel为您提供刷卡收款\"\n"
      "back\n"
      "expect \"用户须知\"\n"
      "quit\n";
  auto run = testing::runTerminalScript(script, "settings");
  EXPECT_TRUE(run.outcome.ok) << run.outcome.reason << "\n" << lastScreen(run.output);
  EXPECT_EQ(run.output.find("联系客服", run.output.rfind("=== Screen ")), std::string::npos) << "the sheet is closed";
  // Each cancel closed what waited: the composer and the share sheet were shown waiting.
  EXPECT_NE(run.output.find("mail composer: "), std::string::npos);
  EXPECT_NE(run.output.find("share sheet: "), std::string::npos);
}

}  // namespace
}  // namespace tarnwel
