#pragma once
// ShiJiTianCheng game points for a game account.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceShiJiTianChengRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceShiJiTianChengRechargeViewController() : TWLTopUpDenominationViewController(shiJiTianChengMember()) {}
};

}  // namespace tarnwel
