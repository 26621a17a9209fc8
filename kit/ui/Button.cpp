#include "kit/ui/Button.h"

#include "kit/ui/ImageSize.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextSize.h"

#include <algorithm>
#include <optional>

namespace kit {

namespace {
size_t slot(ControlState s) { return static_cast<size_t>(s); }
}  // namespace

Button::Button(Rect frame) : Control(frame) {}

std::shared_ptr<Button> Button::withTitle(std::string title, Rect frame) {
  auto b = make(frame);
  b->setTitle(std::move(title));
  return b;
}

template <class T>
std::optional<T> Button::current(const PerState<T>& values) const {
  ControlState s = state();
  if (values[slot(s)]) return values[slot(s)];
  // A selected button pressed again shows its selected look before the normal one.
  if (s == ControlState::Highlighted && isSelected() && values[slot(ControlState::Selected)])
    return values[slot(ControlState::Selected)];
  return values[slot(ControlState::Normal)];
}

bool Button::hasLook(ControlState state) const {
  const size_t i = slot(state);
  return titleColors_[i].has_value() || images_[i].has_value() || backgrounds_[i].has_value();
}

void Button::setTitle(std::string title, ControlState state) {
  titles_[slot(state)] = std::move(title);
  refresh();
}

std::string Button::title(ControlState state) const { return titles_[slot(state)].value_or(""); }

std::string Button::currentTitle() const { return current(titles_).value_or(""); }

void Button::setTitleColor(Color color, ControlState state) {
  titleColors_[slot(state)] = color;
  refresh();
}

Color Button::currentTitleColor() const { return current(titleColors_).value_or(Color::white()); }

void Button::setImage(ImageRef image, ControlState state) {
  images_[slot(state)] = std::move(image);
  refresh();
}

ImageRef Button::image(ControlState state) const { return images_[slot(state)].value_or(ImageRef{}); }

ImageRef Button::currentImage() const { return current(images_).value_or(ImageRef{}); }

void Button::setBackgroundImage(ImageRef image, ControlState state) {
  backgrounds_[slot(state)] = std::move(image);
  refresh();
}

ImageRef Button::backgroundImage(ControlState state) const { return backgrounds_[slot(state)].value_or(ImageRef{}); }

ImageRef Button::currentBackgroundImage() const { return current(backgrounds_).value_or(ImageRef{}); }

const std::shared_ptr<Label>& Button::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::system(15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(titleLabel_);
    refresh();
  }
  return titleLabel_;
}

const std::shared_ptr<ImageView>& Button::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<ImageView>();
    imageView_->setContentMode(ContentMode::AspectFit);
    addSubview(imageView_);
    refresh();
  }
  return imageView_;
}

bool Button::isOwnPart(const View& view) const {
  return &view == titleLabel_.get() || &view == imageView_.get();
}

void Button::refresh() {
  std::string t = currentTitle();
  ImageRef img = currentImage();
  if (!titleLabel_ && !t.empty()) titleLabel();
  if (!imageView_ && !img.empty()) imageView();
  if (titleLabel_) {
    titleLabel_->setText(t);
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setHidden(t.empty());
  }
  if (imageView_) {
    imageView_->setImage(img);
    imageView_->setHidden(img.empty());
  }
  setNeedsLayout();
}

Size Button::sizeThatFits(Size) const {
  std::string t = currentTitle();
  Font f = titleLabel_ ? titleLabel_->font() : Font::system(15);
  Size text = measureText(t, f).size;
  ImageRef img = currentImage();
  // A picture of known size counts at that size; one drawn at whatever size it is given
  // (artwork) as a square as tall as a line of the title.
  Size image;
  if (!img.empty()) image = naturalImageSize(img).value_or(Size{f.lineHeight(), f.lineHeight()});
  double w = text.width + image.width + contentInsets_.left + contentInsets_.right;
  double h = std::max(text.height, image.height) + contentInsets_.top + contentInsets_.bottom;
  return {w, h};
}

