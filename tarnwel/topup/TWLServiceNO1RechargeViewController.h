#pragma once
// 1号店 gift cards, sent to a mobile number.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceNO1RechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceNO1RechargeViewController() : TWLTopUpDenominationViewController(no1Member()) {}
};

}  // namespace tarnwel
