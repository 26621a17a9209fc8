#pragma once
// Game coins for a game account, the type chosen by the user.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceGameCoinsRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceGameCoinsRechargeViewController() : TWLTopUpFormViewController(gameCoinsMember()) {}
};

}  // namespace tarnwel
