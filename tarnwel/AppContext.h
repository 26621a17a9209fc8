#pragma once
// The application's process-wide state in one object: the payment settings and keys,
// the device facts sent with each request, the login state and user information, the
// request front's session-expiry state, the network status, the transport to the
// payment service, the alert presenter and the card-reader stack. A test creates a
// fresh one after its
// kit::Runtime; the running application creates one at start-up. Exactly one exists
// at a time; AppContext::current() reaches it.
#include "kit/core/Dates.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/PaymentSettings.h"
#include "tarnwel/service/SessionExpiry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class AudioSession;
class Reachability;
class Screen;
}  // namespace kit

namespace reader {
class ReaderContext;
}

namespace tarnwel {

class PaymentKeys;
class PaymentTransport;
class TWLAlertPresenter;
class TWLAppDelegate;
class TWLInterfaceViewController;
class TWLTabStacks;
struct ToolState;

// What the device tells about itself in every request.
struct DeviceFacts {
  std::string model = "iPhone";
  std::string systemVersion = "7.1";
  // Empty: the bundle's identifier.
  std::string bundleIdentifier;
  // The per-vendor device identifier, when the platform offers one.
  std::optional<std::string> vendorIdentifier;
  // The device's IPv4 address text; empty: TWLConnectionTool::getIPAddress.
  std::function<std::string()> ipAddress;
};

// The signed-in flag and the user information (memory only).
struct LoginState {
  bool hasLogin = false;
  // None after a sign-out; an empty dictionary before the first login.
  std::optional<Dictionary> userInfo = Dictionary{};
  bool firstStart = false;
};

struct AppContextOptions {
  // Empty: read from the Runtime's configuration.
  std::optional<PaymentSettings> payment;
  // Empty: what the kit's device services tell at each use (model, system version,
  // vendor and bundle identifiers, the address of the first wireless or wired
  // interface), or the defaults of DeviceFacts while no device services exist.
  std::optional<DeviceFacts> device;
  kit::TimeZone timeZone = kit::TimeZone::device();
  // Empty: probes the payment service's host and port.
  std::unique_ptr<kit::Reachability> reachability;
  // Empty: HTTPS to the payment service, made on first use.
  std::shared_ptr<PaymentTransport> transport;
  // Empty: alerts on the key window of the kit's user interface.
  std::shared_ptr<TWLAlertPresenter> alertPresenter;
  // The audio session the card readers on the headphone jack use. Empty: the session
  // that is current when the reader stack is first used, or a new one.
  std::shared_ptr<kit::AudioSession> audioSession;
};

class AppContext final {
public:
  // The kit Runtime must exist and outlive the context.
  explicit AppContext(AppContextOptions options = {});
  ~AppContext();
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  static AppContext& current();
  static bool exists();

  const PaymentSettings& payment() const { return payment_; }
  DeviceFacts device() const;
  const kit::TimeZone& timeZone() const { return timeZone_; }

  PaymentKeys& paymentKeys() { return *keys_; }
  kit::Reachability& reachability() { return *reachability_; }
  PaymentTransport& transport();
  void setTransport(std::shared_ptr<PaymentTransport> transport) { transport_ = std::move(transport); }
  // Nothing when no presenter is set.
  TWLAlertPresenter* alertPresenter() const { return alertPresenter_.get(); }
  void setAlertPresenter(std::shared_ptr<TWLAlertPresenter> presenter) { alertPresenter_ = std::move(presenter); }

  LoginState& login() { return login_; }
  SessionExpiry& sessionExpiry() { return expiry_; }
  // TWLTool's menu tables and flags.
  ToolState& toolState() { return *tool_; }

  // The card-reader stack's one context (audio reader session, adapter registry with
  // the Bluetooth adapter registered, the shared adapter slot), made on first use with
  // the application's audio session. Main thread. A simulated audio reader goes into
  // readerContext().audioSession().jack(); a simulated Bluetooth reader goes on the
  // VirtualRadio that is current when the first Bluetooth search starts.
  reader::ReaderContext& readerContext();

  // The application delegate: start-up, the window, the navigation stack and the
  // per-tab screen stacks.
  TWLAppDelegate& appDelegate() { return *appDelegate_; }
  // The delegate's per-tab screen stacks, as the bottom menu reaches them.
  TWLTabStacks& tabStacks();
  // Makes the home screen, the root of the navigation stack, at start-up.
  using ScreenFactory = std::function<std::shared_ptr<kit::Screen>()>;
  void registerHomeScreen(ScreenFactory factory) { homeScreenFactory_ = std::move(factory); }
  const ScreenFactory& homeScreenFactory() const { return homeScreenFactory_; }
  // Makes the root screen of a bottom-menu tab (farm shop, wealth, shop, settings),
  // put on top of the home screen when the tab is first visited.
  void registerTabScreen(int tab, ScreenFactory factory) { tabScreenFactories_[tab] = std::move(factory); }
  ScreenFactory tabScreenFactory(int tab) const {
    auto it = tabScreenFactories_.find(tab);
    return it == tabScreenFactories_.end() ? ScreenFactory{} : it->second;
  }
  // Makes a login screen, for the request front to bring up after a session expiry.
  using LoginScreenFactory = std::function<std::shared_ptr<TWLInterfaceViewController>()>;
  void registerLoginScreen(LoginScreenFactory factory) { loginScreenFactory_ = std::move(factory); }
  const LoginScreenFactory& loginScreenFactory() const { return loginScreenFactory_; }

  // Request-layer log lines go here; none are kept when unset. No line holds a
  // password, a PIN or a key.
  std::function<void(std::string_view line)> onLog;
  void log(std::string_view line) const {
    if (onLog) onLog(line);
  }

private:
  PaymentSettings payment_;
  std::optional<DeviceFacts> device_;
  kit::TimeZone timeZone_;
  std::unique_ptr<PaymentKeys> keys_;
  std::unique_ptr<kit::Reachability> reachability_;
  std::shared_ptr<PaymentTransport> transport_;
  std::shared_ptr<TWLAlertPresenter> alertPresenter_;
  LoginState login_;
  SessionExpiry expiry_;
  std::unique_ptr<ToolState> tool_;
  std::shared_ptr<kit::AudioSession> audioSession_;
  std::unique_ptr<reader::ReaderContext> readerContext_;
  ScreenFactory homeScreenFactory_;
  LoginScreenFactory loginScreenFactory_;
  std::map<int, ScreenFactory> tabScreenFactories_;
  std::unique_ptr<TWLAppDelegate> appDelegate_;
};

}  // namespace tarnwel
