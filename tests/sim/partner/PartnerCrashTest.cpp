// The partner simulator killed (SIGKILL) while paying clients keep it busy, then started
// again on the same state file: every withdrawal and charge it acknowledged is there,
// every bill it showed to a second session of a paying member is there (an answer
// shows only what is saved), the balances agree with the bills, and the database is
// intact. Loopback only, four clients and the watching session, a bounded number of
// requests each.
#include "sim/partner/PartnerSimulator.h"

#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

using partnertest::json;
using partnertest::Reply;

constexpr int kCrashClients = 4;
constexpr int kCrashRequestsEach = 150;
constexpr int kCrashFirstMember = 881000;
constexpr char kCrashCode[] = "246810";

sim::PartnerSimulatorOptions crashOptions(const std::string& path) {
  sim::PartnerSimulatorOptions options;
  options.stockCount = 100;
  options.smsCode = kCrashCode;
  options.statePath = path;
  // Each change waits a little before it is written, so that one answered or shown
  // before it is saved would be lost by the kill.
  options.slowStateWrites = std::chrono::milliseconds(2);
  return options;
}

// What one client was told: the withdrawals (their bill ids) and the charges credited.
struct Acknowledged {
  std::set<int64_t> withdrawals;
  int64_t withdrawnFen = 0;
  int64_t chargedFen = 0;
};

