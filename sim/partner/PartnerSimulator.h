#pragma once
// The stock partner's API on loopback: a plain HTTP server on 127.0.0.1 that takes the
// signed envelopes of the stock module and answers them. Requests are served on the
// server's own threads. Sessions, favourites and orders live as long as the simulator,
// across stop() and start().
#include "sim/ServerFaults.h"
#include "sim/partner/PartnerOptions.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
}

namespace sim {
namespace partner {
class PartnerService;
}

class PartnerSimulator final {
public:
  explicit PartnerSimulator(PartnerSimulatorOptions options = {});
  ~PartnerSimulator();
  PartnerSimulator(const PartnerSimulator&) = delete;
  PartnerSimulator& operator=(const PartnerSimulator&) = delete;

  // Starts serving on 127.0.0.1; port 0 takes any free port. False, with the reason in
  // lastError(), when the port cannot be had.
  bool start(int port = 0);
  // Stops serving; answers held back by a delay are cut short. Can be started again.
  void stop();
  bool isRunning() const { return server_ != nullptr; }
  // The port being served, 0 when stopped.
  int port() const { return port_; }
  const std::string& lastError() const { return lastError_; }
  const PartnerSimulatorOptions& options() const { return options_; }

  // Test injections; safe to call from any thread, also while serving.
  // The next count answers of "/trading/day" fail ("SYSTEM_BUSY") with the HTTP status.
  void failNextTradingDayAnswers(int count, int httpStatus = 200);
  // The next "/charge" (or "/charge/advance") is refused with the code, one of the
  // bank's refusals ("MOBILE_NOT_MATCH_ERROR", "NOT_SUPPORT_CARD", ...).
  void failNextCharge(std::string code);
  void failNextChargeAdvance(std::string code);
  // Every answer waits this long before it is sent (zero: none).
  void setAnswerDelay(std::chrono::milliseconds delay);
  // The next request whose path matches the pattern ("%ld" standing for a decimal id) is
  // held up on its way: its connection ends at once unanswered, as the client's wait runs
  // out, and the service gets the request only when releaseHeld() lets it through (late).
  // A page of the site (a plain GET outside the envelope) loads slowly instead: its
  // connection stays open, unanswered, and the page is sent on it at the release; the
  // connection is closed unanswered at stop(), or once it has been held longer than the
  // options' lateRequestLimit (by the service's clock), as a held request is dropped.
  // The outage file's ".hold" and ".release" files do the same from the console.
  void holdNextRequestOf(std::string pathPattern);
  // The held requests reach the service now, in the order they came; their answers go
  // to the log only. One held longer than the options' lateRequestLimit (by the
  // service's clock) is dropped unanswered instead, and the log says so. Returns how
  // many reached the service.
  size_t releaseHeld();
  // Ends every session token issued so far.
  void expireAllTokens();
  // The next buy or sale is refused with the code and message (texts that live as long
  // as the program, such as literals).
  void refuseNextBuy(const char* code, const char* message);
  void refuseNextSale(const char* code, const char* message);
  // The next fill fails: a buy ends as status -1 with its money given back, a sale
  // leaves the order held.
  void failNextFill();
  // The stock has no price (suspended) until it is restored.
  void removePrice(int market, const std::string& code);
  void restorePrice(int market, const std::string& code);
  // The state file fails: the next request's changes cannot be committed, so it is
  // answered "SYSTEM_BUSY" and changes nothing; or the log can no longer be synced, so a
  // request whose change was committed is not answered at all (its connection is
  // closed), and one that changed nothing is answered "SYSTEM_BUSY".
  void failNextStateWrite();
  void failStateLogSyncs();
  // The member's available and frozen balances in fen.
  std::pair<int64_t, int64_t> balancesOf(int32_t memberId);
  // Why the state file could not be read, or "" (PartnerService::stateError).
  const std::string& stateError() const;

  // One line per request, for the console. Set before start; called on a server thread.
  std::function<void(const std::string& line)> onLog;

private:
  // Holds an answer back for the delay, or until stop().
  void waitDelay();
  // A held page's connection waits on this for the release that lets it through.
  // Its state is under delayMutex_, and a change is told by delayChanged_.
  struct HeldPage {
    enum class State { Waiting, Released, Ended };
    State state = State::Waiting;
    std::chrono::system_clock::time_point heldAt;  // the service's clock
  };
  // Whether the request is held up, and so kept for release. A page is kept in the same
  // list, before anything tells that it is held, so that any release from then on takes
  // it; page is set to what its connection waits on.
  bool holdsUp(const httplib::Request& request, bool isPage, std::shared_ptr<HeldPage>& page);
  // Waits on the page's connection until a release lets it through (true), or stop() or
  // the late limit ends it (false).
  bool awaitRelease(const httplib::Request& request, HeldPage& page);

  struct HeldRequest {
    std::string method, path, body, contentType;
    std::multimap<std::string, std::string> params;
    std::chrono::system_clock::time_point heldAt;  // the service's clock
    std::shared_ptr<HeldPage> page;                // set for a page of the site
  };
  std::chrono::system_clock::time_point clockNow() const;
  ReleaseGate releaseGate_;
  std::mutex heldMutex_;
  std::string holdPattern_;
  std::vector<HeldRequest> held_;

  PartnerSimulatorOptions options_;
  std::unique_ptr<partner::PartnerService> service_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string lastError_;

  std::mutex delayMutex_;
  std::condition_variable delayChanged_;
  std::chrono::milliseconds delay_{0};
  bool stopping_ = false;
};

}  // namespace sim
