#pragma once
// A screen with nothing on it, kept for the user's details; no screen opens it.
#include "kit/ui/Screen.h"

namespace tarnwel {

class TWLUserDetailViewController final : public kit::Screen {
public:
  TWLUserDetailViewController() = default;
};

}  // namespace tarnwel
