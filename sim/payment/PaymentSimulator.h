#pragma once
// The payment service on loopback: an HTTPS server on 127.0.0.1 that takes
// POST /unifiedAction.do with the form field requestXml and answers with the reply
// document, backed by a SQLite store; GET /pictures/<name>.png and /help/<id> serve the
// pictures and help pages its replies point at. Requests are served on the server's
// own threads.
#include "sim/payment/PaymentOptions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
  PaymentSimulatorOptions options_;
  std::unique_ptr<payment::PaymentService> service_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::string lastError_;
};

}  // namespace sim
