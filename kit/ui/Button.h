#pragma once
// A button: per state (normal, highlighted, selected, disabled) a title, a title
// colour, an image and a background image, each falling back to the normal state's.
// Events: touch down, tap (touch up inside) and touch up outside. A disabled or
// hidden button takes no tap.
#include "kit/ui/Control.h"
#include "kit/ui/ImageRef.h"

#include <array>
#include <optional>

namespace kit {

class ImageView;
class Label;

class Button : public Control {
public:
  explicit Button(Rect frame = {});
  static std::shared_ptr<Button> make(Rect frame = {}) { return std::make_shared<Button>(frame); }
  static std::shared_ptr<Button> withTitle(std::string title, Rect frame = {});
  std::string_view kind() const override { return "Button"; }

  void setTitle(std::string title, ControlState state = ControlState::Normal);
  // The title set for the state itself ("" when none).
  std::string title(ControlState state = ControlState::Normal) const;
  std::string currentTitle() const;
  void setTitleColor(Color color, ControlState state = ControlState::Normal);
  Color currentTitleColor() const;
  void setImage(ImageRef image, ControlState state = ControlState::Normal);
  ImageRef image(ControlState state = ControlState::Normal) const;
  ImageRef currentImage() const;
  void setBackgroundImage(ImageRef image, ControlState state = ControlState::Normal);
  ImageRef backgroundImage(ControlState state = ControlState::Normal) const;
  ImageRef currentBackgroundImage() const;
  // Whether the state has a look of its own: a title colour, an image or a background
  // image set for it (a disabled button without one is drawn faded).
  bool hasLook(ControlState state) const;

  // The label and image view that show the current title and image (its font is the
  // title's font).
  const std::shared_ptr<Label>& titleLabel();
  const std::shared_ptr<ImageView>& imageView();
  // True for that label and image view: parts of the button rather than views of their own.
  bool isOwnPart(const View& view) const;

  // Placement of the content, as plain data: insets around it, around the title and
  // around the image.
  EdgeInsets contentInsets() const { return contentInsets_; }
  void setContentInsets(EdgeInsets insets) { contentInsets_ = insets, setNeedsLayout(); }
  EdgeInsets titleInsets() const { return titleInsets_; }
  void setTitleInsets(EdgeInsets insets) { titleInsets_ = insets, setNeedsLayout(); }
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(EdgeInsets insets) { imageInsets_ = insets, setNeedsLayout(); }

  std::function<void(Button&)> onTouchDown;
  std::function<void(Button&)> onTap;
  std::function<void(Button&)> onTouchUpOutside;

  Size sizeThatFits(Size available) const override;
  void layoutSubviews() override;

protected:
  void touchDown() override;
  void touchUpInside() override;
  void touchUpOutside() override;
  void stateChanged() override { refresh(); }

private:
  template <class T>
  using PerState = std::array<std::optional<T>, 4>;
  template <class T>
  std::optional<T> current(const PerState<T>& values) const;
  void refresh();

  PerState<std::string> titles_;
  PerState<Color> titleColors_;
  PerState<ImageRef> images_;
  PerState<ImageRef> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  EdgeInsets contentInsets_, titleInsets_, imageInsets_;
};

}  // namespace kit
