#pragma once
// The merchant's information form ("登记经营信息"): the legal person's name and
// identity-card number, the merchant's name, the business licence number (15
// characters once spaces are taken out) and the business address (8 to 30 characters
// without spaces). The licence and the address are sent without their spaces, the
// merchant's name as typed; the address field's return key sends the form.
// Accepted, the user becomes a merchant ("01") whose real name is the merchant's
// name and whose customer name is the legal person's.
#include "tarnwel/auth/TWLUserAuthenticationForm.h"
#include "kit/ui/TextField.h"

namespace tarnwel {

class TWLUserMerchantRegisterViewController final : public TWLUserAuthenticationFormViewController,
                                                    public kit::TextFieldDelegate {
public:
  TWLUserMerchantRegisterViewController();

  const std::shared_ptr<kit::TextField>& merchantNameTextField() const { return fields().at(2); }
  const std::shared_ptr<kit::TextField>& businessLiceneNoTextField() const { return fields().at(3); }
  const std::shared_ptr<kit::TextField>& businessAddrTextField() const { return fields().at(4); }

  bool textFieldShouldReturn(kit::TextField& field) override;

protected:
  void viewDidLoad() override;
  bool checkMore() override;
  Fields requestFields() const override;
  void storeAccepted(const XRURLResponse& reply) override;
};

}  // namespace tarnwel
