#pragma once
// The guide over a home screen at the application's first launch: a full-screen
// picture over the slightly faded screen until the user taps anywhere. It shows once:
// the user default "FirstImage" records that it was shown.
#include <memory>
#include <string>

namespace kit {
class ImageView;
class View;
}  // namespace kit

namespace tarnwel {

inline constexpr const char* kTWLFirstImageKey = "FirstImage";

class TWLFirstRunGuide final {
public:
  // With "FirstImage" stored: removes a guide still shown. Otherwise, in a build with
  // the wealth products and at the first launch: stores "FirstImage" and covers the
  // view with the picture. Answers whether the guide was put up.
  bool showIfDue(const std::shared_ptr<kit::View>& view, const std::string& imageName);
  // Removes the guide and shows the screen in full again.
  void clean();

  const std::shared_ptr<kit::ImageView>& picture() const { return picture_; }
  const std::shared_ptr<kit::View>& tapCatcher() const { return tapCatcher_; }

private:
  std::shared_ptr<kit::ImageView> picture_;
  std::shared_ptr<kit::View> tapCatcher_;
  std::weak_ptr<kit::View> view_;
};

}  // namespace tarnwel
