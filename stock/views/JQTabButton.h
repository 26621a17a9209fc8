#pragma once
// The tab-bar button of the module's tab screens: its image centred above its title,
// and a red dot over the image's top-right corner while the tab has news.
#include "kit/ui/Button.h"

namespace stock {

class JQTabButton final : public kit::Button {
public:
  using kit::Button::Button;
  static std::shared_ptr<JQTabButton> make(kit::Rect frame = {}) { return std::make_shared<JQTabButton>(frame); }
  std::string_view kind() const override { return "JQTabButton"; }

  bool notifing() const { return notifing_; }
  // Shows the dot (true) or hides it.
  void setNotifing(bool notifing);
  // The dot, once it has been shown or hidden.
  const std::shared_ptr<kit::View>& circle() const { return circle_; }

  void layoutSubviews() override;
  // Image above title, when there is an image.
  void makeBtnUpDown();
  // Hides the dot when hidden is true, making it on first use.
  void showCircle(bool hidden);

private:
  bool notifing_ = false;
  std::shared_ptr<kit::View> circle_;
};

}  // namespace stock
