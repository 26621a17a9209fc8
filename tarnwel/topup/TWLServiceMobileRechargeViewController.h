#pragma once
// Phone credit top-up.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceMobileRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceMobileRechargeViewController() : TWLStandInScreen<>("Service", "手机充值") {}
};

}  // namespace tarnwel
