/*
 * Holds a network status and reports its changes; the probing kind learns it by trying a TCP
 * connection. check() hands the blocking canConnect() to a background queue, and the answer
 * returns through dispatchToMain() to update(), which stores it and raises onChange. The status
 * and probing_ are used on the main thread, so they carry no lock.
 */
#include "kit/net/Reachability.h"

#include "kit/core/Runtime.h"
#include "kit/core/Timer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kit {

const char* toString(ReachabilityStatus status) {
  switch (status) {
    case ReachabilityStatus::Unknown: return "unknown";
    case ReachabilityStatus::None: return "none";
    case ReachabilityStatus::Mobile: return "mobile";
    case ReachabilityStatus::Wifi: return "wifi";
  }
  return "unknown";
}

void Reachability::update(ReachabilityStatus status) {
  if (status == status_) return;
  // Stored before the handler runs, so status() read inside it gives the new value.
  status_ = status;
  // Last thing done here: the handler may destroy this object.
  if (onChange) onChange(status);
}

// onChange is still empty during construction, so the initial status is reported to nobody.
FixedReachability::FixedReachability(ReachabilityStatus status) { update(status); }

ProbeReachability::ProbeReachability(Options options) : options_(std::move(options)) {
  if (options_.interval > Duration::zero()) timer_ = Timer::repeating(options_.interval, [this] { check(); });
}

ProbeReachability::~ProbeReachability() {
  // The timer's callback holds a bare this, so it must not fire after destruction.
  if (timer_) timer_->invalidate();
}

void ProbeReachability::check() {
  // A timer tick during a slow probe is dropped, not queued, so probes never overlap.
  if (probing_) return;
  probing_ = true;
  // The report is wrapped here, on the main thread, and runs there: whether this
  // object still lives is read on the thread that destroys it.
  auto report = whileAlive([this](bool reached) {
    // Cleared before update(), whose handler may call check() again or destroy this object.
    probing_ = false;
    update(reached ? ReachabilityStatus::Wifi : ReachabilityStatus::None);
  });
  // The options are copied into the task, which may outlive this object while it blocks.
  Runtime::current().globalQueue().async(
      [report, host = options_.host, port = options_.port, timeout = options_.connectTimeout] {
        bool reached = canConnect(host, port, timeout);
        dispatchToMain([report, reached] { report(reached); });
      });
}

bool ProbeReachability::canConnect(const std::string& host, uint16_t port, Duration timeout) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  // One deadline for all addresses: with 3 s, a first attempt that takes 2 s leaves the next 1 s.
  auto limit = std::chrono::steady_clock::now() + timeout;
  bool reached = false;
  for (addrinfo* a = found; a && !reached; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      reached = true;
    } else if (errno == EINPROGRESS) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do {
        ready = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
      } while (ready < 0 && errno == EINTR);
      // A refused connection also wakes poll(), so only a zero SO_ERROR counts as connected.
      int error = 0;
      socklen_t length = sizeof error;
      if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) reached = true;
    }
    ::close(fd);
  }
  freeaddrinfo(found);
  return reached;
}

}  // namespace kit
