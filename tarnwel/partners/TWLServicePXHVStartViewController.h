#pragma once
// The consent page before the partner stock-trading module.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServicePXHVStartViewController final : public TWLStandInScreen<> {
public:
  TWLServicePXHVStartViewController() : TWLStandInScreen<>("Service", "沛立炒股") {}
};

}  // namespace tarnwel
