#include "sim/payment/ConnectionPool.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <string>

namespace sim {
namespace {

// The pool whose worker runs on this thread; none on other threads.
thread_local ConnectionPool* workerPool = nullptr;
// This thread closes refused connections.
thread_local bool refusingThread = false;

// A request that has been coming in for less than this is never cut off to make room: a
// normal client sends its request well within it.
constexpr std::chrono::milliseconds kEvictionGrace{1000};

// The watchdog looks at the connections this often.
constexpr std::chrono::milliseconds kWatchEvery{100};

std::string peerOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  return std::string(reinterpret_cast<const char*>(&address), length);
}

}  // namespace

ConnectionPool::ConnectionPool(size_t mostWorkers, std::chrono::milliseconds requestTimeout)
    : mostWorkers_(mostWorkers), requestTimeout_(requestTimeout) {
  watchdog_ = std::thread([this] { watchdog(); });
  refuser_ = std::thread([this] { refuse(); });
}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> connection) {
  std::lock_guard lock(mutex_);
  // An idle worker already woken for a connection still waiting counts as idle until it
  // runs: only the idle workers beyond the connections waiting are free. Counting them
  // all let a burst of connections share one woken worker, and a connection queued
  // behind a slow client waited for its time-out.
  const bool workerFree = idle_ > waiting_.size();
  const bool full = !workerFree && workers_.size() >= mostWorkers_;
  if (full && !evictSlowest()) {
    refused_.push_back(std::move(connection));
    refusals_.notify_one();
    return;
  }
  waiting_.push_back(std::move(connection));
  if (!workerFree && workers_.size() < mostWorkers_) {
    workers_.emplace_back([this] { work(); });
  } else {
    jobs_.notify_one();
  }
}

void ConnectionPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    if (shuttingDown_ && !watchdog_.joinable()) return;
    shuttingDown_ = true;
  }
  jobs_.notify_all();
  watchdogWake_.notify_all();
  refusals_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  if (watchdog_.joinable()) watchdog_.join();
  if (refuser_.joinable()) refuser_.join();
}

void ConnectionPool::refuse() {
  refusingThread = true;
  std::unique_lock lock(mutex_);
  for (;;) {
    refusals_.wait(lock, [this] { return !refused_.empty() || shuttingDown_; });
    if (refused_.empty()) break;  // shutting down with nothing left
    std::function<void()> connection = std::move(refused_.front());
    refused_.pop_front();
    lock.unlock();
    connection();  // its handshake fails at once (watch()), and the server closes it
    lock.lock();
  }
}

bool ConnectionPool::evictSlowest() {
  const auto latestDeadline = std::chrono::steady_clock::now() + requestTimeout_ - kEvictionGrace;
  Connection* slowest = nullptr;
  for (auto& [thread, connection] : connections_) {
    if (connection.fd < 0 || connection.deadline > latestDeadline) continue;
    if (!slowest || connection.deadline < slowest->deadline) slowest = &connection;
  }
  if (!slowest) return false;
  if (peerOf(slowest->fd) == slowest->peer) ::shutdown(slowest->fd, SHUT_RDWR);
  slowest->fd = -1;
  return true;
}

void ConnectionPool::work() {
  workerPool = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    jobs_.wait(lock, [this] { return !waiting_.empty() || shuttingDown_; });
    --idle_;
    if (waiting_.empty()) break;  // shutting down with nothing left
    std::function<void()> connection = std::move(waiting_.front());
    waiting_.pop_front();
    connections_[std::this_thread::get_id()] = Connection{};
    lock.unlock();
    connection();
    lock.lock();
    connections_.erase(std::this_thread::get_id());
  }
  workerPool = nullptr;
}

void ConnectionPool::watchdog() {
  std::unique_lock lock(mutex_);
  while (!shuttingDown_) {
    watchdogWake_.wait_for(lock, kWatchEvery);
    const auto moment = std::chrono::steady_clock::now();
    for (auto& [thread, connection] : connections_) {
      if (connection.fd < 0 || moment < connection.deadline) continue;
      // Still the connection registered (its socket not closed and reused meanwhile):
      // shutting it down wakes its worker, which closes it.
      if (peerOf(connection.fd) == connection.peer) ::shutdown(connection.fd, SHUT_RDWR);
      connection.fd = -1;
    }
  }
}

void ConnectionPool::opened(int fd) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(std::this_thread::get_id());
  if (it == connections_.end() || it->second.fd >= 0) return;
  it->second.fd = fd;
  it->second.peer = peerOf(fd);
  it->second.deadline = std::chrono::steady_clock::now() + requestTimeout_;
}

void ConnectionPool::setDeadline(std::chrono::steady_clock::time_point deadline) {
  std::lock_guard lock(mutex_);
  auto it = connections_.find(std::this_thread::get_id());
  if (it != connections_.end()) it->second.deadline = deadline;
}

void ConnectionPool::watch(SSL_CTX* context) {
  SSL_CTX_set_info_callback(context, [](const SSL* ssl, int where, int) {
    if ((where & SSL_CB_HANDSHAKE_START) == 0) return;
    // A refused connection is shut at once: the handshake fails and the server closes it.
    if (refusingThread) {
      ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
    } else if (workerPool) {
      workerPool->opened(SSL_get_fd(ssl));
    }
  });
}

void ConnectionPool::requestRead() {
  if (workerPool) workerPool->setDeadline(std::chrono::steady_clock::time_point::max());
}

void ConnectionPool::replying() {
  if (workerPool) workerPool->setDeadline(std::chrono::steady_clock::now() + workerPool->requestTimeout_);
}

}  // namespace sim
