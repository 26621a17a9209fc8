#pragma once
// Mobile data for a number, priced by the service for that number.
#include "tarnwel/topup/TWLTopUpFormViewController.h"

namespace tarnwel {

class TWLServiceFlowCardViewController final : public TWLTopUpFormViewController {
public:
  TWLServiceFlowCardViewController() : TWLTopUpFormViewController(flowCardMember()) {}
};

}  // namespace tarnwel
