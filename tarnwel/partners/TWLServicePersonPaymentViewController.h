#pragma once
// Payment to a merchant.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLServicePersonPaymentViewController final : public TWLStandInScreen<> {
public:
  TWLServicePersonPaymentViewController() : TWLStandInScreen<>("Service", "我要付款") {}
};

}  // namespace tarnwel
