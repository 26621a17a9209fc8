// The payment simulator killed with SIGKILL while paying clients keep it busy: after a
// restart on the same file every payment it acknowledged is there, the card's bank
// balance matches the payments recorded, and SQLite finds the file whole. Bounded: four
// clients on loopback, the kill after forty acknowledged payments. Killed while it holds
// a request up on its way, it loses that one, never acknowledged, and nothing else.
#include "sim/ServerFaults.h"
#include "sim/TestCards.h"
#include "tests/sim/payment/CardReads.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace {

using testenv::Reply;
using testenv::Request;

constexpr int kClients = 4;
constexpr int kAcknowledgedBeforeKill = 40;
constexpr int64_t kPaymentFen = 100;


class CrashTest : public testenv::SimulatorFixture {
protected:
  void SetUp() override {}
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    simulator.reset();
    std::filesystem::remove_all(folder);
  }

  // The simulator in a child process on the file; its port, or 0.
  int startChild() {
    int ports[2];
    if (pipe(ports) != 0) return 0;
    child = fork();
    if (child == 0) {
      close(ports[0]);
      sim::PaymentSimulatorOptions options = sim::PaymentSimulatorOptions::withFastPasswords();
      options.keyFolder = testenv::keyFolder();
      options.databasePath = file.string();
      options.clock = testenv::simulatorClock();
      options.outageFile = outageFile;
      sim::PaymentSimulator server(options);
      int port = server.start() ? server.port() : 0;
      if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
      for (;;) pause();
    }
    close(ports[1]);
    int port = 0;
    if (child < 0 || read(ports[0], &port, sizeof port) != sizeof port) port = 0;
    close(ports[0]);
    return port;
  }

  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("paysim-crash-" + std::to_string(::getpid()));
  std::filesystem::path file = folder / "paysim.sqlite";
  pid_t child = -1;
};

TEST_F(CrashTest, EveryAcknowledgedPaymentSurvivesAKillUnderLoad) {
  // A client writing its TLS record as the service dies gets a broken pipe: that is an
  // unanswered request here, not the end of the test process.
  struct IgnoreBrokenPipe {
    void (*previous)(int) = ::signal(SIGPIPE, SIG_IGN);
    ~IgnoreBrokenPipe() { ::signal(SIGPIPE, previous); }
  } ignoreBrokenPipe;
  std::filesystem::create_directories(folder);
  const int port = startChild();
  ASSERT_GT(port, 0);
  const sim::TestCard& card = sim::testCards()[0];

  std::mutex mutex;
  std::set<std::string> acknowledged;
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      testenv::Client own(port);
      auto ask = [&](const Request& r) { return own.postXml(testenv::signedEnvelope(r, testenv::kKey)); };
      Reply login = ask(loginRequest(testenv::kDemo, "123456"));
      if (login["respCode"] != "0000") return;
      // Until the service is gone: each order paid by card, each acknowledgement noted.
      for (;;) {
        Request order = asUser(login, "RequestOrder");
        order.field("merchantId", "0002000001").field("productId", "0000000000");
        order.field("orderAmt", std::to_string(kPaymentFen)).field("orderDesc", "负载").field("orderRemark", "");
        order.field("payTool", "01");
        Reply made = ask(order);
        if (made["respCode"] != "0000") return;
        Reply paid = ask(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made,
                                                 testenv::readCard(card, card.pin, false)));
        if (paid["respCode"] != "0000") return;
        std::lock_guard lock(mutex);
        acknowledged.insert(made["orderId"]);
      }
    });
  }
  // The kill comes while the clients are paying.
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard lock(mutex);
    if (acknowledged.size() >= static_cast<size_t>(kAcknowledgedBeforeKill)) break;
  }
  ASSERT_EQ(kill(child, SIGKILL), 0);
  waitpid(child, nullptr, 0);
  child = -1;
  for (std::thread& client : clients) client.join();

  // The file as the killed process left it, before anything opens it for writing.
  EXPECT_EQ(testenv::sqlText(file, "PRAGMA integrity_check"), "ok");
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  simulator->stop();
  EXPECT_EQ(testenv::sqlText(file, "PRAGMA integrity_check"), "ok");
  for (const std::string& orderId : acknowledged) {
    EXPECT_EQ(testenv::sqlText(file, "SELECT COUNT(*) FROM payments WHERE order_id = '" + orderId + "'"), "1") << orderId;
    EXPECT_EQ(testenv::sqlText(file, "SELECT status FROM orders WHERE order_id = '" + orderId + "'"), "1") << orderId;
  }
  // The card was debited exactly for the payments recorded, acknowledged or not.
  const int64_t recorded = std::stoll(testenv::sqlText(file, "SELECT COUNT(*) FROM payments WHERE pay_type = '01'"));
  EXPECT_GE(recorded, static_cast<int64_t>(acknowledged.size()));
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  Reply login = loginDemo();
  EXPECT_EQ(send(testenv::cardBalanceRequest(asUser(login, "BankCardBalance"), card))["balance"], std::to_string(card.bankBalanceFen - recorded * kPaymentFen));
  std::printf("killed after %zu acknowledged payments; %lld recorded\n", acknowledged.size(),
              static_cast<long long>(recorded));
}

