#pragma once
// Game points top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceShiJiTianChengRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceShiJiTianChengRechargeViewController() : TWLStandInScreen<>("Service", "游戏点券充值") {}
};

}  // namespace tarnwel
