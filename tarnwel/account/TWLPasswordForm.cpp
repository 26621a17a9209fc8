/*
 * Runs a pair of password fields and a three-bar strength meter. An edit of the password repaints
 * the meter, if one was placed, and then calls onChange; an edit of the confirmation only calls
 * onChange. A screen may place the fields and the meter separately, or have placeStepPage lay out
 * both with a button. check judges the input without side effects, and checkAndExplain turns that
 * verdict into a toast and a yes or no.
 */
#include "tarnwel/account/TWLPasswordForm.h"

#include "kit/ui/Label.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "kit/ui/TextField.h"
#include "kit/ui/UiContext.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

constexpr double kCornerRadius = 2.5;

// Falls back to a width of 320 while no UI context exists. placeStepPage has no such fallback and
// needs the context.
double screenWidth() { return kit::UiContext::exists() ? kit::UiContext::current().profile().size.width : 320; }

std::shared_ptr<kit::TextField> makePasswordField(std::string placeholder) {
  auto field = account::makeInputField({}, std::move(placeholder), 5);
  field->setSecureTextEntry(true);
  return field;
}

enum class RoundedEnd { None, Left, Right };

// A bar of the meter. An outer bar has its outer corners rounded: the whole bar is
// rounded and a square piece of the same colour covers the inner half.
std::shared_ptr<kit::View> makeBar(kit::Rect frame, RoundedEnd end) {
  auto bar = kit::View::make(frame);
  if (end == RoundedEnd::None) return bar;
  bar->setCornerRadius(kCornerRadius);
  const double half = frame.size.width / 2;
  // The cover lies over the half that faces the middle bar: in a bar 80 wide it spans 40 to 80 for
  // Left and 0 to 40 for Right.
  bar->addSubview(kit::View::make({end == RoundedEnd::Left ? half : 0, 0, half, frame.size.height}));
  return bar;
}

// The covering piece must change colour together with its bar, or it would stand out as a block on
// the inner half.
void paint(kit::View& bar, kit::Color color) {
  bar.setBackgroundColor(color);
  for (const auto& piece : bar.subviews()) piece->setBackgroundColor(color);
}

std::shared_ptr<kit::Label> makeCaption(kit::Rect frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setFont(kit::Font::named("ArialMT", 13));
  label->setTextColor(account::kGrey);
  label->setBackgroundColor(kit::Color::clear());
  return label;
}

}  // namespace

// Only creates the fields. The edit callbacks need a weak pointer to the form, which exists once a
// shared_ptr owns it, so make attaches them; a form built directly would not react to typing.
TWLPasswordForm::TWLPasswordForm(std::string passwordPlaceholder, std::string confirmPlaceholder)
    : userPasswordTextField_(makePasswordField(std::move(passwordPlaceholder))),
      userPasswordConfirmTextField_(makePasswordField(std::move(confirmPlaceholder))) {}

std::shared_ptr<TWLPasswordForm> TWLPasswordForm::make(std::string passwordPlaceholder, std::string confirmPlaceholder) {
  auto form = std::make_shared<TWLPasswordForm>(std::move(passwordPlaceholder), std::move(confirmPlaceholder));
  // The form owns the fields and the fields own these callbacks, so capturing a shared_ptr here
  // would form a cycle and the form would never be freed.
  std::weak_ptr<TWLPasswordForm> weak = form;
  form->userPasswordTextField_->onEditingChanged = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->checkPasswordStrength();
  };
  form->userPasswordConfirmTextField_->onEditingChanged = [weak](kit::TextField&) {
    auto self = weak.lock();
    if (self && self->onChange) self->onChange();
  };
  return form;
}

// Takes 91 points of height from y: two rows of 45 with a line of 1 between them. The width is
// read from the panel now, so the panel needs its frame beforehand.
void TWLPasswordForm::placeFields(kit::View& panel, double y) {
  const double w = panel.bounds().size.width;
  userPasswordTextField_->setFrame({25, y, w - 25, 45});
  userPasswordTextField_->leftView()->setFrame({0, 0, 5, 45});
  panel.addSubview(userPasswordTextField_);
  panel.addSubview(account::makeLine({25, y + 45, w - 25, 1}));
  userPasswordConfirmTextField_->setFrame({25, y + 46, w - 25, 45});
  userPasswordConfirmTextField_->leftView()->setFrame({0, 0, 5, 45});
  panel.addSubview(userPasswordConfirmTextField_);
}

void TWLPasswordForm::placeMeter(kit::View& parent, double y) {
  // Centres a strip 269 wide: on a screen of 320 the first bar starts at 25.5.
  const double x = (screenWidth() - 269) / 2;
  barLeftView_ = makeBar({x, y, kBarWidth, kBarHeight}, RoundedEnd::Left);
  barMiddleView_ = makeBar({x + kBarWidth, y, kBarWidth, kBarHeight}, RoundedEnd::None);
  barRightView_ = makeBar({x + 2 * kBarWidth, y, kBarWidth, kBarHeight}, RoundedEnd::Right);
  // Until the first edit or showEmptyMeter, the bars show the three level colours side by side.
  paint(*barLeftView_, kWeakColor);
  paint(*barMiddleView_, kModerateColor);
  paint(*barRightView_, kStrongColor);
  parent.addSubview(barLeftView_);
  parent.addSubview(barMiddleView_);
  parent.addSubview(barRightView_);

  const double captionY = y + kBarHeight;
  weakLabel_ = makeCaption({x, captionY, kBarWidth, 20}, "弱");
  moderateLabel_ = makeCaption({x + kBarWidth, captionY, kBarWidth, 20}, "中");
  strongLabel_ = makeCaption({x + 2 * kBarWidth, captionY, kBarWidth, 20}, "强");
  parent.addSubview(weakLabel_);
  parent.addSubview(moderateLabel_);
  parent.addSubview(strongLabel_);
}

