// The investment road end to end: the terminal front end against the payment simulator
// in this process, from the amount typed to the wealth red envelope. The success screen
// asks for the envelope with the investment's whole yuan, and the service finds the
// investment by them, so an amount with fen has its envelope as a whole amount does.
#include "../support/TerminalScript.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>
#include <string>

namespace tarnwel {
namespace {

struct InvestmentCase {
  const char* typed;
  const char* shown;     // the amount field at the end of editing
  const char* envelope;  // the envelope's yuan
};

class WealthEndToEndTest : public ::testing::TestWithParam<InvestmentCase> {};

TEST_P(WealthEndToEndTest, AnInvestmentPaidByCardIsGivenItsEnvelope) {
  const InvestmentCase& c = GetParam();
  std::ostringstream script;
  script << "wait 2\ncancel\ntap 1\nallow microphone\nallow location\nreader 0\ncard stripe 123456\n"
         << "tap \"Varkelo挣财\"\ntype 2 13800138000\ntype \"密码:\" 123456\ntap \"登录\"\n"
         << "wait 2 \"个人中心\"\ntap \"Varkelo挣财\"\n"
         << "wait 3 \"稳盈3个月\"\ntap \"稳盈3个月\"\ntap \"投资\"\n"
         << "type 3 " << c.typed << "\ntap \"《确认函》\"\nback\nexpect \"" << c.shown << "\"\n"
         << "tap \"确认投资\"\nexpect \"确认订单\"\ntap \"确认支付\"\nwait 20 请输入银行卡密码\nkeys 123456\n"
         << "tap \"确认\"\nwait 10 \"送给您" << c.envelope << "元红包,分享给朋友吧，可以提现哦！\"\nquit\n";
  std::mutex logMutex;
  std::string log;
  testing::TerminalScriptPlaces places;
  places.onSimulatorLog = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    log += line + "\n";
  };
  std::istringstream lines(script.str());
  std::ostringstream shown;
  const kit::ConsoleOutcome outcome = testing::runTerminalScript(lines, std::string("invest ") + c.typed, shown, places);
  EXPECT_TRUE(outcome.ok) << outcome.reason << "\n" << shown.str();
  std::lock_guard lock(logMutex);
  EXPECT_NE(log.find(std::string("GetRedPacket 0000 offer ") + c.envelope), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Amounts, WealthEndToEndTest,
                         ::testing::Values(InvestmentCase{"1000", "1000.00元", "10.00"},
                                           InvestmentCase{"1000.567", "1000.56元", "10.00"},
                                           InvestmentCase{"1500.5", "1500.50元", "15.00"}),
                         [](const ::testing::TestParamInfo<InvestmentCase>& info) {
                           std::string name = info.param.typed;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return "Yuan" + name;
                         });

}  // namespace
}  // namespace tarnwel
