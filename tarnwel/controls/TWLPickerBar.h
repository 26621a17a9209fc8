#pragma once
// The bar over a screen's own picker: "取消" at its left end and "确认" at its right,
// white on dark grey, hidden until the screen shows its picker. The labels carry the
// tags 2 (cancel) and 3 (confirm); a tap on either runs its action.
#include "kit/ui/View.h"

#include <functional>
#include <memory>

namespace tarnwel {

inline constexpr double kTWLPickerBarHeight = 35;
inline constexpr int kTWLPickerBarCancelTag = 2;
inline constexpr int kTWLPickerBarConfirmTag = 3;

// A bar of the given width at (0, y), hidden.
std::shared_ptr<kit::View> makePickerBar(double y, double width, std::function<void()> cancel,
                                         std::function<void()> confirm);

}  // namespace tarnwel
