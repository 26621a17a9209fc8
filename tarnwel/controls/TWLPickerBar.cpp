/*
 * Builds a plain view with two tappable labels and keeps no object of its own behind it. Each
 * action lives in its label's tap recognizer, and the caller shows the bar and can find the labels
 * again by tag.
 */
#include "tarnwel/controls/TWLPickerBar.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"

namespace tarnwel {

std::shared_ptr<kit::View> makePickerBar(double y, double width, std::function<void()> cancel,
                                         std::function<void()> confirm) {
  auto bar = kit::View::make({0, y, width, kTWLPickerBarHeight});
  bar->setBackgroundColor(kit::Color::white(1.0 / 3));
  bar->setUserInteractionEnabled(true);
  bar->setHidden(true);
  auto add = [&](kit::Rect frame, const char* text, int tag, kit::TextAlignment alignment,
                 std::function<void()> action) {
    auto label = kit::Label::make(frame, text);
    label->setTag(tag);
    label->setTextAlignment(alignment);
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    label->setUserInteractionEnabled(true);
    // The closure owns its action, since add's parameter is gone by the time of a tap. An empty
    // function is accepted and makes the tap do nothing.
    label->addGestureRecognizer(kit::TapGesture::make([action = std::move(action)](kit::TapGesture&) {
      if (action) action();
    }));
    bar->addSubview(label);
  };
  add({5, 0, 80, kTWLPickerBarHeight}, "取消", kTWLPickerBarCancelTag, kit::TextAlignment::Left, std::move(cancel));
  // Starting at width - 85 with a width of 80 leaves the left label's margin of 5: in a bar 320
  // wide it spans 235 to 315.
  add({width - 85, 0, 80, kTWLPickerBarHeight}, "确认", kTWLPickerBarConfirmTag, kit::TextAlignment::Right,
      std::move(confirm));
  return bar;
}

}  // namespace tarnwel
