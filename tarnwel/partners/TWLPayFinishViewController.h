#pragma once
// The partner-shop payment-finished screen, shown after a farm-produce payment.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLPayFinishViewController final : public TWLStandInScreen<> {
public:
  TWLPayFinishViewController() : TWLStandInScreen<>("Service", "支付完成") {}
};

}  // namespace tarnwel
