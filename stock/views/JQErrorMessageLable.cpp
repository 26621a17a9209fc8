/*
 * Shows a message by chaining two animations, the second started from the completion of the first.
 * isFinish_ is true while they run, and the callbacks hold the label weakly, so a slide does not
 * keep it alive.
 */
#include "stock/views/JQErrorMessageLable.h"

namespace stock {

void JQErrorMessageLable::setMessage(std::string message) {
  message_ = std::move(message);
  setText(message_);
  if (isFinish_) return;
  isFinish_ = true;
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::View::animate(
      kit::seconds(0.5), kit::Duration::zero(), kit::AnimationCurve::EaseInOut,
      [weak] {
        if (auto view = weak.lock()) view->setTransform(kit::Transform::translation(0, 18));
      },
      [weak](bool) {
        kit::View::animate(
            kit::seconds(0.5), kit::seconds(2), kit::AnimationCurve::Linear,
            [weak] {
              if (auto view = weak.lock()) view->setTransform(kit::Transform::identity());
            },
            [weak](bool) {
              // Only this last completion lets a later message start a new slide; text set before
              // it does not lengthen the hold.
              if (auto view = weak.lock()) std::static_pointer_cast<JQErrorMessageLable>(view)->isFinish_ = false;
            });
      });
}

}  // namespace stock
