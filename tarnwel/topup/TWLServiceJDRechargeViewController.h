#pragma once
// JD gift cards, sent to a mobile number.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceJDRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceJDRechargeViewController() : TWLTopUpDenominationViewController(jdMember()) {}
};

}  // namespace tarnwel
