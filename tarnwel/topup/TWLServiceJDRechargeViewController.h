#pragma once
// Prepaid shopping-card top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceJDRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceJDRechargeViewController() : TWLStandInScreen<>("Service", "预付卡充值") {}
};

}  // namespace tarnwel
