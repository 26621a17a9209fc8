#pragma once
// A figure that counts up from 0.00 to its amount over two seconds, easing out; the
// last step shows the amount exactly. The timer holds the label weakly and ends by itself.
#include <cstdint>
#include <memory>

namespace kit {
class Label;
class Timer;
}  // namespace kit

namespace tarnwel {

std::shared_ptr<kit::Timer> twlWealthCountUp(const std::shared_ptr<kit::Label>& label, int64_t fen);

}  // namespace tarnwel
