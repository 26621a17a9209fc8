// The payment simulator under a few hundred slow clients on loopback: TLS connections
// that send a request's header lines one by one, every half second, without end. A
// normal client is served while they are connected, and each of them is cut off once
// it has taken longer than the request time-out. A burst of connections reaching a pool
// with idle workers gives each its own worker: none waits behind a slow one.
#include "sim/payment/ConnectionPool.h"
#include "tests/sim/LoopbackConnection.h"
#include "tests/sim/payment/SimulatorFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using testenv::Reply;
using Clock = std::chrono::steady_clock;
using testenv::Reply;

constexpr int kSlowClients = 256;
constexpr std::chrono::milliseconds kLineEvery{500};

// One slow client: a TLS connection that has sent the start of a request's head.
class SlowClient {
public:
  SlowClient(SSL_CTX* context, int port) {
    fd_ = simtest::loopbackConnection(port);
    if (fd_ < 0) return;
    ssl_ = SSL_new(context);
    SSL_set_fd(ssl_, fd_);
    if (SSL_connect(ssl_) != 1) return;
    // From here on nothing blocks: a line is written, a closed connection is noticed.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    open_ = send("POST /unifiedAction.do HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    connected_ = open_;
  }
  ~SlowClient() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) close(fd_);
  }
  SlowClient(const SlowClient&) = delete;
  SlowClient& operator=(const SlowClient&) = delete;

  // One more header line; false once the server has closed the connection.
  bool sendLine(int n) {
    if (open_) open_ = send("X-Slow-" + std::to_string(n) + ": a\r\n") && !closedByServer();
    return open_;
  }
  // The handshake was made and the request begun.
  bool connected() const { return connected_; }
  bool open() {
    if (open_) open_ = !closedByServer();
    return open_;
  }

private:
  // The thread's OpenSSL error queue is cleared first: a failure on another connection
  // left there would read as this one's.
  bool send(const std::string& text) {
    ERR_clear_error();
    return SSL_write(ssl_, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
  }
  // Anything but "nothing to read yet" (an end, an error, or an answer) ends the wait.
  bool closedByServer() {
    char byte;
    ERR_clear_error();
    const int n = SSL_read(ssl_, &byte, 1);
    return !(n <= 0 && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ);
  }

  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool open_ = false;
  bool connected_ = false;
};

class SlowClientsTest : public testenv::SimulatorFixture {
protected:
  SlowClientsTest() {
    // Only the request time-out can end a slow client: each sends far more often than
    // the read time-out.
    readTimeout = std::chrono::seconds(60);
    requestTimeout = std::chrono::milliseconds(5000);
  }
};

TEST_F(SlowClientsTest, ANormalClientIsServedWhileSlowOnesAreCutOffAtTheRequestTimeOut) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  ASSERT_TRUE(context);
  const auto started = Clock::now();
  std::vector<std::unique_ptr<SlowClient>> slow;
  std::mutex mutex;
  for (int i = 0; i < kSlowClients; ++i) slow.push_back(std::make_unique<SlowClient>(context.get(), simulator->port()));
  const auto connected = Clock::now();
  int connectedCount = 0;
  for (auto& client : slow) connectedCount += client->connected();
  ASSERT_EQ(connectedCount, kSlowClients);

  // The slow clients keep sending, one header line each every half second.
  bool stop = false;
  std::condition_variable wake;
  std::thread trickle([&] {
    std::unique_lock lock(mutex);
    for (int line = 0; !stop; ++line) {
      for (auto& client : slow) client->sendLine(line);
      wake.wait_for(lock, kLineEvery, [&] { return stop; });
    }
  });

  const auto asked = Clock::now();
  Reply login = send(loginRequest(testenv::kDemo, "123456"));
  const auto answered = Clock::now();
  int openWhenAnswered = 0;
  {
    std::lock_guard lock(mutex);
    for (auto& client : slow) openWhenAnswered += client->open();
  }
  EXPECT_EQ(login["respCode"], "0000") << login["error"];
  // Served without waiting for the slow clients to be cut off.
  EXPECT_GE(openWhenAnswered, kSlowClients / 2);

  // Every slow client is cut off, though it never stops sending: bounded here at ten
  // times the request time-out.
  int stillOpen = kSlowClients;
  auto cut = Clock::now();
  while (stillOpen > 0 && Clock::now() - started < 10 * requestTimeout) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(mutex);
    stillOpen = 0;
    for (auto& client : slow) stillOpen += client->open();
    cut = Clock::now();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  wake.notify_all();
  trickle.join();
  EXPECT_EQ(stillOpen, 0);
  auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("%d slow TLS clients connected in %lld ms; a login with them connected answered in %lld ms "
              "(%d of them still open); all cut off %lld ms after the first connected (request time-out %lld ms)\n",
              kSlowClients, static_cast<long long>(ms(connected - started)), static_cast<long long>(ms(answered - asked)),
              openWhenAnswered, static_cast<long long>(ms(cut - started)), static_cast<long long>(requestTimeout.count()));
}

