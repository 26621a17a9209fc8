/*
 * Builds the process-wide state from the options given, fills the gaps with defaults, and
 * publishes the object through one atomic pointer that current() and exists() read. The payment
 * settings come first, since the keys, the reachability probe and the default transport are
 * derived from them. The default transport and the reader stack wait for their first use; the
 * alert presenter and reachability are settled in the constructor. The destructor takes down
 * screens, readers, transport and reachability in that order, then clears the pointer.
 */
#include "tarnwel/AppContext.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/device/DeviceServices.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Screen.h"
#include "reader/adapters/CZidizBlueToothSwiper.h"
#include "reader/adapters/ReaderContext.h"
#include "tarnwel/service/HttpPaymentTransport.h"
#include "tarnwel/service/PaymentKeys.h"
#include "tarnwel/service/TWLAlertPresenter.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/shell/TWLWindowAlertPresenter.h"
#include "tarnwel/tools/ToolState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tarnwel {

namespace {
std::atomic<AppContext*> gCurrent{nullptr};
}

AppContext::AppContext(AppContextOptions options)
    : payment_(options.payment ? std::move(*options.payment)
                               : PaymentSettings::fromConfig(kit::Runtime::current().config())),
      device_(std::move(options.device)),
      timeZone_(options.timeZone),
      keys_(std::make_unique<PaymentKeys>(payment_.loginKey, payment_.cardKey)),
      reachability_(std::move(options.reachability)),
      transport_(std::move(options.transport)),
      alertPresenter_(std::move(options.alertPresenter)),
      tool_(std::make_unique<ToolState>()),
      audioSession_(std::move(options.audioSession)),
      appDelegate_(std::make_unique<TWLAppDelegate>()) {
  AppContext* expected = nullptr;
  // The exchange succeeds only while the pointer is null, so of two threads constructing at once
  // one wins. The member initializers have already run by now, so code called from them cannot
  // reach this object through current().
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "tarnwel: a second AppContext was created while one exists\n");
    std::abort();
  }
  if (device_ && device_->bundleIdentifier.empty())
    device_->bundleIdentifier = kit::Runtime::current().bundle().identifier();
  if (!alertPresenter_) alertPresenter_ = std::make_shared<TWLWindowAlertPresenter>();
  if (!reachability_) {
    kit::ProbeReachability::Options probe;
    probe.host = payment_.host;
    probe.port = static_cast<uint16_t>(payment_.port);
    auto reachability = std::make_unique<kit::ProbeReachability>(probe);
    reachability->check();
    reachability_ = std::move(reachability);
  }
}

AppContext::~AppContext() {
  // Screens go before the services they may reach, the readers they drive among them.
  appDelegate_.reset();
  readerContext_.reset();
  // The transport's client delivers nothing once it is gone.
  transport_.reset();
  reachability_.reset();
  // Cleared after the resets above, so whatever runs during them can still call current().
  gCurrent.store(nullptr);
}

AppContext& AppContext::current() {
  AppContext* c = gCurrent.load();
  if (!c) {
    std::fprintf(stderr, "tarnwel: no AppContext exists\n");
    std::abort();
  }
  return *c;
}

bool AppContext::exists() { return gCurrent.load() != nullptr; }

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

DeviceFacts AppContext::device() const {
  // Facts given in the options are returned as they are; the device services are not asked.
  if (device_) return *device_;
  DeviceFacts facts;
  if (kit::DeviceServices::exists()) {
    kit::DeviceInfo& info = kit::DeviceServices::current().info();
    facts.model = info.model();
    facts.systemVersion = info.systemVersion();
    facts.vendorIdentifier = info.vendorIdentifier();
    facts.bundleIdentifier = info.bundleIdentifier();
    // Deferred: the address is read when the function is called, and the services are looked up
    // again because they may have gone since the facts were copied.
    facts.ipAddress = [] {
      if (!kit::DeviceServices::exists()) return std::string("error");
      return interfaceAddress(kit::DeviceServices::current().info().interfaceAddresses());
    };
  }
  if (facts.bundleIdentifier.empty()) facts.bundleIdentifier = kit::Runtime::current().bundle().identifier();
  return facts;
}

reader::ReaderContext& AppContext::readerContext() {
  if (!readerContext_) {
    readerContext_ = std::make_unique<reader::ReaderContext>(audioSession_);
    // The front end creates the Bluetooth adapter by its class name.
    reader::registerBlueToothSwiper(*readerContext_);
  }
  return *readerContext_;
}

TWLTabStacks& AppContext::tabStacks() { return *appDelegate_; }

PaymentTransport& AppContext::transport() {
  // Also taken after setTransport() was given null: the next use then makes a new HTTP transport.
  if (!transport_) transport_ = std::make_shared<HttpPaymentTransport>(payment_.endpoint(), payment_.caBundle);
  return *transport_;
}

}  // namespace tarnwel
