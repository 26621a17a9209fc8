#pragma once
// Top-up of an Alipay account.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceAlipayRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceAlipayRechargeViewController() : TWLTopUpFormViewController(alipayMember()) {}
};

}  // namespace tarnwel
