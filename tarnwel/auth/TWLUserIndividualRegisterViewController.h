#pragma once
// An individual's real-name profile.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLUserIndividualRegisterViewController final : public TWLStandInScreen<> {
public:
  TWLUserIndividualRegisterViewController() : TWLStandInScreen<>("Authentication", "个人认证") {}
};

}  // namespace tarnwel
