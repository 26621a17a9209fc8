#pragma once
// Password retrieval: the mobile number, the name, the identity card and the SMS code.
#include "tarnwel/main/TWLBaseViewController.h"

namespace tarnwel {

class TWLUserPasswordRetrieveStepForMobileViewController : public TWLBaseViewController {
public:
  TWLUserPasswordRetrieveStepForMobileViewController();
};

}  // namespace tarnwel
