/*
 * Lays out the bottom bar that receipt screens inherit and routes its taps to virtual methods, so
 * a derived screen supplies the actions by overriding them. The bar is built once, while the view
 * loads. A derived class that wants no buttons has to clear the flag before calling this
 * viewDidLoad; after an early return both button pointers stay null.
 */
#include "tarnwel/payment/TWLCollectionBaseSignedPurchaseViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/common/TWLImages.h"

namespace tarnwel {

namespace {

constexpr kit::Color kGrey = kit::Color::white(0.5);

void setBackground(kit::Button& button, kit::Color normal, kit::Color pressed) {
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(normal)), kit::ControlState::Normal);
  button.setBackgroundImage(toImageRef(TWLCommon::imageWithColor(pressed)), kit::ControlState::Highlighted);
}

std::shared_ptr<kit::Button> makeButton(kit::Rect frame, std::string title) {
  auto button = kit::Button::make(frame);
  button->setTitle(std::move(title), kit::ControlState::Normal);
  button->titleLabel()->setFont(kit::Font::named("ArialMT", 19));
  button->setCornerRadius(2);
  // Clipping makes the square background images follow the rounded corners.
  button->setClipsToBounds(true);
  return button;
}

}  // namespace

double TWLCollectionBaseSignedPurchaseViewController::screenHeight() {
  return kit::UiContext::current().profile().size.height;
}

void TWLCollectionBaseSignedPurchaseViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  view()->setBackgroundColor(kit::Color::rgb(240, 240, 240));
  if (!showBottomMenu_) return;

  const double w = screenWidth();
  // The 43-point button leaves 15 points below it: on a 568-point screen it spans 510 to 553.
  const double top = screenHeight() - 58;
  // The buttons keep their handlers and the screen keeps the buttons, so a strong capture would be
  // a cycle.
  auto weak = weakAs<TWLCollectionBaseSignedPurchaseViewController>();

  saveButton_ = makeButton({25, top, 128, 43}, "保存电子收据");
  saveButton_->setTitleColor(kGrey, kit::ControlState::Normal);
  setBackground(*saveButton_, kit::Color::white(), kit::Color::white());
  saveButton_->setBorderWidth(1);
  saveButton_->setBorderColor(kGrey);
  saveButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->saveSignedPurchase();
  };
  view()->addSubview(saveButton_);

  // 153 is the 128 width plus a 25 margin, mirroring the left button.
  completeButton_ = makeButton({w - 153, top, 128, 43}, "完成");
  completeButton_->setTitleColor(kit::Color::white(), kit::ControlState::Normal);
  setBackground(*completeButton_, kit::Color::rgb(144, 100, 207), kit::Color::rgb(131, 88, 193));
  completeButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->complete();
  };
  view()->addSubview(completeButton_);
}

}  // namespace tarnwel
