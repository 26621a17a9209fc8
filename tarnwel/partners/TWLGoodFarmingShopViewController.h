#pragma once
// The farm-produce partner web shop, root of the farm-shop tab.
// Stands in until the real screen is built.
#include "tarnwel/screen/TWLStandInScreen.h"

namespace tarnwel {

class TWLGoodFarmingShopViewController final : public TWLStandInScreen<> {
public:
  TWLGoodFarmingShopViewController() : TWLStandInScreen<>("Service", "Qelmora") {}

  // Loads the shop's product list afresh in a new page view. Recorded only.
  void refeshWebView() { ++refeshWebViewCount_; }
  int refeshWebViewCount() const { return refeshWebViewCount_; }

private:
  int refeshWebViewCount_ = 0;
};

}  // namespace tarnwel
