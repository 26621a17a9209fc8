#pragma once
// The request layer's process-wide state in one object: the payment settings and keys,
// the device facts sent with each request, the time zone, the network status, the
// transport to the payment service, the alert presenter, the login state and user
// information, the request front's session-expiry state and the log. The application
// context makes one after the kit::Runtime (a test that makes a fresh AppContext gets a
// fresh one with it); exactly one exists at a time and ServiceContext::current()
// reaches it. It knows nothing of screens or of the shell.
#include "kit/core/Dates.h"
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/PaymentSettings.h"
#include "tarnwel/service/SessionExpiry.h"
#include "tarnwel/service/TraceNumbers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kit {
class Defaults;
class Reachability;
}

namespace tarnwel {

class PaymentKeys;
class PaymentTransport;
class TWLAlertPresenter;
class TWLMoneyGate;
class TWLOutcomeStore;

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
  // The hardware address of "en0" as "XX:XX:XX:XX:XX:XX", or nothing; empty: read from
  // the system's interface list (TWLConnectionTool::macaddress).
  std::function<std::optional<std::string>()> hardwareAddress;
};

// What the last request envelope read from the user defaults (the device identifier, the
// position) and the address it stored there, with the defaults' change count then: the
// next request looks them up again only once something in the defaults changed.
struct EnvelopeDefaults {
  const kit::Defaults* in = nullptr;
  uint64_t at = 0;
  std::string ipAddress;
  std::string mac;
  std::string longitude;
  std::string latitude;
};

// Posted (no sender) when a user signs in who is not the one who signed in last: after
// a sign-out, or on the login an expired session brought up. What outlives a sign-out
// (the tab stacks, the home screens, the screens under the login) shows nothing of the
// earlier user from then on.
inline constexpr const char* kTWLUserChangedNotification = "TWLUserChanged";

// The signed-in flag and the user information (memory only).
struct LoginState {
  bool hasLogin = false;
  // None after a sign-out; an empty dictionary before the first login. Written through
  // setUserInfo, which tells a change of user.
  std::optional<Dictionary> userInfo = Dictionary{};
  bool firstStart = false;
  // Moves each time a user signs in who is not the one who signed in last; a screen
  // compares it with the one it was showing (the same user signing in again moves
  // nothing, nor does a sign-out alone: a signed-out person reaches no user's screen).
  uint64_t userGeneration = 0;
  // Who signed in last: the mobile number (else the customer id); empty before the first
  // login.
  std::string lastUser;

  // The user information; nullptr after a sign-out.
  Dictionary* info() { return userInfo ? &*userInfo : nullptr; }
  // Replaces the user information (none: signed out). A user other than the last one
  // moves userGeneration and posts kTWLUserChangedNotification, once the information is
  // in place.
  void setUserInfo(std::optional<Dictionary> info);
};

struct ServiceContextOptions {
  // Empty: read from the Runtime's configuration.
  std::optional<PaymentSettings> payment;
  // Empty: what the kit's device services tell at each use (model, system version,
  // vendor and bundle identifiers, the address of the first wireless or wired
  // interface), or the defaults of DeviceFacts while no device services exist.
  std::optional<DeviceFacts> device;
  kit::TimeZone timeZone = kit::TimeZone::device();
  // Empty: probes the payment service's host and port at start, every few seconds
  // after, and whenever a request finds the network wanting.
  std::unique_ptr<kit::Reachability> reachability;
  // Empty: HTTPS to the payment service, made on first use.
  std::shared_ptr<PaymentTransport> transport;
  // Empty: none; alerts then go to the log (the application context gives the one that
  // shows them on the key window).
  std::shared_ptr<TWLAlertPresenter> alertPresenter;
};

class ServiceContext final {
public:
  // The kit Runtime must exist and outlive the context.
  explicit ServiceContext(ServiceContextOptions options = {});
  ~ServiceContext();
  ServiceContext(const ServiceContext&) = delete;
  ServiceContext& operator=(const ServiceContext&) = delete;

  static ServiceContext& current();
  static bool exists();

  const PaymentSettings& payment() const { return payment_; }
  DeviceFacts device() const;
  // The facts given when the context was made, or nullptr when they are read from the
  // device services at each use (device() then).
  const DeviceFacts* givenDevice() const { return device_ ? &*device_ : nullptr; }
  const kit::TimeZone& timeZone() const { return timeZone_; }

  PaymentKeys& paymentKeys() { return *keys_; }
  kit::Reachability& reachability() { return *reachability_; }
  PaymentTransport& transport();
  void setTransport(std::shared_ptr<PaymentTransport> transport) { transport_ = std::move(transport); }
  // Nothing when no presenter is set.
  TWLAlertPresenter* alertPresenter() const { return alertPresenter_.get(); }
  void setAlertPresenter(std::shared_ptr<TWLAlertPresenter> presenter) { alertPresenter_ = std::move(presenter); }

  LoginState& login() { return login_; }
  // A base-URL text kept for the application (TWLNetwork::setAppParameter); nothing
  // reads it.
  std::string& appBaseURL() { return appBaseURL_; }
  SessionExpiry& sessionExpiry() { return expiry_; }
  // The trace counter of requests and card payments (kept under "transLogNo"); the
  // context gives the unused rest of its block back when it goes.
  TraceNumbers& traceNumbers() { return traceNumbers_; }
  EnvelopeDefaults& envelopeDefaults() { return envelopeDefaults_; }

  // What is kept of requests whose outcome is not known, in the application's library
  // folder; opened on first use.
  TWLOutcomeStore& outcomeStore();
  // The gate every payment passes (TWLMoneyGate); none until the application sets it,
  // and then money requests go out as they are.
  TWLMoneyGate* moneyGate() const { return moneyGate_.get(); }
  void setMoneyGate(std::shared_ptr<TWLMoneyGate> gate) { moneyGate_ = std::move(gate); }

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
  std::string appBaseURL_;
  SessionExpiry expiry_;
  std::unique_ptr<TWLOutcomeStore> outcomeStore_;
  std::shared_ptr<TWLMoneyGate> moneyGate_;
  TraceNumbers traceNumbers_;
  EnvelopeDefaults envelopeDefaults_;
};

}  // namespace tarnwel
