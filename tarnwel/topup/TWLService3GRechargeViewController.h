#pragma once
// A 3G card of a fixed denomination for a mobile number; it orders nothing.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLService3GRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLService3GRechargeViewController() : TWLTopUpDenominationViewController(threeGMember()) {}
};

}  // namespace tarnwel
