#pragma once
// The credit-card authentication payment page (the membership fee). The payment
// screens return to it after a payment started there.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLUserCreditCardAuthenticationAccountPayViewController final : public TWLStandInScreen<> {
public:
  TWLUserCreditCardAuthenticationAccountPayViewController() : TWLStandInScreen<>("Authentication", "会员费") {}
};

}  // namespace tarnwel
