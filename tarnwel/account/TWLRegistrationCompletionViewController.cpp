/*
 * Shows a picture with two lines of text beside it and a button below, all placed relative to the
 * picture's frame. The screen sends nothing while it is built; the button's tap runs doRegister,
 * which leaves for the login screen.
 */
#include "tarnwel/account/TWLRegistrationCompletionViewController.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

namespace {

std::shared_ptr<kit::Label> makeCheer(kit::Rect frame, std::string text) {
  auto label = kit::Label::make(frame, std::move(text));
  label->setNumberOfLines(2);
  label->setTextColor(kit::Color::rgb(43, 50, 58));
  label->setBackgroundColor(kit::Color::clear());
  label->setTextAlignment(kit::TextAlignment::Left);
  label->setFont(kit::Font::named("Arial-BoldMT", 19));
  label->setUserInteractionEnabled(true);
  return label;
}

}  // namespace

TWLRegistrationCompletionViewController::TWLRegistrationCompletionViewController() {
  setModuleName("Registration");
  setTitleText("注册完成");
}

void TWLRegistrationCompletionViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  const double w = screenWidth();
  auto root = view();

  const kit::Rect picture{30, 98, 57.5, 59};
  root->addSubview(kit::ImageView::make(picture, "registration_completion"));
  const double textX = picture.maxX() + 16;
  // Each text gets half of the picture's height: 59 / 2 = 29.5, so the first covers 98 to 127.5
  // and the second 127.5 to 157.
  const double half = picture.size.height / 2;
  root->addSubview(makeCheer({textX, picture.origin.y, 250, half}, "恭喜您注册成功,"));
  root->addSubview(makeCheer({textX, picture.origin.y + half, 250, half}, "随时收款，轻松做掌柜！"));

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  // The button keeps the size it was made with and only moves: centred, its top at 98 + 59 + 38 =
  // 195.
  frame.origin = {(w - frame.size.width) / 2, picture.maxY() + 38};
  button->setFrame(frame);
  button->setTitle("进入" + TWLTool::whiteLabelText(kTWLIPAppName), kit::ControlState::Normal);
  // The controller holds the button and the button holds this closure, so a strong pointer here
  // would keep both alive for good.
  std::weak_ptr<TWLRegistrationCompletionViewController> weak = weakAs<TWLRegistrationCompletionViewController>();
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->doRegister();
  };
  registrationButton_ = button;
  root->addSubview(registrationButton_);
}

void TWLRegistrationCompletionViewController::doRegister() {
  signOutAndOpenLogin(navigationStack(), kTWLLoginPageRegistered);
}

}  // namespace tarnwel
