#pragma once
// WanMei game points for a game account.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceWanMeiDianQuanRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceWanMeiDianQuanRechargeViewController() : TWLTopUpDenominationViewController(wanMeiMember()) {}
};

}  // namespace tarnwel
