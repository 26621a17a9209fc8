#pragma once
// The wealth product list, root of the wealth tab.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"
#include "tarnwel/screen/TWLShareReturnScreen.h"
#include "tarnwel/screen/TWLStandInScreen.h"
#include "tarnwel/tools/TWLMenuTables.h"

namespace tarnwel {

class TWLFinancialManagementViewController final : public TWLStandInScreen<TWLBottomMenuBaseViewController>,
                                                   public TWLShareReturnScreen {
public:
  TWLFinancialManagementViewController()
      : TWLStandInScreen<TWLBottomMenuBaseViewController>("Financial", "Varkelo挣财") {
    setSelectedBottomMenuIndex(kTWLBottomMenuFinancial);
  }
  Place shareReturnPlace() const override { return Place::FinancialList; }
};

}  // namespace tarnwel
