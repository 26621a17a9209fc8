#pragma once
// The door into the partner's stock-trading module for a user who has not opened the
// service yet: the service is opened with the user's information under the
// application's name on "确认" ("AuthorizeOpenAccount"), and the module, configured with
// the member id and token of the reply, is presented over this screen. Closing the
// module shows this screen again, unchanged. The agreement link opens the partner's
// service agreement, a help page.
#include "tarnwel/main/TWLPartnerStockEntry.h"
#include "tarnwel/screen/TWLBaseViewController.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

#include <memory>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLServicePXHVStartViewController final : public TWLBaseViewController {
public:
  // The opening got no reply: the service may have been opened. Opened again, it answers
  // with the same member, so "确认" may ask again.
  static constexpr const char* kOpeningUnknownText = "开通结果未知，请再次点击确认";

  TWLServicePXHVStartViewController();

  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::shared_ptr<kit::Button>& agreementLink() const { return agreementLink_; }
  TWLPartnerStockEntry& entry() { return entry_; }

  // "确认".
  void nextStep();
  void showAgreement();
  void showPXHVPageWithToken(const std::string& token, int memberId);
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  TWLPartnerStockEntry entry_;
  std::shared_ptr<kit::Button> nextButton_;
  std::shared_ptr<kit::Button> agreementLink_;
};

// The partner's service agreement: the help page "Pellixhaven.info".
class TWLServicePXHVAgreementViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLServicePXHVAgreementViewController();
};

}  // namespace tarnwel
