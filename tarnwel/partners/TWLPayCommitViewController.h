#pragma once
// The movie-ticket payment-finished screen (see TWLPayFinishViewController.h): its
// button opens a new movie-ticket shop. No screen opens it.
#include "tarnwel/partners/TWLPayFinishViewController.h"

namespace tarnwel {

class TWLPayCommitViewController final : public TWLPayFinishedScreen {
public:
  TWLPayCommitViewController() = default;
  // Pushes a new movie-ticket shop, animated.
  void nextStep() override;
};

}  // namespace tarnwel
