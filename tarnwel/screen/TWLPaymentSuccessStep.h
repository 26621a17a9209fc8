#pragma once
// A payment screen whose opener chooses the step after a successful payment: the screen
// pushes what the step makes in place of its own success screen.
#include <functional>
#include <memory>

namespace kit {
class Screen;
}

namespace tarnwel {

class TWLPaymentSuccessStep {
public:
  using Step = std::function<std::shared_ptr<kit::Screen>()>;
  virtual ~TWLPaymentSuccessStep() = default;
  virtual void setSuccessStep(Step step) = 0;
};

}  // namespace tarnwel
