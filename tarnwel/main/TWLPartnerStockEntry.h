#pragma once
// The partner stock-trading entry of the home screens: asks the payment service whether
// the user may trade ("WhetherCertification") and, by its answer, asks for real-name
// authentication first, opens the consent screen, or configures the stock module with
// the partner's token and member id and presents it over the home screen. A home screen
// owns one and hands it the replies of its own interface.
#include "tarnwel/screen/TWLAuthenticationEntry.h"
#include "tarnwel/service/XRURLResponse.h"

#include <functional>
#include <memory>
#include <string>

namespace stock {
class JQWaitView;
}

namespace tarnwel {

class TWLInterfaceViewController;

// The convenience menu's own tag for the alert that asks for real-name authentication
// first (the home screens use kTWLAuthenticationAlertTag).
inline constexpr int kTWLServiceMenuAuthenticationAlertTag = 10000;

class TWLPartnerStockEntry final {
public:
  TWLPartnerStockEntry() = default;
  // The authentication alert gets the tag.
  explicit TWLPartnerStockEntry(int alertTag) : alertTag_(alertTag) {}
  TWLPartnerStockEntry(const TWLPartnerStockEntry&) = delete;
  TWLPartnerStockEntry& operator=(const TWLPartnerStockEntry&) = delete;

  // Shows the screen's wait view and sends "WhetherCertification" through its interface.
  void whetherCertification(TWLInterfaceViewController& screen);
  // The reply: a toast with the description of an error; by "certificationFlag" the
  // authentication alert ("1"), the consent screen ("2") or the module ("3").
  void handleCertification(TWLInterfaceViewController& screen, const XRURLResponse& reply);
  // An alert with the title, an empty message, "算了，下次在说" and the button, which
  // opens the choice of authentication.
  void alertViewCreate(TWLInterfaceViewController& screen, const std::string& title, const std::string& doString,
                       int tag);
  // Configures the stock module under a wait view over the screen's window and, once
  // configured, presents it over the screen.
  void showPXHVPageWithToken(TWLInterfaceViewController& screen, const std::string& token, int memberId);
  // A reply's member id (signed decimal text); 0 when it is not one, for the module's own
  // sign-in to decide.
  static int memberIdOf(const std::string& text);

  // The wait view while the module is configured.
  const std::shared_ptr<stock::JQWaitView>& wait() const { return wait_; }
  // Runs when the authentication alert has gone, whatever the button.
  std::function<void()> onAlertDismissed;

private:
  void closeWait();

  std::shared_ptr<stock::JQWaitView> wait_;
  int alertTag_ = kTWLAuthenticationAlertTag;
};

}  // namespace tarnwel
