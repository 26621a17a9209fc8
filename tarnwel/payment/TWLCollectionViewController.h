#pragma once
// Face-to-face collection: the merchant types the amount to collect.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLBottomMenuBaseViewController.h"
#include "tarnwel/main/TWLStandInScreen.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLCollectionViewController final : public TWLStandInScreen<TWLBottomMenuBaseViewController> {
public:
  TWLCollectionViewController() : TWLStandInScreen<TWLBottomMenuBaseViewController>("Collection", "当面收款") {
    setSelectedBottomMenuIndex(kTWLBottomMenuMain);
  }
};

}  // namespace tarnwel
