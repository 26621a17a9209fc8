#pragma once
// Mobile data top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceFlowCardViewController final : public TWLStandInScreen<> {
public:
  TWLServiceFlowCardViewController() : TWLStandInScreen<>("Service", "流量充值") {}
};

}  // namespace tarnwel
