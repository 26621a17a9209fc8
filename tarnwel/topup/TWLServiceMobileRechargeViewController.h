#pragma once
// Phone credit for a mobile number.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceMobileRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceMobileRechargeViewController() : TWLTopUpFormViewController(mobileRechargeMember()) {}
};

}  // namespace tarnwel
