/*
 * Builds the PIN panel and keeps its dots and confirm button in step with a hidden text field.
 * Each edit reaches textFieldShouldChange before the field applies it; an accepted edit updates
 * the dots through showDots, which also enables the confirm button at full length. Confirming
 * reads the digits from the field itself, since the dots carry only their number. Pads should come
 * from make(), which connects the field to the pad.
 */
#include "tarnwel/payment/TWLPasswordPadView.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/payment/TWLCardPromptViews.h"

#include <cstdlib>

namespace tarnwel {

namespace {

constexpr double kPadWidth = 270;
constexpr double kPadHeight = 190;

std::shared_ptr<kit::Button> padButton(kit::Rect frame, const char* title) {
  auto button = kit::Button::make(frame);
  button->setTitle(title);
  button->setTitleColor(kit::Color::rgb(43, 50, 58));
  button->setTitleColor(kit::Color::white(0.7), kit::ControlState::Disabled);
  button->titleLabel()->setFont(kit::Font::named("Arial-BoldMT", 20));
  return button;
}

// Works on bytes: those of a multi-byte character lie outside '0' to '9', so full-width digits are
// refused too. Empty text passes.
bool allDigits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string TWLPasswordPadView::amountText(int64_t fen) {
  // The sign is put back from fen itself, as the whole part alone would lose it: -5 gives "-0.05",
  // while 1234 gives "12.34".
  const int64_t whole = std::llabs(fen);
  std::string cents = std::to_string(whole % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return std::string("您本次支付的金额为￥") + (fen < 0 ? "-" : "") + std::to_string(whole / 100) + "." + cents;
}

TWLPasswordPadView::TWLPasswordPadView(std::optional<int64_t> amountFen) {
  const double screenWidth = kit::UiContext::current().profile().size.width;
  // The frame comes first because the background image below takes its size from bounds().
  setFrame({(screenWidth - kPadWidth) / 2, screenIs640x1136() ? 100.0 : 80.0, kPadWidth, kPadHeight});
  setBackgroundColor(kit::Color::clear());
  addSubview(kit::ImageView::make(bounds(), "common_input_password_bg"));

  auto title = kit::Label::make({}, kTitle);
  title->setFont(kit::Font::named("Arial-BoldMT", 20));
  title->setBackgroundColor(kit::Color::clear());
  title->sizeToFit();
  kit::Rect t = title->frame();
  title->setFrame({(kPadWidth - t.width()) / 2, 30, t.width(), t.height()});
  addSubview(title);

  if (amountFen) {
    auto amount = kit::Label::make({}, amountText(*amountFen));
    amount->setFont(kit::Font::named("ArialMT", 15));
    amount->setTextColor(kit::Color::white(0.5));
    amount->setBackgroundColor(kit::Color::clear());
    amount->sizeToFit();
    const kit::Rect a = amount->frame();
    // Placed directly under the title, whose measured height is in t.
    amount->setFrame({(kPadWidth - a.width()) / 2, 30 + t.height(), a.width(), a.height()});
    addSubview(amount);
  }

  passwordImageView_ = kit::ImageView::make({20, 30 + 60, 230, 40}, "common_input_password");
  addSubview(passwordImageView_);

  cancelButton_ = padButton({0, 147, 135, 43}, "取消");
  // The handlers may take the pad down: each runs from a copy.
  cancelButton_->onTap = [this](kit::Button&) {
    if (auto cancel = onCancel) cancel();
  };
  addSubview(cancelButton_);
  confirmButton_ = padButton({135, 147, 135, 43}, "确认");
  confirmButton_->setEnabled(false);
  confirmButton_->onTap = [this](kit::Button&) {
    // A copy of the text, so the handler's argument stays valid if the pad is taken down. The
    // length is tested here as well, because the button's state comes from the count expected
    // before the field applied its edit.
    const std::string pin = passwordTextField_->text();
    if (auto confirm = onConfirm; confirm && pin.size() == kPinLength) confirm(pin);
  };
  addSubview(confirmButton_);

  // Takes the keyboard without being seen: no size and fully transparent, so neither
  // its bullets nor its caret show (a hidden field could not take the keyboard).
  passwordTextField_ = kit::TextField::make({20, 90, 0, 0});
  passwordTextField_->setAlpha(0);
  passwordTextField_->setClipsToBounds(true);
  passwordTextField_->setKeyboardKind(kit::KeyboardKind::NumberPad);
  passwordTextField_->setSecureTextEntry(true);
  addSubview(passwordTextField_);
}

std::shared_ptr<TWLPasswordPadView> TWLPasswordPadView::make(std::optional<int64_t> amountFen) {
  auto pad = std::make_shared<TWLPasswordPadView>(amountFen);
  // Done here and not in the constructor, because a weak reference to the pad needs a shared
  // owner, which exists only once make_shared has returned.
  pad->passwordTextField_->setDelegate(pad->weakAs<kit::TextFieldDelegate>());
  return pad;
}

void TWLPasswordPadView::beginEntry() { passwordTextField_->becomeFirstResponder(); }

void TWLPasswordPadView::endEntry() { passwordTextField_->resignFirstResponder(); }

bool TWLPasswordPadView::textFieldShouldChange(kit::TextField& field, kit::TextRange range,
                                               const std::string& replacement) {
  // Counted in UTF-16 units to match the range. Limiting the removed length to what is there keeps
  // the unsigned subtractions below from wrapping.
  const std::size_t before = kit::toUtf16(field.text()).size();
  const std::size_t removed = std::min(range.length, before);
  if (replacement.empty()) {
    showDots(before - removed);
    return true;
  }
  // The number pad types one digit at a time; anything else (a paste of letters, a
  // seventh digit) is refused.
  const std::size_t after = before - removed + replacement.size();
  // With three digits in, typing one more gives after = 4 and is accepted; pasting four gives 7
  // and is refused. A full field takes no insertion, not even over a selection. Counting the
  // replacement in bytes is enough, since only one-byte digits pass.
  if (before >= kPinLength || after > kPinLength || !allDigits(replacement)) return false;
  showDots(after);
  return true;
}

void TWLPasswordPadView::showDots(std::size_t count) {
  while (dots_.size() > count) {
    // Removed from the image view first: dropping only the pad's pointer would leave the dot on
    // screen.
    dots_.back()->removeFromSuperview();
    dots_.pop_back();
  }
  while (dots_.size() < count) {
    // The six dots start at 15, 53, 91, 129, 167 and 205, so the last ends at 214 within the
    // 230-wide field.
    const double x = 15 + 38 * static_cast<double>(dots_.size());
    auto dot = kit::ImageView::make({x, 15, 9, 9}, "common_input_password_dot");
    passwordImageView_->addSubview(dot);
    dots_.push_back(std::move(dot));
  }
  confirmButton_->setEnabled(count == kPinLength);
}

}  // namespace tarnwel
