#pragma once
// The first registration step: the mobile number and the agreement.
#include "tarnwel/main/TWLBaseViewController.h"

namespace tarnwel {

class TWLRegistrationStepForMobileViewController : public TWLBaseViewController {
public:
  TWLRegistrationStepForMobileViewController();
};

}  // namespace tarnwel
