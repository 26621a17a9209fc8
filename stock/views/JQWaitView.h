#pragma once
// The stock module's wait overlay: a transparent view over the whole screen (it takes
// the touches of what it covers) with a rounded square in the middle and a circle
// turning inside it, 15 degrees every tenth of a second. Host screens use it too while
// they configure the module.
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

#include <memory>

namespace stock {

class JQWaitView final : public kit::View {
public:
  // Laid out for the main screen whatever the frame given.
  explicit JQWaitView(kit::Rect frame = {});
  std::string_view kind() const override { return "JQWaitView"; }

  // A new wait view over the view, in front of its subviews; it replaces the first
  // wait view found among them. Turns when animated.
  static std::shared_ptr<JQWaitView> showInView(kit::View& view, bool startAnimation);

  void startAnimation();
  // The step under way finishes; no other starts.
  void endAnimation();
  // Stops turning and removes the view, on the main queue (from any thread).
  void close();

  bool isRotating() const { return rotating_; }
  float angle() const { return angle_; }
  const std::shared_ptr<kit::ImageView>& background() const { return background_; }
  const std::shared_ptr<kit::ImageView>& circle() const { return circle_; }

private:
  bool rotating_ = false;
  float angle_ = 0;  // degrees, only growing
  std::shared_ptr<kit::ImageView> background_;
  std::shared_ptr<kit::ImageView> circle_;
};

}  // namespace stock
