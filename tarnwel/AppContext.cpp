#include "tarnwel/AppContext.h"

#include "kit/core/Bundle.h"
#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/HttpPaymentTransport.h"
#include "tarnwel/service/PaymentKeys.h"
#include "tarnwel/service/TWLAlertPresenter.h"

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
      alertPresenter_(std::move(options.alertPresenter)) {
  AppContext* expected = nullptr;
  if (!gCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "tarnwel: a second AppContext was created while one exists\n");
    std::abort();
  }
  if (device_.bundleIdentifier.empty()) device_.bundleIdentifier = kit::Runtime::current().bundle().identifier();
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
  // The transport's client delivers nothing once it is gone.
  transport_.reset();
  reachability_.reset();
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

PaymentTransport& AppContext::transport() {
  if (!transport_) transport_ = std::make_shared<HttpPaymentTransport>(payment_.endpoint(), payment_.caBundle);
  return *transport_;
}

}  // namespace tarnwel
