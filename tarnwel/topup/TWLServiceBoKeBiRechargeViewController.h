#pragma once
// Game coins top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceBoKeBiRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceBoKeBiRechargeViewController() : TWLStandInScreen<>("Service", "游戏币充值") {}
};

}  // namespace tarnwel
