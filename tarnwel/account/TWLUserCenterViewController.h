#pragma once
// The user centre.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLBottomMenuBaseViewController.h"
#include "tarnwel/main/TWLStandInScreen.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLUserCenterViewController final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLUserCenterViewController() : TWLStandInScreen<TWLBottomMenuBaseViewController>("Account", "个人中心") {
    setSelectedBottomMenuIndex(kTWLBottomMenuAccount);
  }
};

}  // namespace tarnwel
