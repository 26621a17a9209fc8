/*
 * Animates a label from zero to an amount in fen, rounding each value the animation gives to whole
 * fen before it is formatted as yuan.
 */
#include "tarnwel/wealth/TWLWealthCountUp.h"

#include "kit/ui/Label.h"
#include "tarnwel/service/TextNumbers.h"

#include <cmath>

namespace tarnwel {

kit::TimingCurve twlWealthTotalCurve() { return {{0.12, 1.5}, {0.11, 0.94}}; }

kit::TimingCurve twlWealthSumCurve() { return {{0.12, 1.0}, {0.11, 0.94}}; }

void twlWealthCountUp(kit::NumberAnimation& animation, const std::shared_ptr<kit::Label>& label, int64_t fen,
                      const kit::TimingCurve& curve) {
  // Comes before the label check, so a call without a label still ends the running count.
  animation.stop();
  if (!label) return;
  std::weak_ptr<kit::Label> weakLabel = label;
  animation.start(0, static_cast<double>(fen), kit::seconds(2.0), curve, [weakLabel](double value) {
    if (auto shown = weakLabel.lock()) {
      shown->setTextColor(kit::Color::white());
      shown->setText(formatFenAsYuan(std::llround(value)));
    }
  });
}

}  // namespace tarnwel
