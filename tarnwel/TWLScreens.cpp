#include "tarnwel/TWLScreens.h"

#include "tarnwel/AppContext.h"
#include "tarnwel/account/TWLUserLoginViewController.h"

namespace tarnwel {

void installScreens(AppContext& context) {
  context.registerLoginScreen([] { return std::make_shared<TWLUserLoginViewController>(); });
}

}  // namespace tarnwel
