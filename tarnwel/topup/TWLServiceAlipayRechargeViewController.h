#pragma once
// Top-up of an Alipay account.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLServiceAlipayRechargeViewController final : public TWLStandInScreen<> {
public:
  TWLServiceAlipayRechargeViewController() : TWLStandInScreen<>("Service", "支付宝充值") {}
};

}  // namespace tarnwel
