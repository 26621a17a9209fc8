#pragma once
// The only door between the host application and the stock-trading module. The host
// obtains a partner member id and token for its user ("AuthorizeOpenAccount" at the
// payment service), configures the module with them and, when that succeeds, presents
// it. Configuration starts the module's long-lived services (API client, market centre,
// local stock index refill), logs the member in, and installs the one module-wide
// answer callback that shows a failed answer's message as a toast. Closing the module
// ("jqsdk.willClose") shuts the API client down and stops the market centre; the host
// may observe "jqsdk.didClose" to learn that the module has gone.
//
// One facade exists at a time, made by the host after the module's JQContext (and
// destroyed before it); sharedInstance() reaches it. Main thread, except where noted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {
class Screen;
struct Notification;
}  // namespace kit

namespace stock {

// The session's cipher key and the module's request channel.
inline constexpr char kJQSessionKey[] = "Vx7m)kT3";
inline constexpr char kJQSdkChannel[] = "sdk_vx";

class JQSdkFacade final {
public:
  using Processing = std::function<void()>;
  using Completion = std::function<void(bool succeeded, const std::string& code, const std::string& message)>;

  JQSdkFacade();
  ~JQSdkFacade();
  JQSdkFacade(const JQSdkFacade&) = delete;
  JQSdkFacade& operator=(const JQSdkFacade&) = delete;

  static JQSdkFacade& sharedInstance();
  static bool exists();

  // Starts the module for the member and logs it in (POST /refresh/session). processing
  // runs before the login request goes out; completion gets the outcome on the API
  // client's background queue (or at once, on this thread, when the network is known to
  // be down). A failed login shuts the API client down again.
  void configSdkWithMemberId(int32_t memberId, const std::string& token, bool tradableAnyTime,
                             Processing processing, Completion completion);
  void configSdkWithMemberId(int32_t memberId, const std::string& token, Processing processing,
                             Completion completion) {
    configSdkWithMemberId(memberId, token, false, std::move(processing), std::move(completion));
  }
  // Presents a new module root modally over the host screen, through the main queue.
  void presentInViewController(const std::shared_ptr<kit::Screen>& host, bool animated,
                               std::function<void()> completion = {});

  // The notification handlers.
  void sdkWillClose(const kit::Notification& notification);
  void sdkDidClose(const kit::Notification& notification);
  void networkChanged(const kit::Notification& notification);

  // The text the module's toast shows (or last showed), and how often it was put on
  // screen. Main thread.
  std::string toastText() const;
  int toastsShown() const;

  struct Toast;

private:
  void observeOnce();

  std::shared_ptr<Toast> globalToast_;
  bool observing_ = false;
  uint64_t globalCallback_ = 0;
};

}  // namespace stock
