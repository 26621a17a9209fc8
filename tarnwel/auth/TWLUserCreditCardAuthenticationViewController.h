#pragma once
// The list of authenticated credit cards. The success screen returns to it after the
// membership fee was paid from the balance.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLUserCreditCardAuthenticationViewController final : public TWLStandInScreen<> {
public:
  TWLUserCreditCardAuthenticationViewController() : TWLStandInScreen<>("Authentication", "信用卡认证") {}
};

}  // namespace tarnwel
