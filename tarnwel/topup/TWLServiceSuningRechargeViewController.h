#pragma once
// Prepaid-card top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceSuningRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceSuningRechargeViewController() : TWLStandInScreen<>("Service", "预付卡充值") {}
};

}  // namespace tarnwel
