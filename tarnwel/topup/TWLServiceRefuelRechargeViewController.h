#pragma once
// Fuel-card top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceRefuelRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceRefuelRechargeViewController() : TWLStandInScreen<>("Service", "加油卡充值") {}
};

}  // namespace tarnwel
