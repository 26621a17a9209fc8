#pragma once
// The farm-produce partner web shop, root of the farm-shop tab.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

class TWLGoodFarmingShopViewController final : public TWLStandInScreen<> {
public:
  TWLGoodFarmingShopViewController() : TWLStandInScreen<>("Service", "Qelmora") {}
};

}  // namespace tarnwel
