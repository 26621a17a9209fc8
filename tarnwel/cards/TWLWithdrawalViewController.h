#pragma once
// The withdrawal account list.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLScreenRoles.h"
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLWithdrawalViewController final : public TWLStandInScreen<> {
public:
  TWLWithdrawalViewController() : TWLStandInScreen<>("Withdrawal", "提款账户列表") {}
  // kTWLWithdrawalTypeNormal, or kTWLWithdrawalTypeRealTime to preselect real-time settlement.
  int withdrawalType() const { return withdrawalType_; }
  void setWithdrawalType(int type) { withdrawalType_ = type; }

private:
  int withdrawalType_ = kTWLWithdrawalTypeNormal;
};

}  // namespace tarnwel