void TWLPasswordForm::checkPasswordStrength() {
  // placeMeter creates the bars and captions together, so the left bar stands for the whole meter.
  // Without a meter only onChange runs.
  if (barLeftView_) {
    const int level = TWLTool::checkPasswordStrength(userPasswordTextField_->text());
    // Greys all captions first, so the one of the previous level does not stay black beside the
    // new one.
    for (const auto& label : {weakLabel_, moderateLabel_, strongLabel_}) label->setTextColor(account::kGrey);
    // The bars up to the level reached share that level's colour and the rest turn grey. Level 1,
    // for example, paints left and middle in the moderate colour and leaves the right grey.
    switch (level) {
      case 0:
        weakLabel_->setTextColor(kit::Color::black());
        paint(*barLeftView_, kWeakColor);
        paint(*barMiddleView_, account::kGrey);
        paint(*barRightView_, account::kGrey);
        break;
      case 1:
        moderateLabel_->setTextColor(kit::Color::black());
        paint(*barLeftView_, kModerateColor);
        paint(*barMiddleView_, kModerateColor);
        paint(*barRightView_, account::kGrey);
        break;
      // Any level other than 0 and 1 counts as strong.
      default:
        strongLabel_->setTextColor(kit::Color::black());
        paint(*barLeftView_, kStrongColor);
        paint(*barMiddleView_, kStrongColor);
        paint(*barRightView_, kStrongColor);
        break;
    }
  }
  if (onChange) onChange();
}

// Greys the bars only; the captions keep their colours.
void TWLPasswordForm::showEmptyMeter() {
  if (!barLeftView_) return;
  for (const auto& bar : {barLeftView_, barMiddleView_, barRightView_}) paint(*bar, account::kGrey);
}

// Tells only that both fields hold text, not that the password is valid or that the two match.
bool TWLPasswordForm::isFilled() const {
  return !userPasswordTextField_->text().empty() && !userPasswordConfirmTextField_->text().empty();
}

// Refers to the field's own text, so copy it if the value must outlast further edits.
const std::string& TWLPasswordForm::password() const { return userPasswordTextField_->text(); }

bool TWLPasswordForm::checkAndExplain() const {
  switch (check()) {
    case TWLPasswordCheck::Empty:
      // An empty password is refused without a toast, so a caller that wants a message has to show
      // its own.
      return false;
    case TWLPasswordCheck::Invalid:
      account::showToast(account::invalidPasswordText());
      return false;
    case TWLPasswordCheck::Different:
      account::showToast(account::kPasswordsDifferText);
      return false;
    case TWLPasswordCheck::Valid:
      break;
  }
  return true;
}

// The first problem found wins. An invalid password is reported as Invalid even if the
// confirmation differs too, and a valid one with an empty confirmation is Different, not Empty.
TWLPasswordCheck TWLPasswordForm::check() const {
  const std::string& password = userPasswordTextField_->text();
  if (password.empty()) return TWLPasswordCheck::Empty;
  if (!TWLTool::isValidatePassword(password)) return TWLPasswordCheck::Invalid;
  if (password != userPasswordConfirmTextField_->text()) return TWLPasswordCheck::Different;
  return TWLPasswordCheck::Valid;
}

TWLPasswordForm::StepPage TWLPasswordForm::placeStepPage(kit::View& root, const std::string& buttonTitle,
                                                         std::weak_ptr<kit::TextFieldDelegate> confirmDelegate) {
  const double w = kit::UiContext::current().profile().size.width;
  const bool small = TWLCommon::screenIsIphone4();
  StepPage page;
  // The height of 93 is the top line of 1, the 91 of placeFields, and the bottom line drawn at 92.
  // Changing a row height means changing these numbers too.
  page.panel = kit::View::make({0, small ? 79.0 : 99.0, w, 93});
  page.panel->setBackgroundColor(kit::Color::white());
  root.addSubview(page.panel);
  page.panel->addSubview(account::makeLine({0, 0, w, 1}));
  placeFields(*page.panel, 1);
  page.panel->addSubview(account::makeLine({0, 92, w, 1}));
  userPasswordConfirmTextField_->setReturnKeyKind(kit::ReturnKeyKind::Go);
  userPasswordConfirmTextField_->setDelegate(std::move(confirmDelegate));

  // The meter starts at 79 + 93 + 10 = 182 on the small screen and at 99 + 93 + 26 = 218 on
  // others.
  const double barY = page.panel->frame().maxY() + (small ? 10 : 26);
  placeMeter(root, barY);

  page.button = TWLCompletionButton::make();
  kit::Rect frame = page.button->frame();
  // Keeps the button's own size and only moves it. The captions take 20 of the 27 points below the
  // bars, which leaves a gap of 7 above the button.
  frame.origin = {(w - frame.size.width) / 2, barY + kBarHeight + 27};
  page.button->setFrame(frame);
  page.button->setTitle(buttonTitle, kit::ControlState::Normal);
  root.addSubview(page.button);
  return page;
}

}  // namespace tarnwel
