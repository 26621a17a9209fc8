#include "tarnwel/shell/AppContext.h"

#include "kit/net/Reachability.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/CurrentInstance.h"
#include "tarnwel/shell/TWLAppDelegate.h"
#include "tarnwel/shell/TWLWindowAlertPresenter.h"
#include "tarnwel/tools/ToolContext.h"
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_Pay.h"
#include "tarnwel/wealth/TWLInvestmentSuccessViewController.h"

namespace tarnwel {

namespace {

using AppSlot = CurrentInstance<AppContext>;
constexpr const char* kAppFamily = "AppContext";

// The request layer's options, alerts shown on the key window unless a presenter is given.
ServiceContextOptions serviceOptions(AppContextOptions& options) {
  if (!options.alertPresenter) options.alertPresenter = std::make_shared<TWLWindowAlertPresenter>();
  return std::move(options);
}

}  // namespace

AppContext::AppContext(AppContextOptions options)
    : service_(std::make_unique<ServiceContext>(serviceOptions(options))),
      tools_(std::make_unique<ToolContext>(std::move(options.audioSession))),
      screens_(std::make_unique<TWLScreenRegistry>()),
      appDelegate_(std::make_unique<TWLAppDelegate>()) {
  AppSlot::claim(this, kAppFamily);
  screens_->setTabStacks(appDelegate_.get());
  // Every payment of the application passes one gate.
  auto gate = std::make_shared<TWLPaymentGate>();
  // An investment or a red envelope found paid after a lost reply goes on to its success
  // (sent) screen.
  gate->onFoundPaid = [](const std::string& orderId) {
    twlInvestmentFoundPaid(orderId);
    twlRedEnvelopeFoundPaid(orderId);
  };
  service_->setMoneyGate(std::move(gate));
}

AppContext::~AppContext() {
  // Screens go before the services they may reach, the readers they drive among them.
  screens_->setTabStacks(nullptr);
  appDelegate_.reset();
  screens_.reset();
  service_->setMoneyGate(nullptr);
  tools_.reset();
  service_.reset();
  AppSlot::release();
}

AppContext& AppContext::current() { return AppSlot::get(kAppFamily); }

bool AppContext::exists() { return AppSlot::exists(); }

ToolState& AppContext::toolState() { return tools_->toolState(); }

reader::ReaderContext& AppContext::readerContext() { return tools_->readerContext(); }

}  // namespace tarnwel
