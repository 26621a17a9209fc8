#pragma once
// The partner's credit-card manager web application.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceCreditCardManagementViewController final : public TWLStandInScreen<> {
public:
  TWLServiceCreditCardManagementViewController() : TWLStandInScreen<>("Service", "信用卡管家") {}
};

}  // namespace tarnwel
