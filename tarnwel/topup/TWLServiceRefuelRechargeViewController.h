#pragma once
// Top-up of a fuel card, with its holder's name and mobile number.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceRefuelRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceRefuelRechargeViewController() : TWLTopUpFormViewController(refuelMember()) {}
};

}  // namespace tarnwel
