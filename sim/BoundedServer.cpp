#include "sim/BoundedServer.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

// Set on the listening thread while it refuses a connection beyond the bound.
thread_local bool refusingHere = false;

// Waits until the socket can be read (or written): at most until the deadline, at most
// for the longest single wait, and, given the listening socket, only while the server
// listens. False when it cannot.
bool waitFor(int fd, short events, Clock::time_point deadline, std::chrono::microseconds longest,
             const std::atomic<socket_t>* listening = nullptr) {
  constexpr auto kSlice = std::chrono::milliseconds(100);  // how soon a stop is noticed
  const auto until = std::min(deadline, Clock::now() + longest);
  for (;;) {
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero() || (listening && *listening == INVALID_SOCKET)) return false;
    pollfd entry{fd, events, 0};
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min<Clock::duration>(left, kSlice));
    const int n = ::poll(&entry, 1, static_cast<int>(wait.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int rc = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                      : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0) return;
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host.data(), host.size(), service.data(),
                  service.size(), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return;
  ip = host.data();
  port = std::atoi(service.data());
}

}  // namespace

// One worker per connection, made when none is idle, up to the bound; beyond it the
// connection is refused on the listening thread itself, which takes no time.
class BoundedServer::Workers final : public httplib::TaskQueue {
public:
  explicit Workers(size_t most) : most_(most) {}
  ~Workers() override { shutdown(); }

  void enqueue(std::function<void()> connection) override {
    {
      std::lock_guard lock(mutex_);
      if (busy_ < most_ && !shuttingDown_) {
        ++busy_;
        waiting_.push_back(std::move(connection));
        // An idle worker already woken for an earlier connection still counts as idle:
        // only one beyond the connections waiting is free for this one.
        if (idle_ >= waiting_.size()) {
          jobs_.notify_one();
        } else {
          threads_.emplace_back([this] { work(); });
        }
        return;
      }
    }
    refusingHere = true;
    connection();
    refusingHere = false;
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      shuttingDown_ = true;
    }
    jobs_.notify_all();
    for (std::thread& thread : threads_)
      if (thread.joinable()) thread.join();
  }

private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      jobs_.wait(lock, [this] { return !waiting_.empty() || shuttingDown_; });
      --idle_;
      if (waiting_.empty()) return;  // shutting down with nothing left
      std::function<void()> connection = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      connection();
      lock.lock();
      --busy_;
    }
  }

  const size_t most_;
  std::mutex mutex_;
  std::condition_variable jobs_;
  std::deque<std::function<void()>> waiting_;
  std::vector<std::thread> threads_;
  size_t busy_ = 0;  // connections waiting for a worker or being served
  size_t idle_ = 0;
  bool shuttingDown_ = false;
};

// The connection as the server reads and writes it: reading stops at the request's
// deadline, and a few kilobytes are read at a time (the server reads a request's head
// a byte at a time).
class BoundedServer::DeadlineStream final : public httplib::Stream {
public:
  DeadlineStream(int fd, Clock::time_point deadline, std::chrono::microseconds readTimeout,
                 std::chrono::microseconds writeTimeout, const std::atomic<socket_t>& listening)
      : fd_(fd), deadline_(deadline), readTimeout_(readTimeout), writeTimeout_(writeTimeout), listening_(listening) {}

  // A stop ends the wait for a request, but an answer already made still goes out.
  bool is_readable() const override {
    if (waitFor(fd_, POLLIN, deadline_, readTimeout_, &listening_)) return true;
    if (Clock::now() >= deadline_) pastDeadline_ = true;
    return false;
  }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::time_point::max(), writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (start_ == end_) {
      if (!is_readable()) return -1;
      ssize_t n;
      do n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
      while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      start_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - start_);
    std::memcpy(ptr, buffer_.data() + start_, n);
    start_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }
  // Whether the client ran out of time for its request.
  bool pastDeadline() const { return pastDeadline_; }

private:
  const int fd_;
  const Clock::time_point deadline_;
  const std::chrono::microseconds readTimeout_, writeTimeout_;
  const std::atomic<socket_t>& listening_;
  std::array<char, 4096> buffer_{};
  size_t start_ = 0, end_ = 0;
  mutable bool pastDeadline_ = false;
};

BoundedServer::BoundedServer(Limits limits, std::string busyContentType, std::string busyBody)
    : limits_(limits),
      busyResponse_("HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + busyContentType +
                    "\r\nContent-Length: " + std::to_string(busyBody.size()) + "\r\nConnection: close\r\n\r\n" +
                    busyBody) {
  new_task_queue = [most = limits_.mostConnections] { return new Workers(most); };
}

bool widenListenBacklog(socket_t listening) {
  // A listening socket takes a new backlog from a second listen().
  return listening != INVALID_SOCKET && ::listen(listening, SOMAXCONN) == 0;
}

bool BoundedServer::process_and_close_socket(socket_t sock) {
  if (refusingHere) {
    refuse(sock);
  } else {
    serve(sock);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

void BoundedServer::serve(socket_t sock) {
  using std::chrono::microseconds;
  using std::chrono::seconds;
  const microseconds readTimeout = seconds(read_timeout_sec_) + microseconds(read_timeout_usec_);
  const microseconds writeTimeout = seconds(write_timeout_sec_) + microseconds(write_timeout_usec_);
  const microseconds keepAlive = seconds(keep_alive_timeout_sec_);
  // The first request's time counts from the opening, each later one's from the reply
  // before it; between requests the connection is kept for the keep-alive time.
  Clock::time_point deadline = Clock::now() + limits_.requestTimeout;
  for (size_t count = keep_alive_max_count_; count > 0 && svr_sock_ != INVALID_SOCKET; --count) {
    if (!waitFor(sock, POLLIN, deadline, keepAlive, &svr_sock_)) return;
    DeadlineStream stream(sock, deadline, readTimeout, writeTimeout, svr_sock_);
    bool closed = false;
    // A client out of time is answered as the server answers an unreadable request,
    // and closed.
    if (!process_request(stream, count == 1, closed, nullptr) || closed || stream.pastDeadline()) return;
    deadline = Clock::now() + limits_.requestTimeout;
  }
}

void BoundedServer::refuse(socket_t sock) const {
  // The answer fits the empty send buffer of a new connection; then whatever the client
  // sent meanwhile is read away, so that the close ends the connection in order instead
  // of resetting it before the client reads the answer.
  ::send(sock, busyResponse_.data(), busyResponse_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(sock, SHUT_WR);
  std::array<char, 4096> ignored;
  while (::recv(sock, ignored.data(), ignored.size(), MSG_DONTWAIT) > 0) {
  }
}

}  // namespace sim
