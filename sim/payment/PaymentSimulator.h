#pragma once
// The payment service on loopback: an HTTPS server on 127.0.0.1 that takes
// POST /unifiedAction.do with the form field requestXml and answers with the reply
// document, backed by a SQLite store; GET /pictures/<name>.png and /help/<id> serve the
// pictures and help pages its replies point at. Requests are served on the server's
// own threads.
#include "sim/ServerFaults.h"
#include "sim/payment/PaymentOptions.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace sim {
namespace payment {
class PaymentService;
}

class PaymentSimulator final {
public:
  explicit PaymentSimulator(PaymentSimulatorOptions options);
  ~PaymentSimulator();
  PaymentSimulator(const PaymentSimulator&) = delete;
  PaymentSimulator& operator=(const PaymentSimulator&) = delete;

  // Opens the store, loads the keys and starts serving on 127.0.0.1; port 0 takes any
  // free port. False, with the reason in lastError(), when anything fails.
  bool start(int port = 0);
  // Stops serving and closes the store. The simulator can be started again.
  void stop();
  bool isRunning() const { return server_ != nullptr; }
  // The port being served, 0 when stopped.
  int port() const { return port_; }
  const std::string& lastError() const { return lastError_; }

  // Ends every session: the next request with any token gets "0001".
  void expireAllSessions();
  // Every request of the code ("KalvoCash") is held up on its way from now on: it is
  // received, its connection ends at once unanswered (the client's wait runs out), and
  // it is carried out only when releaseHeld() lets it through, late. Requests of other
  // codes are answered meanwhile. The outage file's ".hold" file (request codes, one a
  // line) holds them too, and its ".release" file releases them before the next request.
  // Held requests live in memory only: never acknowledged, they may be lost, as on a
  // network, when the simulator dies.
  void holdRequestsOf(std::string code);
  // Nothing more is held, and the held requests reach the service now, in the order they
  // came, each with its own date (one dated further from the service's clock than it
  // takes is refused); their answers are dropped, the client having given up on them.
  // Returns how many there were.
  size_t releaseHeld();
  // The service while running (the partner web sites keep their orders in its store);
  // null when stopped.
  payment::PaymentService* service() { return service_.get(); }
  // The SMS code last issued for the number and purpose (appType), while it is valid.
  std::optional<std::string> smsCode(const std::string& mobileNo, const std::string& appType) const;

  // An SMS code was issued for the number and purpose. Set before start; it is called
  // on a server thread.
  std::function<void(const std::string& mobileNo, const std::string& appType, const std::string& code)> onSmsSent;
  // A line about a request or a refusal, for the console. Set before start; called on
  // a server thread.
  std::function<void(const std::string& line)> onLog;

private:
  // Whether the request of this body is held up (and so kept for the release).
  bool holdsUp(const std::string& body);

  ReleaseGate releaseGate_;
  std::mutex heldMutex_;
  std::vector<std::string> holdCodes_;
  std::vector<std::string> held_;  // the bodies held, in the order they came

  PaymentSimulatorOptions options_;
  std::unique_ptr<payment::PaymentService> service_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::string lastError_;
};

}  // namespace sim
