#pragma once
// Q-coins for a QQ account.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceQcoinRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceQcoinRechargeViewController() : TWLTopUpFormViewController(qcoinMember()) {}
};

}  // namespace tarnwel
