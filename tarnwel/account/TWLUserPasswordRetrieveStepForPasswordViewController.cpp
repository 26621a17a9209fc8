#include "tarnwel/account/TWLUserPasswordRetrieveStepForPasswordViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/AppContext.h"
#include "tarnwel/account/TWLAccountSupport.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/common/TWLCommon.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLUserPasswordRetrieveStepForPasswordViewController::TWLUserPasswordRetrieveStepForPasswordViewController() {
  setModuleName("Registration");
  setTitleText("设置密码");
}

TWLUserPasswordRetrieveStepForPasswordViewController::~TWLUserPasswordRetrieveStepForPasswordViewController() =
    default;

void TWLUserPasswordRetrieveStepForPasswordViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  showMainView();
}

void TWLUserPasswordRetrieveStepForPasswordViewController::showMainView() {
  const double w = screenWidth();
  const bool small = TWLCommon::screenIsIphone4();
  auto root = view();
  std::weak_ptr<TWLUserPasswordRetrieveStepForPasswordViewController> weak =
      weakAs<TWLUserPasswordRetrieveStepForPasswordViewController>();

  loginView_ = kit::View::make({0, small ? 79.0 : 99.0, w, 93});
  loginView_->setBackgroundColor(kit::Color::white());
  root->addSubview(loginView_);
  loginView_->addSubview(account::makeLine({0, 0, w, 1}));
  form_ = TWLPasswordForm::make("请输入账户密码", "再次输入密码");
  form_->placeFields(*loginView_, 1);
  loginView_->addSubview(account::makeLine({0, 92, w, 1}));
  form_->onChange = [weak] {
    if (auto self = weak.lock()) self->changeRetrievePasswordButtonBackground();
  };
  auto confirm = form_->userPasswordConfirmTextField();
  confirm->setReturnKeyKind(kit::ReturnKeyKind::Go);
  confirm->setDelegate(weakAs<kit::TextFieldDelegate>());

  const double barY = loginView_->frame().maxY() + (small ? 10 : 26);
  // Until the password is first edited the meter shows its three colours.
  form_->placeMeter(*root, barY);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, barY + TWLPasswordForm::kBarHeight + 27};
  button->setFrame(frame);
  button->setTitle("保存密码", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->updatePassword();
  };
  retrievePasswordButton_ = button;
  root->addSubview(retrievePasswordButton_);

  changeRetrievePasswordButtonBackground();
  form_->userPasswordTextField()->becomeFirstResponder();
}

void TWLUserPasswordRetrieveStepForPasswordViewController::changeRetrievePasswordButtonBackground() {
  account::colourMainButton(*retrievePasswordButton_, form_->isFilled());
}

bool TWLUserPasswordRetrieveStepForPasswordViewController::textFieldShouldReturn(kit::TextField& field) {
  field.resignFirstResponder();
  updatePassword();
  return true;
}

void TWLUserPasswordRetrieveStepForPasswordViewController::updatePassword() {
  if (!TWLNetwork::isNetworkConnected()) {
    TWLNetwork::showNetworkError();
    return;
  }
  switch (form_->check()) {
    case TWLPasswordCheck::Empty:
      return;
    case TWLPasswordCheck::Invalid:
      account::showToast(account::invalidPasswordText());
      return;
    case TWLPasswordCheck::Different:
      account::showToast(account::kPasswordsDifferText);
      return;
    case TWLPasswordCheck::Valid:
      break;
  }
  AppContext::current().log("realName:" + realName_);
  showWaitView();
  interface().retrievePassword({{"application", "RetrievePassword"},
                                {"realName", realName_},
                                {"newPassword", form_->password()},
                                {"mobileNo", mobileNo_},
                                {"phone", mobileNo_},
                                {"mobileMac", mobileMac_},
                                {"certType", "01"},
                                {"certPid", certPid_},
                                {"encodetype", "userpassword"}});
}

void TWLUserPasswordRetrieveStepForPasswordViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                                             const std::string& purpose) {
  hideWaitView();
  account::logReply("RetrievePassword", reply);
  if (purpose != "RetrievePassword") return;
  if (reply.value("respCode") != "0000") {
    account::showAlert("提示", "密码设置失败！" + respDesc());
    return;
  }
  account::showToast("密码设置成功！");
  TWLTool::userInfo(std::nullopt);
  TWLTool::hasLogin(false);
  // The stack, not this screen, is held: the return happens even if the user has
  // gone back in the meantime.
  std::weak_ptr<kit::NavigationStack> stack = navigationStack();
  kit::after(kit::seconds(1.0), [stack] {
    if (auto s = stack.lock()) s->popToRoot(true);
  });
}

}  // namespace tarnwel
