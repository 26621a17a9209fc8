// The partner simulator's request rate under paying clients: a plain program that
// drives a running partner-sim over loopback (or, without --port, one it runs itself in
// memory and then on a state file, side by side in one run) with thirty members at once,
// each binding a card and then withdrawing a different amount a thousand times, and
// prints the requests per second.
//   sim_partner_rate [--port N] [--requests N] [--state FILE]
// With --port, the simulator is the one listening there (run it with --sms-code 246810);
// the figure is that simulator's, in whatever state mode it runs.
#include "sim/PartnerMemberToken.h"
#include "sim/partner/PartnerSimulator.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using partnertest::json;

constexpr int kClients = 30;
constexpr const char* kCode = "246810";

// A member that could not start is counted out of the figure, and said why.
int setupFailed(const char* step, const partnertest::Reply& reply) {
  std::fprintf(stderr, "  a member's %s failed: HTTP %d %s\n", step, reply.status, reply.body.dump().c_str());
  return 0;
}

// One member's run: login, card, then `requests` withdrawals of 0.01, 0.02, ... yuan.
// Returns the number of acknowledged withdrawals.
int payingClient(int port, int member, int requests) {
  partnertest::Client client(port, sim::kDefaultPartnerSalt);
  auto token = sim::issuePartnerMemberToken(member, sim::kDefaultPartnerMemberKey);
  auto login = client.send("POST", "/refresh/session", json{{"memberId", member}, {"token", *token}, {"channel", "sdk_vx"}});
  if (!login.succeeded()) return setupFailed("login", login);
  const std::string session = login.response()["token"];
  json card = {{"cardNo", "6222021234567890123"}, {"bankCode", "ICBC"}, {"bankName", "中国工商银行"},
               {"province", "北京市"},          {"city", "北京市"},     {"mobile", "13912345678"}};
  auto ticket = client.send("POST", "/bankcard", card, session);
  if (!ticket.succeeded()) return setupFailed("ticket", ticket);
  auto bound = client.send("POST", "/bankcard/advance", json{{"ticket", ticket.response()["ticket"]}, {"vCode", kCode}}, session);
  if (!bound.succeeded()) return setupFailed("bound", bound);
  const int cardId = bound.response()["cardId"];
  int acknowledged = 0;
  for (int i = 1; i <= requests; ++i) {
    auto reply = client.send("POST", "/withdraw", json{{"bankCardId", cardId}, {"amount", i / 100.0}}, session);
    if (reply.succeeded()) ++acknowledged;
  }
  return acknowledged;
}

double measure(int port, int requests, int firstMember) {
  std::atomic<int> total{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] { total += payingClient(port, firstMember + c, requests); });
  for (std::thread& t : clients) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %d withdrawals acknowledged of %d in %.2f s\n", total.load(), kClients * requests, seconds);
  return total / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  int requests = 1000;
  std::string state;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--port") port = std::atoi(argv[i + 1]);
    else if (arg == "--requests") requests = std::max(1, std::min(5000, std::atoi(argv[i + 1])));
    else if (arg == "--state") state = argv[i + 1];
  }
  if (port > 0) {
    std::printf("partner-sim on port %d: %.0f requests/s\n", port, measure(port, requests, 7001 + getpid() % 1000 * kClients));
    return 0;
  }
  if (state.empty()) state = (std::filesystem::temp_directory_path() / ("partner-rate-" + std::to_string(getpid()) + ".sqlite")).string();
  double rates[2] = {};
  for (int durable = 0; durable < 2; ++durable) {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 200;
    options.smsCode = kCode;
    if (durable) options.statePath = state;
    sim::PartnerSimulator simulator(options);
    if (!simulator.start()) return 1;
    std::printf("%s:\n", durable ? "state file" : "in memory");
    rates[durable] = measure(simulator.port(), requests, 7001);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(state + suffix);
  std::printf("in memory %.0f requests/s, state file %.0f requests/s (%.2f of in memory)\n", rates[0], rates[1],
              rates[1] / rates[0]);
  return 0;
}
