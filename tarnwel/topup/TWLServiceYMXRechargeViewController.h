#pragma once
// Gift-card top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceYMXRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceYMXRechargeViewController() : TWLStandInScreen<>("Service", "礼品卡充值") {}
};

}  // namespace tarnwel
