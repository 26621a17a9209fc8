#include "tarnwel/account/TWLUserPasswordModifyViewController.h"

#include "kit/core/Timer.h"
#include "kit/ui/Gesture.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/account/TWLPasswordForm.h"
#include "tarnwel/account/TWLPasswordWrites.h"
#include "tarnwel/controls/TWLAccountSupport.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/controls/TWLVerificationCodeCountdown.h"
#include "tarnwel/screen/TWLUserPages.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLUserPasswordModifyViewController::TWLUserPasswordModifyViewController() {
  setModuleName("Registration");
  setTitleText("设置密码");
}

TWLUserPasswordModifyViewController::~TWLUserPasswordModifyViewController() = default;

uint32_t TWLUserPasswordModifyViewController::secondsCountDown() const {
  return countdown_ ? countdown_->secondsCountDown() : 0;
}

void TWLUserPasswordModifyViewController::viewDidLoad() {
  TWLBaseViewController::viewDidLoad();
  showViews();
}

void TWLUserPasswordModifyViewController::showViews() {
  const double w = screenWidth();
  std::weak_ptr<TWLUserPasswordModifyViewController> weak = weakAs<TWLUserPasswordModifyViewController>();
  auto changed = [weak](kit::TextField&) {
    if (auto self = weak.lock()) self->changeSaveButtonBackground();
  };

  loginView_ = kit::View::make({0, 99, w, 283});
  loginView_->setBackgroundColor(kit::Color::white());
  view()->addSubview(loginView_);
  auto& panel = *loginView_;

  panel.addSubview(account::makeLine({0, 0, w, 1}));
  userOldPasswordTextField_ = account::makeInputField({25, 1, w - 25, 45}, "请输入原密码", 5);
  userOldPasswordTextField_->setSecureTextEntry(true);
  userOldPasswordTextField_->onEditingChanged = changed;
  panel.addSubview(userOldPasswordTextField_);
  panel.addSubview(account::makeLine({0, 46, w, 1}));
  panel.addSubview(account::makeBand({0, 47, w, 20}));
  panel.addSubview(account::makeLine({0, 67, w, 1}));

  form_ = TWLPasswordForm::make("请设置新密码", "请再次输入新密码");
  form_->placeFields(panel, 68);
  form_->onChange = [weak] {
    if (auto self = weak.lock()) self->changeSaveButtonBackground();
  };
  panel.addSubview(account::makeLine({0, 159, w, 1}));
  auto band = account::makeBand({0, 160, w, 73});
  panel.addSubview(band);
  form_->placeMeter(*band, 26);
  panel.addSubview(account::makeLine({0, 233, w, 1}));

  auto codeRow = account::makeCodeRow(panel, 0, 234, 48, w, [weak] {
    if (auto self = weak.lock()) self->refetchVerificationCode();
  });
  mobileMacTextField_ = codeRow.field;
  mobileMacTextField_->onEditingChanged = changed;
  refetchVerificationCodeLabel_ = codeRow.label;
  countdown_ = TWLVerificationCodeCountdown::make(refetchVerificationCodeLabel_);

  auto button = TWLCompletionButton::make();
  kit::Rect frame = button->frame();
  frame.origin = {(w - frame.size.width) / 2, loginView_->frame().maxY() + 21};
  button->setFrame(frame);
  button->setTitle("保存密码", kit::ControlState::Normal);
  button->onTap = [weak](kit::Button&) {
    if (auto self = weak.lock()) self->updatePassword();
  };
  modifyPasswordButton_ = button;
  view()->addSubview(modifyPasswordButton_);

  changeSaveButtonBackground();
  userOldPasswordTextField_->becomeFirstResponder();
  form_->showEmptyMeter();
}

void TWLUserPasswordModifyViewController::changeSaveButtonBackground() {
  infomationCompleted_ =
      !userOldPasswordTextField_->text().empty() && form_->isFilled() && !mobileMacTextField_->text().empty();
  account::colourMainButton(*modifyPasswordButton_, infomationCompleted_);
}

