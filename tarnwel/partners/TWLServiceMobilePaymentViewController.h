#pragma once
// Payment from the account balance to a registered mobile number.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceMobilePaymentViewController final : public TWLStandInScreen<> {
public:
  TWLServiceMobilePaymentViewController() : TWLStandInScreen<>("Service", "余额付款") {}
};

}  // namespace tarnwel
