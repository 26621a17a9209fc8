#include "tarnwel/account/TWLUserPasswordRetrieveStepForMobileViewController.h"

namespace tarnwel {

TWLUserPasswordRetrieveStepForMobileViewController::TWLUserPasswordRetrieveStepForMobileViewController() { setModuleName("Registration"); }

}  // namespace tarnwel
