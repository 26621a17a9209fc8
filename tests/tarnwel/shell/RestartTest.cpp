// `restart` closes the application and opens it again in the same run: what the
// application keeps in its files stays (the first-run guide is not shown twice), what
// it keeps in memory goes (the user signs in again), and the transcript numbers its
// screens and lines on, so that a stop after the restart names the script's own line.
#include "../support/TerminalScript.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tarnwel {
namespace {

int lastScreenNumber(const std::string& output) {
  int last = 0;
  const std::regex screen(R"(=== Screen ([0-9]+) ===)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), screen); it != std::sregex_iterator(); ++it)
    last = std::stoi((*it)[1].str());
  return last;
}

TEST(TerminalRestart, OpensTheApplicationAgainOnItsFilesWithTheScreensNumberedOn) {
  const std::string firstOpening =
      "wait 2\ncancel\ntap 1\ntap \"个人中心\"\ntype 2 13800138000\ntype \"密码:\" 123456\ntap \"登录\"\n"
      "expect \"1000.00\"\n";
  auto first = testing::runTerminalScript(firstOpening + "quit\n", "first");
  ASSERT_TRUE(first.outcome.ok) << first.outcome.reason << first.output;
  const int screensBefore = lastScreenNumber(first.output);

  // Opened again: the notices and the guide seen once do not come back, the service
  // takes its requests (no trace number comes twice), and the user centre asks for the
  // login (a sign-in lives in memory).
  auto again = testing::runTerminalScript(firstOpening +
                                          "restart\nwait 2\nexpect \"消息 3\"\ntap \"个人中心\"\n"
                                          "expect \"注册用户\"\nquit\n",
                                          "again");
  ASSERT_TRUE(again.outcome.ok) << again.outcome.reason << again.output;
  const std::string reopened = again.output.substr(again.output.find("> restart"));
  for (const char* gone : {"轻触任意处继续", "重复的交易请求", "=== Screen 1 ==="})
    EXPECT_EQ(reopened.find(gone), std::string::npos) << gone;
  EXPECT_GT(lastScreenNumber(again.output), screensBefore + 1);

  // A stop after the restart names the line of the script where it stands.
  auto stopped = testing::runTerminalScript("wait 2\nrestart\nexpect \"不在屏幕上的字\"\n", "stopped");
  EXPECT_FALSE(stopped.outcome.ok);
  EXPECT_EQ(stopped.outcome.line, 3);
  EXPECT_NE(stopped.outcome.reason.find("stopped:3:"), std::string::npos) << stopped.outcome.reason;

  auto refused = testing::runTerminalScript("wait 2\nrestart now\n", "refused");
  EXPECT_FALSE(refused.outcome.ok);
  EXPECT_EQ(refused.outcome.line, 2);
}

}  // namespace
}  // namespace tarnwel