TEST(PartnerCrashTest, AKillUnderPayingClientsLosesNothingAcknowledged) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("partner-crash-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "partner.sqlite").string();

  // The simulator in a child process of its own, which tells its port through a pipe
  // and serves until it is killed.
  int ports[2];
  ASSERT_EQ(pipe(ports), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sim::PartnerSimulator simulator(crashOptions(path));
    int port = simulator.stateError().empty() && simulator.start() ? simulator.port() : 0;
    if (write(ports[1], &port, sizeof port) != sizeof port || port == 0) _exit(1);
    for (;;) pause();
  }
  close(ports[1]);
  int port = 0;
  ASSERT_EQ(read(ports[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(ports[0]);
  ASSERT_GT(port, 0);

  // Each client binds a card, then charges and withdraws in turn until the simulator
  // goes; meanwhile a second session of the first member reads its bills over and over.
  // The kill comes once a hundred withdrawals were acknowledged.
  std::vector<Acknowledged> told(kCrashClients);
  std::atomic<int> withdrawals{0};
  std::atomic<bool> killed{false};
  auto killNow = [&] {
    if (!killed.exchange(true)) kill(child, SIGKILL);
  };
  std::vector<std::thread> clients;
  std::set<int64_t> shown;
  clients.emplace_back([&] {
    partnertest::Client watcher(port, sim::kDefaultPartnerSalt);
    const int member = kCrashFirstMember;
    Reply login = watcher.send("POST", "/refresh/session",
                               json{{"memberId", member}, {"token", partnertest::memberToken(member)}, {"channel", "w"}});
    if (!login.succeeded()) return;
    const std::string token = login.response()["token"];
    while (!killed) {
      Reply bills = watcher.send("GET", "/fund/trade/orders", json{{"pageIndex", 1}}, token);
      if (!bills.succeeded()) break;
      for (const json& bill : bills.response()["items"]) shown.insert(bill["fundOrderId"].get<int64_t>());
    }
  });
  for (int c = 0; c < kCrashClients; ++c) {
    clients.emplace_back([&, c] {
      partnertest::Client client(port, sim::kDefaultPartnerSalt);
      const int member = kCrashFirstMember + c;
      Reply login = client.send("POST", "/refresh/session",
                                json{{"memberId", member}, {"token", partnertest::memberToken(member)}, {"channel", "c"}});
      if (!login.succeeded()) return;
      const std::string token = login.response()["token"];
      json card = {{"cardNo", "6222021234567890123"}, {"bankCode", "ICBC"}, {"bankName", "中国工商银行"},
                   {"province", "北京市"},          {"city", "北京市"},     {"mobile", "13912345678"}};
      Reply ticket = client.send("POST", "/bankcard", card, token);
      if (!ticket.succeeded()) return;
      Reply bound = client.send("POST", "/bankcard/advance",
                                json{{"ticket", ticket.response()["ticket"]}, {"vCode", kCrashCode}}, token);
      if (!bound.succeeded()) return;
      const int cardId = bound.response()["cardId"];
      for (int i = 1; i <= kCrashRequestsEach && !killed; ++i) {
        if (i % 10 == 0) {
          Reply order = client.send("POST", "/charge", json{{"bankCardId", cardId}, {"amount", 10 + i}}, token);
          if (!order.succeeded()) break;
          Reply confirmed = client.send("POST", "/charge/advance",
                                        json{{"orderId", order.response()["orderId"]}, {"vCode", kCrashCode},
                                             {"ticket", order.response()["ticket"]}},
                                        token);
          if (!confirmed.succeeded()) break;
          told[c].chargedFen += (10 + i) * 100;
          continue;
        }
        Reply reply = client.send("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", i / 100.0}}, token);
        if (!reply.succeeded()) break;
        told[c].withdrawals.insert(reply.response()["orderId"].get<int64_t>());
        told[c].withdrawnFen += i;
        if (++withdrawals == 100) killNow();
      }
    });
  }
  for (std::thread& t : clients) t.join();
  killNow();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_GE(withdrawals.load(), 100);

  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
  }

  // Started again: every acknowledged withdrawal is a bill, every acknowledged charge
  // is credited once its processing time has passed, and the balance is what the bills
  // say. A request the kill cut short may have been carried out or not: at most one a
  // client, and the bills tell which.
  // The restarted service's clock is a minute on: every confirmed charge has been processed.
  sim::PartnerSimulatorOptions later = crashOptions(path);
  later.clock = [] { return std::chrono::system_clock::now() + std::chrono::minutes(1); };
  sim::PartnerSimulator again(later);
  ASSERT_EQ(again.stateError(), "");
  ASSERT_TRUE(again.start());
  partnertest::Client client(again.port(), sim::kDefaultPartnerSalt);
  for (int c = 0; c < kCrashClients; ++c) {
    SCOPED_TRACE(c);
    const int member = kCrashFirstMember + c;
    Reply login = client.send("POST", "/refresh/session",
                              json{{"memberId", member}, {"token", partnertest::memberToken(member)}, {"channel", "c"}});
    ASSERT_TRUE(login.succeeded());
    const std::string token = login.response()["token"];
    std::set<int64_t> billed, all;
    int64_t withdrawnFen = 0, chargedFen = 0;
    for (int page = 1;; ++page) {
      Reply bills = client.send("GET", "/fund/trade/orders", json{{"pageIndex", page}}, token);
      ASSERT_TRUE(bills.succeeded());
      const json& items = bills.response()["items"];
      if (items.empty()) break;
      for (const json& bill : items) {
        all.insert(bill["fundOrderId"].get<int64_t>());
        const int64_t fen = std::llround(bill["amount"].get<double>() * 100);
        if (bill["fundCommand"] == 2) {
          billed.insert(bill["fundOrderId"].get<int64_t>());
          withdrawnFen += fen;
        } else if (bill["fundCommand"] == 1) {
          chargedFen += fen;
        }
      }
    }
    for (int64_t id : told[c].withdrawals) EXPECT_TRUE(billed.count(id)) << "withdrawal " << id << " lost";
    if (c == 0) {
      EXPECT_FALSE(shown.empty());
      for (int64_t id : shown) EXPECT_TRUE(all.count(id)) << "bill " << id << " shown, then lost";
    }
    EXPECT_LE(billed.size(), told[c].withdrawals.size() + 1);
    EXPECT_GE(withdrawnFen, told[c].withdrawnFen);
    EXPECT_EQ(again.balancesOf(member).first, 1'000'000 + chargedFen - withdrawnFen);
    EXPECT_GE(chargedFen, told[c].chargedFen);
    EXPECT_LE(chargedFen, told[c].chargedFen + (10 + kCrashRequestsEach) * 100);
  }
  again.stop();
  std::filesystem::remove_all(folder);
}

}  // namespace
