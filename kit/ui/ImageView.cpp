/*
 * Runs a frame animation on a repeating timer and chooses the image on show. Starting resets the
 * position and makes the timer, each tick moves the position or ends the run, and currentImage
 * reads that same position.
 */
#include "kit/ui/ImageView.h"

#include "kit/core/Timer.h"

namespace kit {

ImageView::ImageView(Rect frame, ImageRef image) : View(frame), image_(std::move(image)) {
  setUserInteractionEnabled(false);
}

ImageView::~ImageView() {
  if (timer_) timer_->invalidate();
}

void ImageView::startAnimating() {
  if (animating_ || animationImages_.empty()) return;
  animating_ = true;
  frame_ = 0;
  shown_ = 1;
  auto n = static_cast<int64_t>(animationImages_.size());
  Duration total = animationDuration_ > Duration::zero() ? animationDuration_ : Duration(n * 1000000 / 30);
  // Three images with no duration set give a total of 100000 and 33333 per frame. The floor of
  // 1000 keeps a very short duration from giving a zero interval.
  Duration perFrame = std::max(Duration(total.count() / n), Duration(1000));
  timer_ = Timer::repeating<ImageView>(perFrame, std::static_pointer_cast<ImageView>(shared_from_this()),
                                       [](ImageView& v) { v.step(); });
}

void ImageView::step() {
  if (!animating_ || animationImages_.empty()) return stopAnimating();
  // shown_ starts at 1 for the pass under way, so a repeat count of 2 stops at the end of the
  // second pass.
  if (frame_ + 1 >= animationImages_.size()) {
    if (repeatCount_ > 0 && shown_ >= repeatCount_) return stopAnimating();
    frame_ = 0;
    ++shown_;
  } else {
    ++frame_;
  }
}

void ImageView::stopAnimating() {
  animating_ = false;
  if (timer_) timer_->invalidate();
  timer_.reset();
}

const ImageRef& ImageView::currentImage() const {
  if (animating_ && frame_ < animationImages_.size()) return animationImages_[frame_];
  if (highlighted_ && !highlightedImage_.empty()) return highlightedImage_;
  return image_;
}

}  // namespace kit
