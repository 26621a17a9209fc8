#pragma once
// Amazon gift cards, sent to a mobile number.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceYMXRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceYMXRechargeViewController() : TWLTopUpDenominationViewController(ymxMember()) {}
};

}  // namespace tarnwel
