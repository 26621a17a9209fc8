#pragma once
// Game coins top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceGameCoinsRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceGameCoinsRechargeViewController() : TWLStandInScreen<>("Service", "游戏币充值") {}
};

}  // namespace tarnwel
