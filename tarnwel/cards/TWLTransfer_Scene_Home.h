#pragma once
// The bound payee cards, for bank transfers.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLTransfer_Scene_Home final : public TWLStandInScreen<> {
public:
  TWLTransfer_Scene_Home() : TWLStandInScreen<>("Transfer", "转账汇款") {}
};

}  // namespace tarnwel
