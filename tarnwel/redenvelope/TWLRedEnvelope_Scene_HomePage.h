#pragma once
// The red-envelope home.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLBottomMenuBaseViewController.h"
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLRedEnvelope_Scene_HomePage final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLRedEnvelope_Scene_HomePage() : TWLStandInScreen<TWLBottomMenuBaseViewController>("RedEnvelope", "红包") {}
};

}  // namespace tarnwel
