#pragma once
// One application for a test: a kit Runtime on the virtual clock, an AppContext with
// fixed device facts and China time, a network that is up (or probed), the scripted payment
// service at the transport seam, recorded alerts and log lines.
#include "ScriptedService.h"
#include "kit/core/Runtime.h"
#include "kit/net/Reachability.h"
#include "tarnwel/service/TWLAlertPresenter.h"
#include "tarnwel/shell/AppContext.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwel::testing {

inline std::filesystem::path testKeys() { return std::filesystem::path(TARNWEL_BUILD_DIR) / "testkeys"; }

struct ShownAlert {
  std::string title, message, button;
  bool operator==(const ShownAlert&) const = default;
};

class RecordingAlerts final : public TWLAlertPresenter {
public:
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override {
    shown.push_back({title, message, button});
  }
  std::vector<ShownAlert> shown;
};

inline DeviceFacts testDevice() {
  DeviceFacts device;
  device.model = "iPhone";
  device.systemVersion = "7.1";
  device.bundleIdentifier = "net.tarnwel.app";
  device.vendorIdentifier = "2B6F0C1E-8D4A-4F7E-9C3B-5A1D2E3F4A5B";
  device.ipAddress = [] { return std::string("192.168.1.20"); };
  return device;
}

inline PaymentSettings testPayment() {
  PaymentSettings payment;
  payment.caBundle = testKeys() / "ca.pem";
  payment.loginKey = testKeys() / "login-public.pem";
  payment.cardKey = testKeys() / "card-public.pem";
  return payment;
}

inline std::filesystem::path sourceResources() { return std::filesystem::path(TARNWEL_SOURCE_DIR) / "resources"; }

struct TestAppOptions {
  kit::TimePoint start = kit::RunLoop::defaultStart();
  // Empty: a fresh folder for the application's files, removed afterwards.
  std::filesystem::path root{};
  std::filesystem::path resources = sourceResources();
  // Empty: the facts of the kit's device services (or their defaults without any).
  std::optional<DeviceFacts> device = testDevice();
  PaymentSettings payment = testPayment();
  // False: the real HTTPS transport instead of the scripted service.
  bool scripted = true;
  // False: alerts go to the application's own presenter (kit alerts on the key window).
  bool recordAlerts = true;
  // True: the application probes the payment service's host itself, as it runs,
  // instead of a network that is up (`network` is then null).
  bool probeNetwork = false;
};

class TestApp {
public:
  explicit TestApp(TestAppOptions options = {}) : runtime(runtimeOptions(options)) {
    AppContextOptions app;
    app.payment = options.payment;
    app.device = options.device;
    app.timeZone = kit::TimeZone::china();
    if (!options.probeNetwork) {
      auto reachability = std::make_unique<kit::FixedReachability>(kit::ReachabilityStatus::Wifi);
      network = reachability.get();
      app.reachability = std::move(reachability);
    }
    if (options.scripted) app.transport = service;
    if (options.recordAlerts) app.alertPresenter = alerts;
    context = std::make_unique<AppContext>(std::move(app));
    context->service().onLog = [this](std::string_view line) { log.emplace_back(line); };
  }

  // Runs the main queue (where replies arrive) until nothing is left.
  void drain() { runtime.drain(); }

  kit::Runtime runtime;
  std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
  kit::FixedReachability* network = nullptr;
  std::unique_ptr<AppContext> context;
  std::vector<std::string> log;

private:
  static kit::RuntimeOptions runtimeOptions(const TestAppOptions& options) {
    kit::RuntimeOptions r;
    r.start = options.start;
    r.root = options.root;
    r.resources = options.resources;
    return r;
  }
};

}  // namespace tarnwel::testing
