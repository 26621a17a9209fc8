#pragma once
// The individual's information form ("登记个人信息"): name and identity-card number.
// Accepted, the user becomes an individual ("00") whose name is the one the service
// answered.
#include "tarnwel/auth/TWLUserAuthenticationForm.h"

namespace tarnwel {

class TWLUserIndividualRegisterViewController final : public TWLUserAuthenticationFormViewController {
public:
  TWLUserIndividualRegisterViewController();

protected:
  Fields requestFields() const override;
  void storeAccepted(const XRURLResponse& reply) override;
};

}  // namespace tarnwel
