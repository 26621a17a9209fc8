#include "tarnwel/TWLScreens.h"

#include "tarnwel/AppContext.h"

namespace tarnwel {

void installScreens(AppContext& /*context*/) {}

}  // namespace tarnwel
