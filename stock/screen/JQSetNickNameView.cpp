/*
 * Builds the nickname prompt from the interface's texts and passes a confirmed name to a weakly
 * held delegate. The button and the return key both end in okAction; the view neither judges the
 * name nor closes itself. Handlers are attached in make, so a prompt built by the constructor
 * alone does not react to taps.
 */
#include "stock/screen/JQSetNickNameView.h"

#include "kit/ui/Gesture.h"

namespace stock {
namespace {

// A missing key or a value that is not a string gives the fallback instead of throwing.
std::string text(const nlohmann::json& interface, const char* key, const char* fallback) {
  auto it = interface.find(key);
  return it != interface.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

JQSetNickNameView::JQSetNickNameView(const nlohmann::json& interface) {
  setBackgroundColor(kit::Color::black().withAlpha(0.4));
  box_ = kit::View::make();
  box_->setBackgroundColor(kit::Color::white());
  box_->setCornerRadius(5);
  addSubview(box_);
  title_ = kit::Label::make({}, text(interface, "title", ""));
  title_->setFont(kit::Font::boldSystem(16));
  title_->setTextAlignment(kit::TextAlignment::Center);
  box_->addSubview(title_);
  nickName_ = kit::TextField::make();
  nickName_->setPlaceholder(text(interface, "placeholder", ""));
  nickName_->setBorderStyle(kit::BorderStyle::RoundedRect);
  nickName_->setFont(kit::Font::system(15));
  box_->addSubview(nickName_);
  errorMessage_ = kit::Label::make({}, text(interface, "error", ""));
  errorMessage_->setFont(kit::Font::system(12));
  errorMessage_->setTextColor({0.918, 0, 0.078, 1});
  errorMessage_->setNumberOfLines(2);
  errorMessage_->setHidden(true);
  box_->addSubview(errorMessage_);
  okButton_ = kit::Button::withTitle(text(interface, "okTitle", ""));
  okButton_->setTitleColor(kit::Color::white());
  okButton_->setBackgroundColor({0.918, 0, 0.078, 1});
  okButton_->setCornerRadius(4);
  box_->addSubview(okButton_);
}

std::shared_ptr<JQSetNickNameView> JQSetNickNameView::make(const nlohmann::json& interface) {
  // The view owns the handlers below, so they hold it weakly; a strong capture would keep it
  // alive.
  auto view = std::make_shared<JQSetNickNameView>(interface);
  std::weak_ptr<JQSetNickNameView> weak = view;
  view->addGestureRecognizer(kit::TapGesture::make([weak](kit::TapGesture&) {
    if (auto prompt = weak.lock()) prompt->bgTapped();
  }));
  view->okButton_->onTap = [weak](kit::Button&) {
    if (auto prompt = weak.lock()) prompt->okAction();
  };
  view->nickName_->setDelegate(view->weakAs<kit::TextFieldDelegate>());
  return view;
}

void JQSetNickNameView::okAction() {
  if (auto target = delegate()) target->setNickNameView(*this, nickName_->text());
}

void JQSetNickNameView::bgTapped() {
  // Reveals the words the line already holds: the interface's "error" text, or the last message
  // from showErrorCode.
  errorMessage_->setHidden(false);
  endEditing(true);
}

void JQSetNickNameView::showErrorCode(const std::string&, const std::string& message) {
  errorMessage_->setText(message);
  errorMessage_->setHidden(false);
}

bool JQSetNickNameView::textFieldShouldReturn(kit::TextField& field) {
  // Editing ends for an empty text too, though nothing is sent then.
  endEditing(true);
  if (field.text().empty()) return false;
  okAction();
  return true;
}

void JQSetNickNameView::layoutSubviews() {
  const double width = bounds().width(), height = bounds().height();
  const double boxWidth = 260, boxHeight = 170;
  // Centred, then raised 40 points: in a 320 x 480 view the box starts at x 30, y 115.
  box_->setFrame({(width - boxWidth) / 2, (height - boxHeight) / 2 - 40, boxWidth, boxHeight});
  title_->setFrame({15, 15, boxWidth - 30, 22});
  nickName_->setFrame({15, 50, boxWidth - 30, 36});
  // Two lines: an outcome not known names the time until which the name may still arrive.
  errorMessage_->setFrame({15, 86, boxWidth - 30, 29});
  // The rows touch: the field ends at 50 + 36 = 86 and the error line at 86 + 29 = 115, so a
  // taller row must push down those below.
  okButton_->setFrame({15, 115, boxWidth - 30, 40});
}

}  // namespace stock
