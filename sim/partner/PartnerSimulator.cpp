#include "sim/partner/PartnerSimulator.h"

#include "sim/BoundedServer.h"
#include "sim/ServerFaults.h"
#include "sim/partner/PartnerService.h"

#include <httplib.h>

#include <atomic>
#include <csignal>

namespace sim {
namespace {

constexpr const char* kHost = "127.0.0.1";
// Envelopes are small but for an avatar: a picture of up to 2 MB in Base64 lines, inside
// the Base64 of the data, needs under 4 MB.
constexpr size_t kMaxBody = 5 * 1024 * 1024;
// How often a page held up on its way looks for the console's release file and at the
// service's clock (a release by call, or stop(), wakes it at once).
constexpr std::chrono::milliseconds kReleaseLookInterval{50};

void writeAnswer(const partner::Answer& answer, httplib::Response& response) {
  response.status = answer.status;
  if (!answer.contentType.empty()) {
    response.set_content(answer.content, answer.contentType);
    return;
  }
  response.set_content(answer.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       partner::kAnswerContentType);
}

}  // namespace

PartnerSimulator::PartnerSimulator(PartnerSimulatorOptions options)
    : options_(std::move(options)), service_(std::make_unique<partner::PartnerService>(options_)) {
  service_->onLog = [this](const std::string& line) {
    if (onLog) onLog(line);
  };
}

PartnerSimulator::~PartnerSimulator() { stop(); }

bool PartnerSimulator::start(int port) {
  if (server_) {
    lastError_ = "already running";
    return false;
  }
  lastError_.clear();
  // A client that hangs up mid-answer must not end the process.
  std::signal(SIGPIPE, SIG_IGN);

  // A connection beyond the bound is told at once that the service is busy.
  const partner::Answer busy = partner::failureAnswer(partner::kSystemBusy, 503);
  auto server = std::make_unique<BoundedServer>(
      BoundedServer::Limits{options_.mostConnections, options_.requestTimeout}, partner::kAnswerContentType,
      busy.body.dump());
  partner::PartnerService* service = service_.get();
  auto serve = [this, service](const httplib::Request& request, httplib::Response& response) {
    if (serviceDown(options_.outageFile)) {
      closeConnectionOf(request);
      return;
    }
    if (takeSessionExpiry(options_.outageFile)) service->expireAllTokens();
    releaseGate_.pass(options_.outageFile, [this] { releaseHeld(); });
    // The site's pages and pictures are plain GETs outside the envelope.
    const bool isPage = request.method == "GET" && service->servePage(request.path, request.params).has_value();
    std::shared_ptr<HeldPage> heldPage;
    if (holdsUp(request, isPage, heldPage)) {
      // A page held up on its way loads slowly: the browser still waits for it, so its
      // connection stays open and the page comes once the held requests are let through.
      if (heldPage && awaitRelease(request, *heldPage))
        if (std::optional<partner::Answer> late = service->servePage(request.path, request.params)) {
          writeAnswer(*late, response);
          return;
        }
      closeConnectionOf(request);
      return;
    }
    if (isPage) {
      if (std::optional<partner::Answer> page = service->servePage(request.path, request.params)) {
        writeAnswer(*page, response);
        return;
      }
    }
    partner::Answer answer = service->handle(request.method, request.path, request.params, request.body,
                                             request.get_header_value("Content-Type"));
    waitDelay();
    if (answer.unanswered) {
      closeConnectionOf(request);
      return;
    }
    if (answer.succeeded() && faultPathMatches(options_.closeBeforeReply, request.path)) {
      closeConnectionOf(request);
      return;
    }
    if (answer.succeeded() && (faultPathMatches(options_.dropReplyAfter, request.path) ||
                               faultPathMatches(lostReplyPath(options_.outageFile), request.path))) {
      // The connection breaks after the headers: the answer never comes.
      const std::string body = answer.body.dump();
      response.set_content_provider(body.size(), partner::kAnswerContentType,
                                    [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    writeAnswer(answer, response);
  };
  // Every path goes through the service, which knows the paths and their methods.
  server->Get(".*", serve);
  server->Post(".*", serve);
  server->Put(".*", serve);
  server->Delete(".*", serve);
  server->Patch(".*", serve);
  server->Options(".*", serve);
  // Refusals of the HTTP layer itself (an unreadable request, a body too large) get an
  // answer object too.
  server->set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        partner::AnswerCode code = response.status == 404   ? partner::kNotFound
                                   : response.status == 405 ? partner::kMethodNotAllowed
                                                            : partner::kBadEnvelope;
        partner::Answer answer = partner::failureAnswer(code, response.status);
        writeAnswer(answer, response);
        return httplib::Server::HandlerResponse::Handled;
      }));
  server->set_payload_max_length(kMaxBody);
  // A short keep-alive lets stop() return soon even while a client keeps its connection.
  server->set_keep_alive_timeout(1);
  // Each part of an answer goes out as it is written: a connection kept alive would
  // otherwise hold the body back until the client acknowledged the head, which it
  // delays (some 40 ms an answer).
  server->set_tcp_nodelay(true);

  int bound = port == 0 ? server->bind_to_any_port(kHost) : (server->bind_to_port(kHost, port) ? port : -1);
  if (bound <= 0) {
    lastError_ = "cannot listen on " + std::string(kHost) + ":" + std::to_string(port);
    return false;
  }
  server->widenBacklog();
  {
    std::lock_guard lock(delayMutex_);
    stopping_ = false;
  }
  server_ = std::move(server);
  port_ = bound;
  service_->setPublicBase("http://" + std::string(kHost) + ":" + std::to_string(port_));
  auto finished = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([server = server_.get(), finished] {
    server->listen_after_bind();
    *finished = true;
  });
  // stop() only takes effect once the server loop runs.
  while (!server_->is_running() && !*finished) std::this_thread::yield();
  return true;
}

void PartnerSimulator::stop() {
  if (!server_) return;
  {
    std::lock_guard lock(delayMutex_);
    stopping_ = true;
  }
  delayChanged_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  port_ = 0;
}

void PartnerSimulator::failNextCharge(std::string code) { service_->failNextCharge(std::move(code)); }
void PartnerSimulator::failNextChargeAdvance(std::string code) { service_->failNextChargeAdvance(std::move(code)); }

void PartnerSimulator::failNextTradingDayAnswers(int count, int httpStatus) {
  service_->failNextTradingDayAnswers(count, httpStatus);
}

void PartnerSimulator::setAnswerDelay(std::chrono::milliseconds delay) {
  {
    std::lock_guard lock(delayMutex_);
    delay_ = std::max(std::chrono::milliseconds(0), delay);
  }
  delayChanged_.notify_all();
}

void PartnerSimulator::holdNextRequestOf(std::string pathPattern) {
  std::lock_guard lock(heldMutex_);
  holdPattern_ = std::move(pathPattern);
}

bool PartnerSimulator::holdsUp(const httplib::Request& request, bool isPage, std::shared_ptr<HeldPage>& page) {
  std::lock_guard lock(heldMutex_);
  bool hold = faultPathMatches(holdPattern_, request.path);
  if (hold) holdPattern_.clear();
  else hold = takeHeldRequest(options_.outageFile, request.path);
  if (!hold) return false;
  const auto now = clockNow();
  // A page waits on its own connection, but in the list of the held: whoever learns from
  // the log that it is held and then releases, takes it with the others.
  if (isPage) page = std::make_shared<HeldPage>(HeldPage{HeldPage::State::Waiting, now});
  held_.push_back(HeldRequest{request.method, request.path, request.body, request.get_header_value("Content-Type"),
                              request.params, now, page});
  if (onLog)
    onLog(request.method + " " + request.path +
          (page ? " held up on its way: the page loads once released" : " held up on its way: the client gets no answer"));
  return true;
}

bool PartnerSimulator::awaitRelease(const httplib::Request& request, HeldPage& page) {
  for (;;) {
    // No further request need come: the console's release file is looked for here too.
    releaseGate_.pass(options_.outageFile, [this] { releaseHeld(); });
    std::unique_lock lock(delayMutex_);
    if (page.state != HeldPage::State::Waiting) return page.state == HeldPage::State::Released;
    const bool late = clockNow() - page.heldAt > options_.lateRequestLimit;
    if (stopping_ || late) {
      // Later releases pass it by.
      page.state = HeldPage::State::Ended;
      lock.unlock();
      if (late && onLog)
        onLog(request.method + " " + request.path + " held up on its way longer than " +
              std::to_string(options_.lateRequestLimit.count()) + " seconds: its connection closed unanswered");
      return false;
    }
    delayChanged_.wait_for(lock, kReleaseLookInterval,
                           [&] { return stopping_ || page.state != HeldPage::State::Waiting; });
  }
}

size_t PartnerSimulator::releaseHeld() {
  std::vector<HeldRequest> late;
  {
    std::lock_guard lock(heldMutex_);
    late.swap(held_);
  }
  const auto now = clockNow();
  const std::string tooLate = " held up on its way longer than " + std::to_string(options_.lateRequestLimit.count()) +
                              " seconds: dropped, not carried out";
  size_t reached = 0;
  for (const HeldRequest& request : late) {
    const bool dropped = now - request.heldAt > options_.lateRequestLimit;
    if (request.page) {
      {
        std::lock_guard lock(delayMutex_);
        // A page whose connection has ended (stop(), the late limit) is gone already.
        if (request.page->state != HeldPage::State::Waiting) continue;
        request.page->state = dropped ? HeldPage::State::Ended : HeldPage::State::Released;
      }
      delayChanged_.notify_all();
      if (onLog)
        onLog(request.method + " " + request.path +
              (dropped ? " held up on its way longer than " + std::to_string(options_.lateRequestLimit.count()) +
                          " seconds: its connection closed unanswered"
                    : " held up on its way: the page is sent now"));
      continue;
    }
    if (dropped) {
      if (onLog) onLog(request.method + " " + request.path + tooLate);
      continue;
    }
    if (onLog) onLog(request.method + " " + request.path + " held up on its way reaches the service now");
    service_->handle(request.method, request.path, request.params, request.body, request.contentType);
    ++reached;
  }
  return reached;
}

std::chrono::system_clock::time_point PartnerSimulator::clockNow() const {
  return options_.clock ? options_.clock() : std::chrono::system_clock::now();
}

void PartnerSimulator::expireAllTokens() { service_->expireAllTokens(); }

void PartnerSimulator::refuseNextBuy(const char* code, const char* message) {
  service_->refuseNextBuy(partner::AnswerCode{code, message});
}

void PartnerSimulator::refuseNextSale(const char* code, const char* message) {
  service_->refuseNextSale(partner::AnswerCode{code, message});
}

void PartnerSimulator::failNextFill() { service_->failNextFill(); }

void PartnerSimulator::failNextStateWrite() { service_->failNextStateWrite(); }

void PartnerSimulator::failStateLogSyncs() { service_->failStateLogSyncs(); }

void PartnerSimulator::removePrice(int market, const std::string& code) { service_->removePrice(market, code); }

void PartnerSimulator::restorePrice(int market, const std::string& code) { service_->restorePrice(market, code); }

std::pair<int64_t, int64_t> PartnerSimulator::balancesOf(int32_t memberId) { return service_->balancesOf(memberId); }

const std::string& PartnerSimulator::stateError() const { return service_->stateError(); }

void PartnerSimulator::waitDelay() {
  std::unique_lock lock(delayMutex_);
  if (delay_.count() == 0 || stopping_) return;
  const auto until = std::chrono::steady_clock::now() + delay_;
  // Stopping, or taking the delay away, lets held answers go at once.
  delayChanged_.wait_until(lock, until, [&] { return stopping_ || delay_.count() == 0; });
}

}  // namespace sim
