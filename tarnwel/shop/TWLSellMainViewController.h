#pragma once
// The shop's root screen, root of the shop tab.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLStandInScreen.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLSellMainViewController final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLSellMainViewController() : TWLStandInScreen<TWLBottomMenuBaseViewController>("Sell", "逛微店") {
    setSelectedBottomMenuIndex(kTWLBottomMenuSell);
  }
};

}  // namespace tarnwel
