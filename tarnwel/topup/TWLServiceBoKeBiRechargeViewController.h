#pragma once
// BoKe coins for a game account.
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"
#include "tarnwel/topup/TWLTopUpDenominationViewController.h"

namespace tarnwel {

class TWLServiceBoKeBiRechargeViewController final : public TWLTopUpDenominationViewController {
public:
  TWLServiceBoKeBiRechargeViewController() : TWLTopUpDenominationViewController(boKeMember()) {}
};

}  // namespace tarnwel