TEST_F(CrashTest, AHeldRequestMayBeLostButNothingAcknowledgedIs) {
  std::filesystem::create_directories(folder);
  outageFile = (folder / "payment").string();
  std::ofstream(sim::heldRequestFile(outageFile)) << "KalvoCash\n";
  const int port = startChild();
  ASSERT_GT(port, 0);
  client = std::make_unique<testenv::Client>(port);
  const sim::TestCard& card = sim::testCards()[0];
  Reply login = loginDemo();
  auto available = [&] {
    Request r = asUser(login, "KalvoAcctEnquiry");
    r.field("acctType", "00");
    return send(r)["availableAmt"];
  };
  const std::string before = available();
  ASSERT_FALSE(before.empty());
  // The withdrawal is held up on its way: no answer.
  Request cards = asUser(login, "GetBankCardList2");
  cards.field("bindType", "01").field("cardIdx", "0").field("cardNum", "100");
  const std::string cardIdx = nlohmann::json::parse(send(cards)["data"])["resultBean"][0]["cardIdx"];
  Request cash = asUser(login, "KalvoCash");
  cash.field("password", cash.passwordBlock("123456")).field("cashAmt", "10000").field("cashType", "0");
  cash.field("cardIdx", cardIdx).field("cardTag", "0018").field("mobileMac", "2468");
  EXPECT_EQ(send(cash).count("respCode"), 0u);
  const std::string withdrawals = testenv::sqlText(file, "SELECT COUNT(*) FROM payments WHERE kind = 'DEAW'");
  // A card payment is acknowledged meanwhile.
  Request order = asUser(login, "RequestOrder");
  order.field("merchantId", "0002000001").field("productId", "0000000000").field("orderAmt", "100");
  order.field("orderDesc", "服务").field("orderRemark", "").field("payTool", "01");
  Reply made = send(order);
  ASSERT_EQ(made["respCode"], "0000") << made["respDesc"];
  Reply paid = send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)));
  ASSERT_EQ(paid["respCode"], "0000") << paid["respDesc"];

  ASSERT_EQ(kill(child, SIGKILL), 0);
  waitpid(child, nullptr, 0);
  child = -1;
  // Up again and released: nothing held is left to reach the service.
  std::filesystem::remove(sim::heldRequestFile(outageFile));
  std::ofstream(sim::releaseFile(outageFile)) << "release\n";
  ASSERT_TRUE(startSimulator(file.string())) << simulator->lastError();
  login = loginDemo();
  EXPECT_EQ(available(), before);
  EXPECT_EQ(testenv::sqlText(file, "SELECT COUNT(*) FROM payments WHERE kind = 'DEAW'"), withdrawals);
  // The acknowledged payment is there, and paid once.
  EXPECT_EQ(testenv::sqlText(file, "SELECT status FROM orders WHERE order_id = '" + made["orderId"] + "'"), "1");
  EXPECT_EQ(send(testenv::cardPayRequest(asUser(login, "KalvoCardPay"), made, testenv::readCard(card, card.pin, false)))["respCode"],
            "2002");
}

}  // namespace
