// The partner simulator under slow clients on loopback: connections that send a
// request's header lines one by one, every half second, without end. A normal client
// is answered while they are connected, each of them is cut off at the request
// time-out, and beyond the bound of connections a new one is told at once that the
// service is busy.
#include "sim/partner/PartnerSimulator.h"

#include "tests/sim/LoopbackConnection.h"
#include "tests/sim/partner/PartnerTestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using partnertest::Reply;

constexpr std::chrono::milliseconds kLineEvery{500};

// One slow client: a connection that has sent the start of a request's head.
class SlowClient {
public:
  explicit SlowClient(int port) {
    fd_ = simtest::loopbackConnection(port);
    if (fd_ < 0) return;
    open_ = send("GET /stocks HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  ~SlowClient() {
    if (fd_ >= 0) close(fd_);
  }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  // One more header line; false once the server has closed the connection.
  bool sendLine(int n) {
    if (open_) open_ = !closedByServer(std::chrono::milliseconds(0)) && send("X-Slow-" + std::to_string(n) + ": a\r\n");
    return open_;
  }
  bool open() const { return open_; }
  // Waits (at most the time given) for the server to end the connection; what it
  // answers before that is read away.
  bool closedByServer(std::chrono::milliseconds within) {
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(std::max<int64_t>(0, left.count()))) <= 0) return false;
      char buffer[512];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return true;
    }
  }

private:
  bool send(const std::string& text) {
    return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
  }

  int fd_ = -1;
  bool open_ = false;
};

class PartnerSlowClientsTest : public ::testing::Test {
protected:
  void start(std::function<void(sim::PartnerSimulatorOptions&)> adjust) {
    sim::PartnerSimulatorOptions options;
    options.stockCount = 50;
    adjust(options);
    simulator = std::make_unique<sim::PartnerSimulator>(options);
    ASSERT_TRUE(simulator->start()) << simulator->lastError();
    client = std::make_unique<partnertest::Client>(simulator->port(), options.salt);
  }
  // Connects them one by one; each trickles from its connection on.
  void connectSlow(int count) {
    trickle();
    for (int i = 0; i < count; ++i) {
      auto client = std::make_unique<SlowClient>(simulator->port());
      std::lock_guard lock(mutex);
      slow.push_back(std::move(client));
    }
    std::lock_guard lock(mutex);
    for (auto& s : slow) ASSERT_TRUE(s->open());
  }

private:
  // The slow clients send one header line each every half second until the test ends.
  void trickle() {
    trickler = std::thread([this] {
      std::unique_lock lock(mutex);
      for (int line = 0; !stopping; ++line) {
        for (auto& s : slow) s->sendLine(line);
        wake.wait_for(lock, kLineEvery, [&] { return stopping; });
      }
    });
  }
protected:
  void TearDown() override {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    if (trickler.joinable()) trickler.join();
    slow.clear();
    simulator.reset();
  }

  std::unique_ptr<sim::PartnerSimulator> simulator;
  std::unique_ptr<partnertest::Client> client;
  std::vector<std::unique_ptr<SlowClient>> slow;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread trickler;
};

TEST_F(PartnerSlowClientsTest, ANormalRequestIsAnsweredWhileSlowClientsTrickleTheirHeads) {
  start([](sim::PartnerSimulatorOptions&) {});
  // More than any fixed pool of workers a server would start with.
  connectSlow(64);
  Reply stocks = client->send("GET", "/stocks");
  EXPECT_TRUE(stocks.succeeded()) << "status " << stocks.status;
  std::lock_guard lock(mutex);
  for (auto& s : slow) EXPECT_TRUE(s->open());
}

TEST_F(PartnerSlowClientsTest, ASlowClientIsCutOffAtTheRequestTimeOutThoughItKeepsSending) {
  start([](sim::PartnerSimulatorOptions& options) { options.requestTimeout = std::chrono::milliseconds(1500); });
  connectSlow(8);
  // Each is closed by the server, though a line comes far more often than the read
  // time-out; the bound here is only there to end the test.
  // (The list of them no longer changes; the end of a connection, once seen, stays.)
  for (auto& s : slow) EXPECT_TRUE(s->closedByServer(std::chrono::seconds(20)));
  EXPECT_TRUE(client->send("GET", "/stocks").succeeded());
}

TEST_F(PartnerSlowClientsTest, BeyondTheBoundANewConnectionIsToldAtOnceThatTheServiceIsBusy) {
  start([](sim::PartnerSimulatorOptions& options) { options.mostConnections = 4; });
  connectSlow(4);
  Reply busy = client->send("GET", "/stocks");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.code(), "SYSTEM_BUSY");
  EXPECT_EQ(busy.body.value("message", ""), "系统繁忙，请稍后再试");
  EXPECT_EQ(busy.body.value("success", -1), 0);
  std::lock_guard lock(mutex);
  for (auto& s : slow) EXPECT_TRUE(s->open());
}

}  // namespace