void TWLUserPasswordModifyViewController::refetchVerificationCode() {
  if (countdown_->isCounting()) return;
  // An earlier change that may still arrive holds this one back before anything goes:
  // a code sent now would be spent on a change that cannot go until then.
  if (std::optional<TWLKeptWrite> earlier = TWLKeptWrites::stillOpen(account::kPasswordWrites, "password")) {
    twlTellOpenWriteHeld(*earlier);
    return;
  }
  refetchVerificationCodeLabel_->setText("     重新发送");
  countdown_->startVerificationCodeTimer();
  showWaitView("发送中");
  interface().getMobileMacWithType("UserUpdatePwd", userInfoValue("mobileNo"));
}

void TWLUserPasswordModifyViewController::updatePassword() {
  if (!infomationCompleted_ || submitted_) return;
  if (!form_->checkAndExplain()) return;
  // An earlier change whose answer was lost may still be carried out: nothing goes
  // until it can no longer arrive (a change made meanwhile would make this one fail, or
  // this one overtake it), and the person is told until when.
  if (std::optional<TWLKeptWrite> earlier = TWLKeptWrites::stillOpen(account::kPasswordWrites, "password")) {
    twlTellOpenWriteHeld(*earlier);
    return;
  }
  showWaitView("保存中");
  sentWrite_ = TWLKeptWrites::sending(account::kPasswordWrites, "password", "change",
                                      account::passwordWriteDetail(userOldPasswordTextField_->text(), form_->password()));
  submitted_ = interface().updateUserPassword({{"application", "UserUpdatePwd"},
                                  {"password", userOldPasswordTextField_->text()},
                                  {"newPassword", form_->password()},
                                  {"mobileMac", mobileMacTextField_->text()},
                                  {"encodetype", "userpassword"}});
  // Not sent (no network): nothing changed.
  if (!submitted_) TWLKeptWrites::settled(account::kPasswordWrites, "password");
}

void TWLUserPasswordModifyViewController::doneUserUpdatePwd() {
  signOutAndOpenLogin(navigationStack(), kTWLLoginPagePasswordChanged);
}

void TWLUserPasswordModifyViewController::twlNetworkResponse(const XRURLResponse& reply,
                                                            const std::string& purpose) {
  hideWaitView();
  account::logReply("GetMobileMac", reply);
  const bool ok = reply.value("respCode") == "0000";
  if (purpose == "GetMobileMac") {
    account::showToast(account::codeReplyText(reply, reply.request.value("mobileNo")));
  } else if (purpose == "UserUpdatePwd") {
    // Read (made or refused): final. Lost: kept as not known while it may still arrive.
    if (!twlReplyLost(reply)) TWLKeptWrites::settled(account::kPasswordWrites, "password");
    if (!ok && !twlReplyLost(reply)) {
      submitted_ = false;
      account::showToast("修改密码失败！" + respDesc());
      return;
    }
    if (!ok) {
      // No answer (or a repeat refused as already seen): the change may have been made,
      // so it is told as not known, not as failed. The screen stays with its inputs and
      // the user stays signed in; if the change was made, the next request meets the
      // ended session and its login. It is not sent again blind: while it may still
      // arrive, 保存密码 tells so and sends nothing (a repeat of a change that was made
      // would be refused, the old password no longer holding, and told as failed).
      submitted_ = false;
      account::showToast(TWLKeptWrites::untilText(account::kPasswordChangeUnknownText, sentWrite_));
      return;
    }
    account::showToast("密码修改成功,\r\n请重新登录！");
    // The stack, not this screen, is held: the old password's session ends even if
    // the user leaves this screen within the second.
    std::weak_ptr<kit::NavigationStack> stack = navigationStack();
    kit::after(kit::seconds(1.0), [stack] {
      signOutAndOpenLogin(stack.lock(), kTWLLoginPagePasswordChanged);
    });
  }
}

// A password change that was not sent changed nothing. A code request that was not sent
// leaves the countdown running, as a refused one does.
bool TWLUserPasswordModifyViewController::twlRequestNotSent(const std::string& purpose, const std::string& why) {
  if (purpose == "UserUpdatePwd") {
    // Never sent: nothing changed, 保存密码 may be tapped again. Without a network the
    // request front's alert has said so already; a change held for a login that did not
    // come is told here.
    submitted_ = false;
    TWLKeptWrites::settled(account::kPasswordWrites, "password");
    hideWaitView();
    if (why != kTWLRequestNotSentOffline) account::showToast("修改密码失败！" + why);
    return true;
  }
  return false;
}

}  // namespace tarnwel
