#pragma once
// GuangYu coins for a game account.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceGuangYuBiRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceGuangYuBiRechargeViewController() : TWLTopUpDenominationViewController(guangYuMember()) {}
};

}  // namespace tarnwel
