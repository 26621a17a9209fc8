#pragma once
// ShengDa game points for a game account.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceShengDaDianQuanRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceShengDaDianQuanRechargeViewController() : TWLTopUpDenominationViewController(shengDaMember()) {}
};

}  // namespace tarnwel