namespace {

// A picture's size fitted into a box, keeping its proportions, never enlarged.
Size fittedInto(Size picture, Size box) {
  if (!(picture.width > 0) || !(picture.height > 0)) return picture;
  double k = std::min({1.0, box.width / picture.width, box.height / picture.height});
  return {picture.width * k, picture.height * k};
}

}  // namespace

void Button::layoutSubviews() {
  Rect content = bounds().inset(contentInsets_);
  content.origin = {contentInsets_.left, contentInsets_.top};
  bool hasTitle = titleLabel_ && !titleLabel_->text().empty();
  bool hasImage = imageView_ && !imageView_->image().empty();
  Size text = hasTitle ? titleLabel_->sizeThatFits({content.width(), 0}) : Size{};
  text.width = std::min(text.width, content.width());
  // A picture of known size is laid out at that size, never larger than the room its
  // insets leave in the content box. One without (artwork, drawn at whatever size it is
  // given) is a square as tall as the content, or as the title beside it.
  std::optional<Size> natural = hasImage ? naturalImageSize(imageView_->image()) : std::nullopt;
  const Rect imageRoom = content.inset(imageInsets_);
  Size image;
  if (natural) {
    image = imageRoom.width() > 0 && imageRoom.height() > 0 ? fittedInto(*natural, imageRoom.size) : *natural;
  } else if (hasImage) {
    double side = hasTitle ? std::min(content.height(), text.height) : std::min(content.width(), content.height());
    image = {side, side};
  }
  double group = text.width + image.width;
  double x = content.minX();
  switch (contentHorizontalAlignment()) {
    case HorizontalAlignment::Left: break;
    case HorizontalAlignment::Right: x = content.maxX() - group; break;
    case HorizontalAlignment::Center:
    case HorizontalAlignment::Fill: x = content.midX() - group / 2; break;
  }
  auto yFor = [&](double h) {
    switch (contentVerticalAlignment()) {
      case VerticalAlignment::Top: return content.minY();
      case VerticalAlignment::Bottom: return content.maxY() - h;
      default: return content.midY() - h / 2;
    }
  };
  // Insets that leave the part room shrink it; insets larger than the part (an icon moved
  // above its title, the title below it) place it instead in the middle of what they leave
  // of the content box, at the size that box allows.
  auto placed = [&](Rect natural, EdgeInsets insets, bool square) {
    Rect r = natural.inset(insets);
    if (r.width() > 0 && r.height() > 0) return r;
    Rect area = content.inset(insets);
    if (!(area.width() > 0) || !(area.height() > 0)) return r;
    Size s = square ? Size{std::min(area.width(), area.height()), std::min(area.width(), area.height())}
                    : Size{std::min(natural.width(), area.width()), std::min(natural.height(), area.height())};
    return Rect{area.midX() - s.width / 2, area.midY() - s.height / 2, s.width, s.height};
  };
  if (natural) {
    // The picture at its size, placed by the content alignment in the room its insets
    // leave, as the first part of the image-and-title group; so what is laid out over the
    // picture's corner (a badge) lands on the picture.
    double ix = imageRoom.midX() - group / 2, iy = imageRoom.midY() - image.height / 2;
    if (contentHorizontalAlignment() == HorizontalAlignment::Left) ix = imageRoom.minX();
    if (contentHorizontalAlignment() == HorizontalAlignment::Right) ix = imageRoom.maxX() - group;
    if (contentVerticalAlignment() == VerticalAlignment::Top) iy = imageRoom.minY();
    if (contentVerticalAlignment() == VerticalAlignment::Bottom) iy = imageRoom.maxY() - image.height;
    imageView_->setFrame({ix, iy, image.width, image.height});
  } else if (hasImage) {
    imageView_->setFrame(placed({x, yFor(image.height), image.width, image.height}, imageInsets_, true));
  }
  if (hasTitle) titleLabel_->setFrame(placed({x + image.width, yFor(text.height), text.width, text.height}, titleInsets_, false));
}

void Button::touchDown() {
  if (onTouchDown) onTouchDown(*this);
}

void Button::touchUpInside() {
  if (onTap) onTap(*this);
}

void Button::touchUpOutside() {
  if (onTouchUpOutside) onTouchUpOutside(*this);
}

}  // namespace kit
