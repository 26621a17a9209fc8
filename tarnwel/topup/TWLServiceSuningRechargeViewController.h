#pragma once
// Suning gift cards, sent to a mobile number.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceSuningRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceSuningRechargeViewController() : TWLTopUpDenominationViewController(suningMember()) {}
};

}  // namespace tarnwel
