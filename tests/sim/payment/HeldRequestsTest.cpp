// The payment simulator holding requests up on their way (the console's "service hold
// payment CODE"): a held request is neither carried out nor answered while requests of
// other codes are; its release carries it out late, with its own date, and drops its
// answer, and one dated more than ten minutes before the release is refused in words.
#include "sim/ServerFaults.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace {

using testenv::Reply;
using testenv::Request;

class HeldRequestsTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {
    std::filesystem::create_directories(folder);
    outageFile = (folder / "payment").string();
    SimulatorFixture::SetUp();
    login = loginDemo();
  }
  void TearDown() override {
    simulator.reset();
    std::filesystem::remove_all(folder);
  }

  // A normal withdrawal of the amount to the demo user's withdrawal card.
  Request withdrawal(int64_t fen) {
    Request cards = asUser(login, "GetBankCardList2");
    cards.field("bindType", "01").field("cardIdx", "0").field("cardNum", "100");
    const std::string cardIdx = nlohmann::json::parse(send(cards)["data"])["resultBean"][0]["cardIdx"];
    Request r = asUser(login, "KalvoCash");
    r.field("password", r.passwordBlock("123456")).field("cashAmt", std::to_string(fen)).field("cashType", "0");
    r.field("cardIdx", cardIdx).field("cardTag", "0018").field("mobileMac", "2468");
    return r;
  }
  int64_t available() {
    Request r = asUser(login, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    Reply reply = send(r);
    EXPECT_EQ(reply["respCode"], "0000") << reply["respDesc"];
    return std::stoll(reply["availableAmt"]);
  }
  // The amounts of the withdrawal records, newest first.
  std::vector<std::string> withdrawals() {
    Request r = asUser(login, "GetTradeRecordDeaw2");
    r.field("tradeRecordDate", "20991231").field("tradeRecordTime", "235959");
    const nlohmann::json page = nlohmann::json::parse(send(r)["data"]);
    std::vector<std::string> amounts;
    for (const auto& row : page["resultBean"]) amounts.push_back(row.value("amount", std::string()));
    return amounts;
  }
  bool logged(const std::string& text) {
    std::lock_guard lock(logMutex);
    return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-held-" + std::to_string(::getpid()));
  Reply login;
};

TEST_F(HeldRequestsTest, AHeldRequestIsCarriedOutOnlyAtItsReleaseAndOnlyWithinTheWindow) {
  struct Case {
    const char* what;
    bool byConsole;  // the outage file's hold and release files, else the simulator's own calls
    std::chrono::minutes late;
    bool carriedOut;
  };
  const Case cases[] = {
      {"held and released by the console, nine minutes on", true, std::chrono::minutes(9), true},
      {"held and released by the test, a minute on", false, std::chrono::minutes(1), true},
      {"released eleven minutes on", true, std::chrono::minutes(11), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard lock(logMutex);
      log.clear();
    }
    const int64_t before = available();
    const std::vector<std::string> recorded = withdrawals();
    if (c.byConsole) {
      std::ofstream(sim::heldRequestFile(outageFile)) << "UserInfoQuery\nKalvoCash\n";
    } else {
      simulator->holdRequestsOf("KalvoCash");
    }
    // Two sent, and held: their connections end unanswered.
    for (int64_t fen : {10000, 2500}) {
      Reply held = send(withdrawal(fen));
      EXPECT_EQ(held.count("respCode"), 0u);
      EXPECT_EQ(held.count("error"), 1u);
    }
    // Requests of other codes are answered meanwhile; the withdrawal is not carried out.
    EXPECT_EQ(available(), before);
    EXPECT_EQ(withdrawals(), recorded);
    advance(c.late);
    if (c.byConsole) {
      std::filesystem::remove(sim::heldRequestFile(outageFile));
      std::ofstream(sim::releaseFile(outageFile)) << "release\n";
    } else {
      EXPECT_EQ(simulator->releaseHeld(), 2u);
    }
    // A new session (the one before may have ended); the console's release reaches the
    // service before this request.
    login = loginDemo();
    EXPECT_FALSE(std::filesystem::exists(sim::releaseFile(outageFile)));
    EXPECT_TRUE(logged("KalvoCash held up on its way reaches the service now"));
    // Carried out in the order they came: the later one is the newer record.
    std::vector<std::string> expected = recorded;
    if (c.carriedOut) expected.insert(expected.begin(), {"交易金额|2500|", "交易金额|10000|"});
    EXPECT_EQ(withdrawals(), expected);
    const int64_t taken = c.carriedOut ? 12500 : 0;
    EXPECT_EQ(available(), before - taken);
    EXPECT_EQ(logged("KalvoCash 9993 交易时间与系统时间不符"), !c.carriedOut);
    // Nothing is held any more: the next withdrawal is answered and made once.
    Reply next = send(withdrawal(100));
    EXPECT_EQ(next["respCode"], "0000") << next["respDesc"];
    EXPECT_EQ(available(), before - taken - 100);
    advance(std::chrono::seconds(1));
  }
}

// Two requests come at once after the console's release, on two server threads: the one
// whose thread does not take the release file is served only once the held requests have
// reached the service, never before them.
TEST(ReleaseGateTest, ARequestComingAfterTheReleaseWaitsForTheHeldOnesWhicheverThreadLetsThemThrough) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("paysim-gate-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string outageFile = (folder / "payment").string();
  std::ofstream(sim::releaseFile(outageFile)) << "release\n";

  sim::ReleaseGate gate;
  std::promise<void> letting, done;
  std::atomic<bool> heldServed{false};
  std::thread first([&] {
    gate.pass(outageFile, [&] {
      letting.set_value();
      done.get_future().wait();
      heldServed = true;
    });
  });
  letting.get_future().wait();
  std::atomic<bool> servedAfterHeld{false};
  std::thread second([&] {
    gate.pass(outageFile, [] { ADD_FAILURE() << "the held requests were let through twice"; });
    servedAfterHeld = heldServed.load();
  });
  // The second request has come; the held ones are still on their way in.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  done.set_value();
  first.join();
  second.join();
  EXPECT_TRUE(servedAfterHeld);
  std::filesystem::remove_all(folder);
}

}  // namespace
