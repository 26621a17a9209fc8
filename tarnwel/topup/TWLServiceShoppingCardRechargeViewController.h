#pragma once
// Top-up of a shopping card, the type chosen by the user.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceShoppingCardRechargeViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceShoppingCardRechargeViewController() : TWLTopUpFormViewController(shoppingCardMember()) {}
};

}  // namespace tarnwel
