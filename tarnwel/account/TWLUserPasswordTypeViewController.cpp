/*
 * Lays out one tappable white row between two hairlines when the view loads and turns a tap on it
 * into a push of the password change screen.
 */
#include "tarnwel/account/TWLUserPasswordTypeViewController.h"

#include "kit/ui/Gesture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/account/TWLUserPasswordModifyViewController.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLAccountSupport.h"

namespace tarnwel {

TWLUserPasswordTypeViewController::TWLUserPasswordTypeViewController() {
  setModuleName("Registration");
  setTitleText("修改密码");
}

void TWLUserPasswordTypeViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  auto root = view();

  // Each piece is placed from the bottom of the one above: from iOS 7 the line is at 99, the row
  // fills 100 to 145 and the closing line starts at 145; before iOS 7 everything sits 20 higher.
  auto top = account::makeLine({0, TWLCommon::OSVersionIsAtLeastIOS7() ? 99.0 : 79.0, w, 1});
  root->addSubview(top);
  auto row = kit::View::make({0, top->frame().maxY(), w, 45});
  row->setBackgroundColor(kit::Color::white());
  row->setUserInteractionEnabled(true);
  // The screen's own view tree holds this closure, so a strong reference would keep the screen
  // alive after it is popped.
  std::weak_ptr<TWLUserPasswordTypeViewController> weak = weakAs<TWLUserPasswordTypeViewController>();
  row->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto self = weak.lock()) self->modifyPassword();
  }));
  root->addSubview(row);

  auto label = kit::Label::make({15, 0, 150, 45}, "登录密码");
  label->setTextColor(kit::Color::black());
  label->setFont(kit::Font::named("ArialMT", 16));
  row->addSubview(label);
  auto arrow = kit::ImageView::make({w - 50, 0, 50, 45}, "common_arrow_more");
  arrow->setContentMode(kit::ContentMode::Center);
  row->addSubview(arrow);
  root->addSubview(account::makeLine({0, row->frame().maxY(), w, 1}));
}

void TWLUserPasswordTypeViewController::modifyPassword() {
  if (auto stack = navigationStack()) stack->push(std::make_shared<TWLUserPasswordModifyViewController>(), false);
}

}  // namespace tarnwel
