#pragma once
// The choice between individual and merchant real-name authentication.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLUserAuthenticationTypeViewController final : public TWLStandInScreen<> {
public:
  TWLUserAuthenticationTypeViewController() : TWLStandInScreen<>("Authentication", "实名认证") {}
};

}  // namespace tarnwel
