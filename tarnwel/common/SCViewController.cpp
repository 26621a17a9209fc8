/*
 * Builds the number field and the query button in code when the view loads, and on each tap passes
 * the text then in the field to the client.
 */
#include "tarnwel/common/SCViewController.h"

#include "kit/ui/View.h"

namespace tarnwel {

void SCViewController::viewDidLoad() {
  auto root = view();
  root->setBackgroundColor(kit::Color::white());
  auto field = kit::TextField::make({20, 100, 280, 40});
  field->setBorderStyle(kit::BorderStyle::RoundedRect);
  field->setKeyboardKind(kit::KeyboardKind::PhonePad);
  root->addSubview(field);
  phoneNumber_ = field;

  queryButton_ = kit::Button::withTitle("查询", {20, 160, 280, 40});
  queryButton_->setTitleColor(kit::Color::rgb(0, 122, 255));
  // The screen owns the button and the button owns this closure, so a shared pointer here would
  // form a cycle and the screen would never be freed.
  std::weak_ptr<SCViewController> weak = std::static_pointer_cast<SCViewController>(shared_from_this());
  queryButton_->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->pushButtonPressed();
  };
  root->addSubview(queryButton_);
}

void SCViewController::pushButtonPressed() {
  // The field is held weakly here and kept by the root view; once it is gone an empty number is
  // sent.
  auto field = phoneNumber_.lock();
  std::make_shared<SCHttpClient>(service_)->postRequestWithPhoneNumber(field ? field->text() : std::string{});
}

}  // namespace tarnwel
