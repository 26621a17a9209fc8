#pragma once
// The user's wealth overview.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLMyManageFinancialViewController final : public TWLStandInScreen<> {
public:
  TWLMyManageFinancialViewController() : TWLStandInScreen<>("FinancialManagement", "我的理财") {}
};

}  // namespace tarnwel
