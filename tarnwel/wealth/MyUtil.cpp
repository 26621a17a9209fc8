/*
 * Makes kit views from a frame and a few plain values, keeping no state between calls. An empty
 * string or an absent font means "leave the kit's default", so the matching setter is not called
 * at all. The styled label is built on the plain one; the image view, text field and button makers
 * stand alone.
 */
#include "tarnwel/wealth/MyUtil.h"

namespace tarnwel {

std::shared_ptr<kit::Label> MyUtil::createLabelFrame(kit::Rect frame, const std::string& title,
                                                     std::optional<kit::Font> font) {
  auto label = kit::Label::make(frame);
  if (!title.empty()) label->setText(title);
  if (font) label->setFont(*font);
  return label;
}

std::shared_ptr<kit::Label> MyUtil::createLabel(kit::Rect frame, const std::string& title, double size,
                                                kit::Color color, kit::TextAlignment alignment) {
  // The title and font go through createLabelFrame, so an empty title sets no text and the caller
  // can fill the label later.
  auto label = createLabelFrame(frame, title, kit::Font::named("ArialMT", size));
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

std::shared_ptr<kit::ImageView> MyUtil::createImageView(kit::Rect frame, const std::string& imageName) {
  return imageName.empty() ? kit::ImageView::make(frame) : kit::ImageView::make(frame, imageName);
}

std::shared_ptr<kit::TextField> MyUtil::createTextFieldFrame(kit::Rect frame, const std::string& placeHolder,
                                                             bool isPwd) {
  auto field = kit::TextField::make(frame);
  field->setBorderStyle(kit::BorderStyle::RoundedRect);
  if (!placeHolder.empty()) field->setPlaceholder(placeHolder);
  // Set in both cases, unlike the placeholder, so the field's secure entry follows isPwd.
  field->setSecureTextEntry(isPwd);
  return field;
}

std::shared_ptr<kit::Button> MyUtil::createBtnFrame(kit::Rect frame, const std::string& image,
                                                    const std::string& selectImage, const std::string& highlightImage,
                                                    std::function<void()> action) {
  auto button = kit::Button::make(frame);
  if (!image.empty()) button->setBackgroundImage(image, kit::ControlState::Normal);
  if (!selectImage.empty()) button->setBackgroundImage(selectImage, kit::ControlState::Selected);
  if (!highlightImage.empty()) button->setBackgroundImage(highlightImage, kit::ControlState::Highlighted);
  // The wrapper drops the button that onTap passes, as the action takes no argument. An empty
  // action is not wrapped, since calling an empty std::function throws.
  if (action) button->onTap = [action = std::move(action)](kit::Button&) { action(); };
  return button;
}

}  // namespace tarnwel
