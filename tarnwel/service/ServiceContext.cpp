#include "tarnwel/service/ServiceContext.h"

#include "kit/core/Bundle.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/net/HttpClient.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/CurrentInstance.h"
#include "tarnwel/service/HttpPaymentTransport.h"
#include "tarnwel/service/PaymentKeys.h"
#include "kit/core/Directories.h"
#include "tarnwel/service/TWLMoneyGate.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/service/TWLConnectionTool.h"
#include "tarnwel/service/TWLPageReader.h"
#include "tarnwel/service/TWLAlertPresenter.h"

#include <chrono>

namespace tarnwel {

void LoginState::setUserInfo(std::optional<Dictionary> info) {
  userInfo = std::move(info);
  std::string user;
  if (userInfo)
    for (const char* key : {"mobileNo", "customerId"})
      if (auto it = userInfo->find(key); it != userInfo->end() && !it->second.empty()) {
        user = it->second;
        break;
      }
  // Information that names nobody (signed out, or before any login) changes no user.
  if (user.empty() || user == lastUser) return;
  const bool another = !lastUser.empty();
  lastUser = std::move(user);
  // The first user of the run follows nobody: nothing was shown of anyone before.
  if (!another) return;
  ++userGeneration;
  if (kit::Runtime::exists()) kit::Runtime::current().notifications().post(kTWLUserChangedNotification);
}

namespace {
using ServiceSlot = CurrentInstance<ServiceContext>;
constexpr const char* kServiceFamily = "ServiceContext";
// How often the payment service's host is probed: the network is followed for the whole
// run, not read once at start (requests that find it wanting ask for a look at once).
constexpr kit::Duration kReachabilityInterval = std::chrono::seconds(5);
}  // namespace

ServiceContext::ServiceContext(ServiceContextOptions options)
    : payment_(options.payment ? std::move(*options.payment)
                               : PaymentSettings::fromConfig(kit::Runtime::current().config())),
      device_(std::move(options.device)),
      timeZone_(options.timeZone),
      keys_(std::make_unique<PaymentKeys>(payment_.loginKey, payment_.cardKey)),
      reachability_(std::move(options.reachability)),
      transport_(std::move(options.transport)),
      alertPresenter_(std::move(options.alertPresenter)),
      traceNumbers_(kTWLTransLogNoKey) {
  ServiceSlot::claim(this, kServiceFamily);
  if (device_ && device_->bundleIdentifier.empty())
    device_->bundleIdentifier = kit::Runtime::current().bundle().identifier();
  if (!reachability_) {
    kit::ProbeReachability::Options probe;
    probe.host = payment_.host;
    probe.port = static_cast<uint16_t>(payment_.port);
    probe.interval = kReachabilityInterval;
    auto reachability = std::make_unique<kit::ProbeReachability>(probe);
    reachability->check();
    reachability_ = std::move(reachability);
  }
  // The first block of trace numbers is written now, at the start, rather than by the
  // first request of the run.
  traceNumbers_.reserve(kit::Runtime::current().defaults());
}

ServiceContext::~ServiceContext() {
  moneyGate_.reset();
  // The page reads' and the transport's clients deliver nothing once they are gone.
  twlForgetPageReads();
  transport_.reset();
  reachability_.reset();
  // A clean close: the next opening counts on from the last number taken.
  traceNumbers_.giveBack(kit::Runtime::current().defaults());
  ServiceSlot::release();
}

TWLOutcomeStore& ServiceContext::outcomeStore() {
  if (!outcomeStore_) outcomeStore_ = std::make_unique<TWLOutcomeStore>(kit::Runtime::current().directories().library());
  return *outcomeStore_;
}

ServiceContext& ServiceContext::current() { return ServiceSlot::get(kServiceFamily); }

bool ServiceContext::exists() { return ServiceSlot::exists(); }

namespace {
// The last IPv4 address of the first wireless or wired interface ("en0", "en1"), as
// the request envelope reports it; "error" when there is none.
std::string interfaceAddress(const std::vector<kit::InterfaceAddress>& interfaces) {
  std::string address = "error";
  for (const auto& entry : interfaces)
    if (entry.interface == "en0" || entry.interface == "en1") address = entry.ipv4;
  return address;
}
}  // namespace

DeviceFacts ServiceContext::device() const {
  if (device_) return *device_;
  DeviceFacts facts;
  if (kit::DeviceServices::exists()) {
    kit::DeviceInfo& info = kit::DeviceServices::current().info();
    facts.model = info.model();
    facts.systemVersion = info.systemVersion();
    facts.vendorIdentifier = info.vendorIdentifier();
    facts.bundleIdentifier = info.bundleIdentifier();
    facts.ipAddress = [] {
      if (!kit::DeviceServices::exists()) return std::string("error");
      return interfaceAddress(kit::DeviceServices::current().info().interfaceAddresses());
    };
  }
  if (facts.bundleIdentifier.empty()) facts.bundleIdentifier = kit::Runtime::current().bundle().identifier();
  return facts;
}

PaymentTransport& ServiceContext::transport() {
  if (!transport_) transport_ = std::make_shared<HttpPaymentTransport>(payment_.endpoint(), payment_.caBundle);
  return *transport_;
}

namespace {

// ---- Page reads (TWLPageReader.h)

// The reads of one service context.
struct ScPageReads {
  const ServiceContext* owner = nullptr;
  std::unique_ptr<kit::HttpClient> client;
  std::shared_ptr<int> pending = std::make_shared<int>(0);
  std::function<void(const std::string&, TWLPageText)> reader;
};

std::unique_ptr<ScPageReads>& scPageReadsSlot() {
  static std::unique_ptr<ScPageReads> reads;
  return reads;
}

// The current context's reads, made afresh for a new context.
ScPageReads& scPageReads() {
  auto& current = scPageReadsSlot();
  const ServiceContext* owner = ServiceContext::exists() ? &ServiceContext::current() : nullptr;
  if (!current || current->owner != owner) {
    current = std::make_unique<ScPageReads>();
    current->owner = owner;
  }
  return *current;
}

}  // namespace

void twlReadPage(const std::string& address, TWLPageText done) {
  ScPageReads& r = scPageReads();
  ++*r.pending;
  // The count goes down just before the reader hears, whichever way the read ends.
  TWLPageText counted = [pending = r.pending, done = std::move(done)](std::optional<std::string> text) {
    --*pending;
    if (done) done(std::move(text));
  };
  if (r.reader) {
    r.reader(address, std::move(counted));
    return;
  }
  if (!r.client) {
    kit::HttpClientOptions options;
    if (ServiceContext::exists()) options.caBundle = ServiceContext::current().payment().caBundle;
    r.client = std::make_unique<kit::HttpClient>(options);
  }
  r.client->send(kit::HttpRequest::get(address), [counted = std::move(counted)](kit::HttpResponse response) {
    if (response.ok() && response.status >= 200 && response.status < 300) counted(std::move(response.body));
    else counted(std::nullopt);
  });
}

int twlPageReadsPending() {
  auto& current = scPageReadsSlot();
  const ServiceContext* owner = ServiceContext::exists() ? &ServiceContext::current() : nullptr;
  return current && current->owner == owner ? *current->pending : 0;
}

void twlSetPageReader(std::function<void(const std::string& address, TWLPageText done)> reader) {
  scPageReads().reader = std::move(reader);
}

void twlForgetPageReads() { scPageReadsSlot().reset(); }

}  // namespace tarnwel
