#pragma once
// Game points top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceShengDaDianQuanRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceShengDaDianQuanRechargeViewController() : TWLStandInScreen<>("Service", "游戏点券充值") {}
};

}  // namespace tarnwel
