#pragma once
// Whether the network can be reached, and how. The status follows the network: it is
// looked at again when asked (check) and, for a probe, on its interval; changes are
// reported on the main thread through onChange, only when the status actually changes.
//  - FixedReachability: a status set by hand (tests, the terminal front end).
//  - ProbeReachability: the running application's view, from trying a TCP
//    connection to a known host and port on a background queue; success reports
//    wifi, failure none.
#include "kit/core/Time.h"
#include "kit/core/WeakRef.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {

class Timer;

enum class ReachabilityStatus { Unknown, None, Mobile, Wifi };

const char* toString(ReachabilityStatus status);

class Reachability {
public:
  virtual ~Reachability() = default;
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  ReachabilityStatus status() const { return status_; }
  bool isReachable() const { return status_ == ReachabilityStatus::Mobile || status_ == ReachabilityStatus::Wifi; }

  // Main thread: looks at the network again (the status may have changed since the
  // last look); a change arrives through onChange. Nothing for a status set by hand.
  virtual void check() {}

  // Main thread, with the new status.
  std::function<void(ReachabilityStatus)> onChange;

protected:
  Reachability() = default;
  // Main thread: records the status and raises onChange if it differs from the last.
  void update(ReachabilityStatus status);

private:
  ReachabilityStatus status_ = ReachabilityStatus::Unknown;
};

class FixedReachability final : public Reachability {
public:
  explicit FixedReachability(ReachabilityStatus status = ReachabilityStatus::Unknown);
  // Main thread. A status different from the current one raises onChange at once.
  void setStatus(ReachabilityStatus status) { update(status); }
};

struct ProbeReachabilityOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 443;
  // Time between probes; zero probes only when check() is called.
  Duration interval = std::chrono::seconds(0);
  Duration connectTimeout = std::chrono::seconds(3);
};

// Probes in flight report back only while it lives.
class ProbeReachability final : public Reachability, public Anchored {
public:
  using Options = ProbeReachabilityOptions;

  // Main thread; the Runtime must outlive it. The status stays unknown until the
  // first probe: check() asks for one, and a non-zero interval probes on a timer.
  explicit ProbeReachability(Options options);
  ~ProbeReachability() override;

  // Main thread: probes now on a background queue; the result arrives on the main
  // queue. Does nothing while a probe is already under way.
  void check() override;
  bool isProbing() const { return probing_; }

  // Blocking: whether a TCP connection to host:port is accepted within the time-out.
  static bool canConnect(const std::string& host, uint16_t port, Duration timeout);

private:
  const Options options_;
  std::shared_ptr<Timer> timer_;
  bool probing_ = false;
};

}  // namespace kit
