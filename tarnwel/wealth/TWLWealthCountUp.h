#pragma once
// A figure that counts up from 0.00 to its amount over two seconds at a curve's pace;
// the last frame shows the amount exactly. The total's curve overshoots the amount and
// settles back; the sums' curve rises quickly and eases in. Counting again on the same
// animation ends the count under way. The animation holds the label weakly.
#include "kit/ui/NumberAnimation.h"

#include <cstdint>
#include <memory>

namespace kit {
class Label;
}  // namespace kit

namespace tarnwel {

kit::TimingCurve twlWealthTotalCurve();
kit::TimingCurve twlWealthSumCurve();

void twlWealthCountUp(kit::NumberAnimation& animation, const std::shared_ptr<kit::Label>& label, int64_t fen,
                      const kit::TimingCurve& curve);

}  // namespace tarnwel
