// A signed-in user's balance query against the payment simulator while others log in: a
// plain program that runs the simulator in memory with its full password hashing
// (600 000 rounds of PBKDF2), times the balance query idle, then again while `logins`
// clients log in over and over at once, and prints both and their ratio.
//   sim_payment_logins [--logins N] [--queries N]
#include "sim/payment/PaymentSimulator.h"
#include "sim/payment/PaymentStore.h"
#include "tests/sim/payment/TestEnvelope.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kKey = "tarnwelsimsignkey000000000000000";

testenv::Request loginRequest(const std::string& mobile) {
  testenv::Request r{.code = "UserLogin", .phone = mobile, .mobileNo = mobile};
  r.field("userName", mobile).field("password", r.passwordBlock(sim::payment::kDemoPassword));
  return r;
}

// The median time of `queries` balance queries of the session, each on a connection of
// its own, as a phone opens one for a request; in milliseconds.
double balanceMs(int port, const testenv::Reply& login, int queries, int& failures) {
  std::vector<double> times;
  for (int i = 0; i < queries; ++i) {
    testenv::Request r{.code = "KalvoAcctEnquiry",
                       .phone = login.at("mobileNo"),
                       .token = login.at("token"),
                       .customerId = login.at("customerId"),
                       .mobileNo = login.at("mobileNo")};
    r.field("acctType", "00");
    const std::string envelope = testenv::signedEnvelope(r, kKey);
    const auto start = Clock::now();
    testenv::Client client(port);
    const testenv::Reply reply = client.postXml(envelope);
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    auto code = reply.find("respCode");
    if (code == reply.end() || code->second != "0000") ++failures;
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int logins = 20;
  int queries = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--logins") logins = std::max(1, std::min(200, std::atoi(argv[i + 1])));
    else if (arg == "--queries") queries = std::max(1, std::min(1000, std::atoi(argv[i + 1])));
  }
  sim::PaymentSimulatorOptions options;  // the full password hashing
  options.keyFolder = testenv::keyFolder();
  options.clock = testenv::simulatorClock();
  sim::PaymentSimulator simulator(options);
  if (!simulator.start()) {
    std::fprintf(stderr, "cannot start the simulator: %s\n", simulator.lastError().c_str());
    return 1;
  }
  const int port = simulator.port();
  const testenv::Reply demo = testenv::Client(port).postXml(testenv::signedEnvelope(loginRequest(sim::payment::kDemoMobileNo), kKey));
  if (demo.count("token") == 0) {
    std::fprintf(stderr, "the demo user cannot log in\n");
    return 1;
  }
  int failures = 0;
  const double idle = balanceMs(port, demo, queries, failures);

  std::atomic<bool> stop{false};
  std::atomic<int> loggedIn{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> clients;
  const auto loadStart = Clock::now();
  for (int c = 0; c < logins; ++c) {
    clients.emplace_back([&, c] {
      const std::string mobile = c % 2 == 0 ? sim::payment::kPayeeMobileNo : sim::payment::kMerchantMobileNo;
      while (!stop) {
        const testenv::Reply reply =
            testenv::Client(port).postXml(testenv::signedEnvelope(loginRequest(mobile), kKey));
        auto code = reply.find("respCode");
        (code != reply.end() && code->second == "0000" ? loggedIn : refused)++;
      }
    });
  }
  // The logins are all hashing before the queries start.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double loaded = balanceMs(port, demo, queries, failures);
  stop = true;
  for (std::thread& client : clients) client.join();
  const double loadSeconds = std::chrono::duration<double>(Clock::now() - loadStart).count();
  simulator.stop();

  std::printf("balance query idle: %.1f ms (median of %d)\n", idle, queries);
  std::printf("balance query during %d concurrent logins: %.1f ms (median of %d)\n", logins, loaded, queries);
  std::printf("ratio: %.2f (goal at most 3)\n", loaded / idle);
  std::printf("logins meanwhile: %d answered in %.1f s (%.1f a second), %d refused; %d balance queries failed\n",
              loggedIn.load(), loadSeconds, loggedIn / loadSeconds, refused.load(), failures);
  return failures == 0 ? 0 : 1;
}
