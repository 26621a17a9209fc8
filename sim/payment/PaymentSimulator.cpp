#include "sim/payment/PaymentSimulator.h"

#include "sim/BoundedServer.h"
#include "sim/ServerFaults.h"
#include "sim/payment/ConnectionPool.h"
#include "sim/payment/PaymentService.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>

namespace sim {
namespace {

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kPath = R"(/unifiedAction\.do)";
// Room for the largest requests: picture uploads travel as hex text. The limit holds for
// every body, one sent in chunks included.
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr size_t kKeepAliveRequests = 100;

// The library's TLS server, with the listening backlog the system allows.
class TlsServer final : public httplib::SSLServer {
public:
  using httplib::SSLServer::SSLServer;
  bool widenBacklog() { return widenListenBacklog(svr_sock_); }
};

}  // namespace

PaymentSimulator::PaymentSimulator(PaymentSimulatorOptions options) : options_(std::move(options)) {}

PaymentSimulator::~PaymentSimulator() { stop(); }

bool PaymentSimulator::start(int port) {
  if (server_) {
    lastError_ = "already running";
    return false;
  }
  lastError_.clear();
  // A client that hangs up mid-reply must not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  // The service's clock, moved by the offset the console's "service clock payment" last
  // wrote beside the outage file; read again as each request arrives.
  PaymentSimulatorOptions settings = options_;
  auto shift = std::make_shared<std::atomic<int64_t>>(clockShift(options_.outageFile).count());
  settings.clock = [base = options_.clock, shift] {
    const auto usual = base ? base() : std::chrono::system_clock::now();
    return usual + std::chrono::seconds(shift->load());
  };
  service_ = payment::PaymentService::create(settings, lastError_);
  if (!service_) return false;
  service_->onSmsSent = [this](const payment::SmsMessage& sms) {
    if (onSmsSent) onSmsSent(sms.mobileNo, sms.appType, sms.code);
  };
  service_->onLog = [this](const std::string& line) {
    if (onLog) onLog(line);
  };

  const std::string cert = (options_.keyFolder / "server.pem").string();
  const std::string key = (options_.keyFolder / "server.key").string();
  auto server = std::make_unique<TlsServer>(cert.c_str(), key.c_str());
  if (!server->is_valid()) {
    lastError_ = "cannot load the server certificate " + cert + " or key " + key;
    service_.reset();
    return false;
  }
  payment::PaymentService* service = service_.get();
  server->Post(kPath, [this, service, shift, outageFile = options_.outageFile](const httplib::Request& request,
                                                                              httplib::Response& response,
                                                                              const httplib::ContentReader& content) {
    if (serviceDown(outageFile)) {
      closeConnectionOf(request);
      return;
    }
    shift->store(clockShift(outageFile).count());
    if (takeSessionExpiry(outageFile)) service->expireAllSessions();
    releaseGate_.pass(outageFile, [this] { releaseHeld(); });
    // The body is read here, not parsed by the server: the server turns form bodies
    // over 8 KB away, and picture uploads are larger (the body limit below applies).
    std::string body;
    bool tooLarge = false;
    content([&body, &tooLarge](const char* data, size_t length) {
      if (length > kMaxBody - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (tooLarge) {
      response.status = 413;
      return;
    }
    // The request is in whole: answering it takes no time from the client's allowance.
    ConnectionPool::requestRead();
    if (holdsUp(body)) {
      closeConnectionOf(request);
      return;
    }
    // Every envelope, also a refused one, is answered with status 200 and a reply
    // document, so that the client shows the reply's description.
    std::string reply = service->handleForm(body);
    if (service->dropsReply(reply, lostReplyCodes(outageFile))) {
      // The fault switch: the connection breaks after the headers, the reply never comes.
      response.set_content_provider(reply.size(), "text/xml; charset=UTF-8",
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    response.set_content(reply, "text/xml; charset=UTF-8");
  });
  // The activity and banner pictures and the help pages that replies point at.
  server->Get(R"(/pictures/([A-Za-z0-9_-]{1,64})\.png)", [service](const httplib::Request& request,
                                                                 httplib::Response& response) {
    std::optional<std::vector<uint8_t>> png = service->picturePng(request.matches[1].str());
    if (!png) {
      response.status = 404;
      return;
    }
    response.set_content(std::string(png->begin(), png->end()), "image/png");
  });
  // The goods pictures of the shops.
  server->Get(R"(/goods/(\d{12})\.jpg)", [service](const httplib::Request& request, httplib::Response& response) {
    std::optional<std::string> jpeg = service->goodsJpeg(request.matches[1].str());
    if (!jpeg) {
      response.status = 404;
      return;
    }
    response.set_content(*jpeg, "image/jpeg");
  });
  // The cardholder signatures the records point at.
  server->Get(R"(/signature/(\d{1,32})\.png)", [service](const httplib::Request& request, httplib::Response& response) {
    // The address of a record carries the session of the user it was given to.
    std::optional<std::string> png =
        service->signaturePicture(request.matches[1].str(), request.get_param_value("token"));
    if (!png) {
      response.status = 404;
      return;
    }
    response.set_content(*png, "image/png");
  });
  server->Get(R"(/help/([A-Za-z0-9._-]{1,64}))", [service](const httplib::Request& request,
                                                          httplib::Response& response) {
    std::optional<std::string> page = service->helpPageHtml(request.matches[1].str());
    if (!page) {
      response.status = 404;
      return;
    }
    response.set_content(*page, "text/html; charset=UTF-8");
  });
  server->set_payload_max_length(kMaxBody);
  const std::chrono::milliseconds requestTimeout = options_.requestTimeout;
  server->new_task_queue = [requestTimeout, most = std::max<size_t>(options_.mostConnections, 1)] {
    return new ConnectionPool(most, requestTimeout);
  };
  ConnectionPool::watch(server->ssl_context());
  server->set_post_routing_handler([](const httplib::Request&, httplib::Response&) { ConnectionPool::replying(); });
  server->set_read_timeout(options_.readTimeout);
  server->set_keep_alive_max_count(kKeepAliveRequests);
  // A short keep-alive lets stop() return soon even while a client keeps its connection.
  server->set_keep_alive_timeout(1);
  // Each part of an answer goes out as it is written: a connection kept alive would
  // otherwise hold the body back until the client acknowledged the head, which it
  // delays (some 40 ms an answer).
  server->set_tcp_nodelay(true);

  int bound = port == 0 ? server->bind_to_any_port(kHost) : (server->bind_to_port(kHost, port) ? port : -1);
  if (bound <= 0) {
    lastError_ = "cannot listen on " + std::string(kHost) + ":" + std::to_string(port);
    service_.reset();
    return false;
  }
  server->widenBacklog();
  service_->setBaseUrl("https://" + std::string(kHost) + ":" + std::to_string(bound));
  server_ = std::move(server);
  port_ = bound;
  auto finished = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([server = server_.get(), finished] {
    server->listen_after_bind();
    *finished = true;
  });
  // stop() only takes effect once the server loop runs.
  while (!server_->is_running() && !*finished) std::this_thread::yield();
  return true;
}

void PaymentSimulator::stop() {
  if (!server_) return;
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  service_.reset();
  port_ = 0;
}

void PaymentSimulator::expireAllSessions() {
  if (service_) service_->expireAllSessions();
}

void PaymentSimulator::holdRequestsOf(std::string code) {
  std::lock_guard lock(heldMutex_);
  holdCodes_.push_back(std::move(code));
}

bool PaymentSimulator::holdsUp(const std::string& body) {
  std::vector<std::string> codes = heldRequestCodes(options_.outageFile);
  std::lock_guard lock(heldMutex_);
  codes.insert(codes.end(), holdCodes_.begin(), holdCodes_.end());
  if (codes.empty()) return false;
  const std::string code = payment::PaymentService::requestCodeOf(body);
  if (code.empty() || std::find(codes.begin(), codes.end(), code) == codes.end()) return false;
  held_.push_back(body);
  if (onLog) onLog(code + " held up on its way: the client gets no answer");
  return true;
}

size_t PaymentSimulator::releaseHeld() {
  std::vector<std::string> late;
  {
    std::lock_guard lock(heldMutex_);
    holdCodes_.clear();
    // Stopped: they wait for a service to reach.
    if (!service_) return 0;
    late.swap(held_);
  }
  for (const std::string& body : late) {
    if (onLog) onLog(payment::PaymentService::requestCodeOf(body) + " held up on its way reaches the service now");
    // Its answer goes nowhere: the service's own log line says what became of it.
    service_->handleForm(body);
  }
  return late.size();
}

std::optional<std::string> PaymentSimulator::smsCode(const std::string& mobileNo, const std::string& appType) const {
  if (!service_) return std::nullopt;
  return service_->smsCode(mobileNo, appType);
}

}  // namespace sim
