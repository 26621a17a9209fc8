#pragma once
// Q-coin top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceQcoinRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceQcoinRechargeViewController() : TWLStandInScreen<>("Service", "Q币充值") {}
};

}  // namespace tarnwel
