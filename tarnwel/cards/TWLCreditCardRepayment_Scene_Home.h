#pragma once
// The bound credit cards, for repayment.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLCreditCardRepayment_Scene_Home final : public TWLStandInScreen<> {
public:
  TWLCreditCardRepayment_Scene_Home() : TWLStandInScreen<>("CreditCardRepayment", "信用卡还款") {}
};

}  // namespace tarnwel
