#pragma once
// The utility-bill home.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServicePublicPaymentChooseViewController final : public TWLStandInScreen<> {
public:
  TWLServicePublicPaymentChooseViewController() : TWLStandInScreen<>("Service", "公共缴费") {}
};

}  // namespace tarnwel
