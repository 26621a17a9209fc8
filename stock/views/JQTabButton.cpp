/*
 * Places a button's image above its title through edge insets and keeps a dot at the image's
 * corner. Layout runs the base button first, then adjusts the insets and moves the dot.
 * setNotifing toggles the dot through showCircle, which asks for a new layout.
 */
#include "stock/views/JQTabButton.h"

#include "kit/gfx/Image.h"
#include "kit/gfx/TextMetrics.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace stock {

void JQTabButton::setNotifing(bool notifing) {
  notifing_ = notifing;
  showCircle(!notifing);
}

void JQTabButton::layoutSubviews() {
  kit::Button::layoutSubviews();
  makeBtnUpDown();
}

void JQTabButton::makeBtnUpDown() {
  kit::ImageRef image = currentImage();
  if (image.empty()) return;
  constexpr double spacing = 1;
  kit::Size imageSize = image.image ? image.image->size() : imageView()->frame().size;
  kit::Size titleSize = kit::TextMetrics::size(currentTitle(), titleLabel()->font(), 0);
  // For a 24 by 24 image and a 30 by 14 title, the title gets left -24 and bottom -25, the image
  // top -15 and right -30.
  kit::EdgeInsets titleInsets{0, -imageSize.width, -(imageSize.height + spacing), 0};
  kit::EdgeInsets imageInsets{-(titleSize.height + spacing), 0, 0, -titleSize.width};
  if (titleInsets != this->titleInsets()) setTitleInsets(titleInsets);
  if (imageInsets != this->imageInsets()) setImageInsets(imageInsets);
  if (circle_) {
    kit::Rect frame = imageView()->frame();
    circle_->setCenter({frame.maxX() - 4, frame.minY() + 4});
  }
}

void JQTabButton::showCircle(bool hidden) {
  if (!circle_) {
    circle_ = kit::View::make({0, 0, 9, 9});
    circle_->setClipsToBounds(true);
    circle_->setBackgroundColor({0.871, 0.176, 0.173, 1});
    circle_->setCornerRadius(4.5);
    circle_->setHidden(true);
    addSubview(circle_);
  }
  circle_->setHidden(hidden);
  // The dot gets its place only in makeBtnUpDown, which layout calls.
  setNeedsLayout();
}

}  // namespace stock
