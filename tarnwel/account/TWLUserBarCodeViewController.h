#pragma once
// An empty screen: the platform's defaults only. No screen opens it.
#include "kit/ui/Screen.h"

namespace tarnwel {

class TWLUserBarCodeViewController final : public kit::Screen {
public:
  TWLUserBarCodeViewController() = default;
};

}  // namespace tarnwel
