#pragma once
// The red-envelope home.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLRedEnvelope_Scene_HomePage final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLRedEnvelope_Scene_HomePage() : TWLStandInScreen<TWLBottomMenuBaseViewController>("RedEnvelope", "红包") {}
};

}  // namespace tarnwel
