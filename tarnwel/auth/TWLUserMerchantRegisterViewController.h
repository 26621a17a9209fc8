#pragma once
// A merchant's real-name profile.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLUserMerchantRegisterViewController final : public TWLStandInScreen<> {
public:
  TWLUserMerchantRegisterViewController() : TWLStandInScreen<>("Authentication", "商户认证") {}
};

}  // namespace tarnwel
