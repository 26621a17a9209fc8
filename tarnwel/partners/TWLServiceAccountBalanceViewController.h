#pragma once
// The bank-card balance enquiry.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceAccountBalanceViewController final : public TWLStandInScreen<> {
public:
  TWLServiceAccountBalanceViewController() : TWLStandInScreen<>("Service", "余额查询") {}
};

}  // namespace tarnwel
