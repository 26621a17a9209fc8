#pragma once
// Shopping-card top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceShoppingCardRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceShoppingCardRechargeViewController() : TWLStandInScreen<>("Service", "购物卡充值") {}
};

}  // namespace tarnwel
