/*
 * Covers the screen area with a wait view whose circle turns in steps of 15 degrees. showInView
 * replaces a wait view already in the parent and can start the turning. The end of each 0.1 second
 * step starts the next while rotating_ is set, so a full turn takes 24 steps.
 */
#include "stock/views/JQWaitView.h"

#include "kit/core/Runtime.h"
#include "kit/ui/UiContext.h"
#include "stock/views/BundleResourceLoader.h"

#include <numbers>

namespace stock {

// The frame passed in is ignored.
JQWaitView::JQWaitView(kit::Rect) : kit::View(kit::UiContext::exists() ? kit::UiContext::current().profile().bounds()
                                                                      : kit::Rect{0, 0, 320, 568}) {
  // Both images are centred by half their size: in 320 by 568 the background starts at 120, 244
  // and the circle at 135, 259.
  const double cx = bounds().width() / 2, cy = bounds().height() / 2;
  auto& loader = BundleResourceLoader::shareInstance();
  background_ = kit::ImageView::make({cx - 40, cy - 40, 80, 80}, loader.imageRefNamed("wait_bg", "png", kMarketStocksResources));
  background_->setAlpha(0.8);
  background_->setClipsToBounds(true);
  background_->setCornerRadius(5);
  addSubview(background_);
  circle_ = kit::ImageView::make({cx - 25, cy - 25, 50, 50}, loader.imageRefNamed("loading", "png", kMarketStocksResources));
  addSubview(circle_);
}

std::shared_ptr<JQWaitView> JQWaitView::showInView(kit::View& view, bool startAnimation) {
  auto wait = std::make_shared<JQWaitView>();
  for (const auto& subview : view.subviews()) {
    if (std::dynamic_pointer_cast<JQWaitView>(subview)) {
      subview->removeFromSuperview();
      // Stops right after the removal, as the loop must not go on over a list that has just
      // changed.
      break;
    }
  }
  view.addSubview(wait);
  if (startAnimation) wait->startAnimation();
  return wait;
}

void JQWaitView::startAnimation() {
  rotating_ = true;
  // Needs a view owned by a shared_ptr; otherwise the pointer is empty and nothing turns.
  std::weak_ptr<kit::View> weak = weak_from_this();
  const double radians = angle_ * std::numbers::pi / 180;
  kit::View::animate(
      kit::seconds(0.1),
      [weak, radians] {
        if (auto view = weak.lock())
          std::static_pointer_cast<JQWaitView>(view)->circle_->setTransform(kit::Transform::rotation(radians));
      },
      [weak](bool) {
        auto view = std::static_pointer_cast<JQWaitView>(weak.lock());
        if (!view || !view->rotating_) return;
        view->angle_ += 15;
        view->startAnimation();
      });
}

// A step already running finishes, and its completion then starts no other.
void JQWaitView::endAnimation() { rotating_ = false; }

void JQWaitView::close() {
  if (!kit::Runtime::exists()) return;
  std::weak_ptr<kit::View> weak = weak_from_this();
  kit::dispatchToMain([weak] {
    // The locked pointer keeps the view alive while its parent lets go of it.
    auto view = std::static_pointer_cast<JQWaitView>(weak.lock());
    if (!view) return;
    view->endAnimation();
    view->removeFromSuperview();
  });
}

}  // namespace stock
