#pragma once
// The view factory of the wealth screens: labels, pictures and buttons made in one
// line each. Each call returns a new view the caller owns.
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwel {

class MyUtil final {
public:
  // A label with the frame; the text and the font only when given.
  static std::shared_ptr<kit::Label> createLabelFrame(kit::Rect frame, const std::string& title = {},
                                                      std::optional<kit::Font> font = std::nullopt);
  // A label in ArialMT of the size, the colour and alignment given.
  static std::shared_ptr<kit::Label> createLabel(kit::Rect frame, const std::string& title, double size,
                                                 kit::Color color,
                                                 kit::TextAlignment alignment = kit::TextAlignment::Left);
  // An image view with the frame showing the named picture, or empty.
  static std::shared_ptr<kit::ImageView> createImageView(kit::Rect frame, const std::string& imageName = {});
  // A button with the frame whose pictures, when named, are its backgrounds for the
  // normal, selected and highlighted states; the action runs on a tap when given.
  static std::shared_ptr<kit::Button> createBtnFrame(kit::Rect frame, const std::string& image,
                                                     const std::string& selectImage,
                                                     const std::string& highlightImage,
                                                     std::function<void()> action = {});
  // A text field with the frame and the rounded-rectangle border; the placeholder when
  // given; secure text entry when `isPwd` is set.
  static std::shared_ptr<kit::TextField> createTextFieldFrame(kit::Rect frame, const std::string& placeHolder = {},
                                                              bool isPwd = false);
};

}  // namespace tarnwel
