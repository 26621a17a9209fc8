#pragma once
// The operator's notices.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLUserMesasgeViewController final : public TWLStandInScreen<> {
public:
  TWLUserMesasgeViewController() : TWLStandInScreen<>("Registration", "消息") {}
};

}  // namespace tarnwel
