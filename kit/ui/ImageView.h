#pragma once
// An image view: an image (kept by name, and as an image when one was given), a
// content mode, a highlighted image, and a frame animation over a list of images on
// the run loop's clock. It takes no touches unless told to.
#include "kit/core/Time.h"
#include "kit/ui/ImageRef.h"
#include "kit/ui/View.h"

#include <vector>

namespace kit {

class Timer;

enum class ContentMode {
  ScaleToFill, AspectFit, AspectFill, Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight
};

class ImageView : public View {
public:
  explicit ImageView(Rect frame = {}, ImageRef image = {});
  static std::shared_ptr<ImageView> make(Rect frame = {}, ImageRef image = {}) {
    return std::make_shared<ImageView>(frame, std::move(image));
  }
  ~ImageView() override;
  std::string_view kind() const override { return "ImageView"; }

  const ImageRef& image() const { return image_; }
  void setImage(ImageRef image) { image_ = std::move(image); }
  const std::string& imageName() const { return image_.name; }
  const ImageRef& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImageRef image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }

  // Frame animation: the images in turn, the whole list once per duration (by default
  // a thirtieth of a second per image), repeatCount times (0: until stopped).
  const std::vector<ImageRef>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<ImageRef> images) { animationImages_ = std::move(images); }
  Duration animationDuration() const { return animationDuration_; }
  void setAnimationDuration(Duration d) { animationDuration_ = d; }
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int count) { repeatCount_ = count; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  // The image on show: the animation's frame while animating, the highlighted image
  // when highlighted and set, else the image.
  const ImageRef& currentImage() const;

private:
  void step();

  ImageRef image_;
  ImageRef highlightedImage_;
  bool highlighted_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::vector<ImageRef> animationImages_;
  Duration animationDuration_ = Duration::zero();
  int repeatCount_ = 0;
  bool animating_ = false;
  size_t frame_ = 0;
  int shown_ = 0;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
