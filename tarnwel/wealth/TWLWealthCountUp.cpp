#include "tarnwel/wealth/TWLWealthCountUp.h"

#include "kit/core/Timer.h"
#include "kit/ui/Label.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

std::shared_ptr<kit::Timer> twlWealthCountUp(const std::shared_ptr<kit::Label>& label, int64_t fen) {
  if (!label) return nullptr;
  constexpr int kSteps = 40;
  label->setText("0.00");
  std::weak_ptr<kit::Label> weakLabel = label;
  auto step = std::make_shared<int>(0);
  auto self = std::make_shared<std::weak_ptr<kit::Timer>>();
  auto timer = kit::Timer::repeating(kit::seconds(2.0 / kSteps), [weakLabel, step, fen, self] {
    auto shown = weakLabel.lock();
    ++*step;
    if (shown) {
      const double t = static_cast<double>(*step) / kSteps;
      const double eased = 1 - (1 - t) * (1 - t) * (1 - t);
      shown->setText(formatFenAsYuan(*step >= kSteps ? fen : static_cast<int64_t>(static_cast<double>(fen) * eased)));
    }
    if (*step >= kSteps || !shown)
      if (auto timer = self->lock()) timer->invalidate();
  });
  *self = timer;
  return timer;
}

}  // namespace tarnwel
