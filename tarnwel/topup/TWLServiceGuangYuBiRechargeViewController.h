#pragma once
// Game coins top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceGuangYuBiRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceGuangYuBiRechargeViewController() : TWLStandInScreen<>("Service", "游戏币充值") {}
};

}  // namespace tarnwel
