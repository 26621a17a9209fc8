#pragma once
// The server's connections, each on a worker of its own, and a watchdog over how long a
// client takes to send a request. A slow client (one header line every few seconds,
// a body trickling in) holds only its own worker, and is cut off once it has taken
// longer than the request time-out to send a request's head and body, counted from the
// connection's opening or from the reply to its previous request. Meanwhile every other
// connection is served on a worker of its own, up to the most the pool keeps. With every
// worker taken, a new connection takes the worker of the one that has been sending its
// request longest (past a short grace), and is refused at once when there is none: it
// never waits behind slow clients.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

class ConnectionPool final : public httplib::TaskQueue {
public:
  ConnectionPool(size_t mostWorkers, std::chrono::milliseconds requestTimeout);
  ~ConnectionPool() override;
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  void enqueue(std::function<void()> connection) override;
  void shutdown() override;

  // Watches the TLS connections of this context: each tells the pool its socket when
  // its handshake starts on a worker.
  static void watch(SSL_CTX* context);
  // On a worker: the request's body has been read whole (the handler works on it, with
  // no time-out), and the reply to it is going out (the next request's time starts).
  static void requestRead();
  static void replying();

private:
  struct Connection {
    int fd = -1;
    std::string peer;  // the peer's address as getpeername gave it, to tell a reused socket
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
  };
  void work();
  void watchdog();
  // Closes refused connections, one after the other, as soon as their handshake starts.
  void refuse();
  // With the pool's lock held: cuts off the connection that has been sending its request
  // longest, if one has for longer than the grace; whether one was.
  bool evictSlowest();
  void opened(int fd);
  void setDeadline(std::chrono::steady_clock::time_point deadline);

  const size_t mostWorkers_;
  const std::chrono::milliseconds requestTimeout_;
  std::mutex mutex_;
  std::condition_variable jobs_;
  std::condition_variable watchdogWake_;
  std::deque<std::function<void()>> waiting_;
  std::deque<std::function<void()>> refused_;
  std::condition_variable refusals_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  bool shuttingDown_ = false;
  std::map<std::thread::id, Connection> connections_;
  std::thread watchdog_;
  std::thread refuser_;
};

}  // namespace sim
