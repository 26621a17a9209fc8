#include "tarnwel/account/TWLRegistrationStepForMobileViewController.h"

namespace tarnwel {

TWLRegistrationStepForMobileViewController::TWLRegistrationStepForMobileViewController() { setModuleName("Registration"); }

}  // namespace tarnwel