// The pool's workers idle after a first round of connections; then slow connections
// arrive in a burst, faster than idle workers wake, and a normal one after them. The
// normal one runs while every slow one still holds its worker: no worker woken for one
// connection is counted free for the next.
TEST(ConnectionPoolTest, AConnectionInABurstIsServedWhileTheSlowOnesBeforeItHoldTheirWorkers) {
  constexpr int kSlow = 64;
  sim::ConnectionPool pool(1024, std::chrono::milliseconds(30000));
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, finished = 0;
  bool release = false, normalServed = false;
  auto slowConnection = [&] {
    std::unique_lock lock(mutex);
    ++running;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    --running;
    ++finished;
    changed.notify_all();
  };
  const auto waitUntil = [&](const std::function<bool()>& done) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), done);
  };
  // A first round: as many workers as slow connections, idle again once it has ended.
  for (int i = 0; i < kSlow; ++i) pool.enqueue(slowConnection);
  ASSERT_TRUE(waitUntil([&] { return running == kSlow; }));
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(waitUntil([&] { return finished == kSlow; }));
  {
    std::lock_guard lock(mutex);
    release = false;
  }
  // The burst, then the normal connection.
  for (int i = 0; i < kSlow; ++i) pool.enqueue(slowConnection);
  pool.enqueue([&] {
    std::lock_guard lock(mutex);
    normalServed = true;
    changed.notify_all();
  });
  // The slow ones are let go only once it has been served (or given up on).
  const bool served = waitUntil([&] { return normalServed; });
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  EXPECT_TRUE(served) << "the normal connection waited behind slow ones";
  ASSERT_TRUE(waitUntil([&] { return finished == 2 * kSlow; }));
}

class FullPoolTest : public SlowClientsTest {
protected:
  FullPoolTest() { mostConnections = kPoolSize; }
  static constexpr int kPoolSize = 8;
};

TEST_F(FullPoolTest, BeyondTheBoundANewConnectionIsRefusedAtOnceAndANormalClientStillAnswered) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  ASSERT_TRUE(context);
  std::vector<std::unique_ptr<SlowClient>> slow;
  for (int i = 0; i < kPoolSize; ++i) slow.push_back(std::make_unique<SlowClient>(context.get(), simulator->port()));
  for (auto& client : slow) ASSERT_TRUE(client->connected());
  auto ms = [](Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  auto openCount = [&] {
    int open = 0;
    for (auto& client : slow) open += client->open();
    return open;
  };
  struct Step {
    const char* what;
    std::chrono::milliseconds after;  // since the pool filled
    std::function<bool()> attempt;    // whether the new client got what it came for
    bool expected;
    int slowOpenAfter;
  };
  const auto filled = Clock::now();
  const Step steps[] = {
      {"one more slow client, with every worker's request just begun, is refused",
       std::chrono::milliseconds(0),
       [&] { return SlowClient(context.get(), simulator->port()).connected(); }, false, kPoolSize},
      {"a normal client, once the slow requests have gone on a while, is answered in the place of the slowest",
       std::chrono::milliseconds(1500),
       [&] { return send(loginRequest(testenv::kDemo, "123456"))["respCode"] == "0000"; }, true, kPoolSize - 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    while (Clock::now() - filled < step.after) {
      for (auto& client : slow) client->sendLine(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const auto asked = Clock::now();
    EXPECT_EQ(step.attempt(), step.expected);
    // At once: well before any slow client's request time-out frees a worker.
    EXPECT_LT(ms(Clock::now() - asked), ms(requestTimeout) / 2);
    EXPECT_EQ(openCount(), step.slowOpenAfter);
  }
}

}  // namespace
