#pragma once
// The login password change: the current password, the new one twice under the
// strength meter and an SMS code, sent with "UserUpdatePwd". After success the user
// is signed out and the login screen opens a second later.
#include "tarnwel/controls/TWLKeptWrites.h"
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class TextField;
class View;
}  // namespace kit

namespace tarnwel {

class TWLPasswordForm;
class TWLVerificationCodeCountdown;

class TWLUserPasswordModifyViewController : public TWLBaseViewController {
public:
  TWLUserPasswordModifyViewController();
  ~TWLUserPasswordModifyViewController() override;

  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  const std::shared_ptr<kit::TextField>& userOldPasswordTextField() const { return userOldPasswordTextField_; }
  // The new password, its confirmation and the meter (made when the view loads).
  const std::shared_ptr<TWLPasswordForm>& passwordForm() const { return form_; }
  const std::shared_ptr<kit::TextField>& mobileMacTextField() const { return mobileMacTextField_; }
  const std::shared_ptr<kit::Label>& refetchVerificationCodeLabel() const { return refetchVerificationCodeLabel_; }
  const std::shared_ptr<kit::Button>& modifyPasswordButton() const { return modifyPasswordButton_; }
  const std::shared_ptr<TWLVerificationCodeCountdown>& countdown() const { return countdown_; }
  uint32_t secondsCountDown() const;
  // All four fields hold text.
  bool infomationCompleted() const { return infomationCompleted_; }

  void changeSaveButtonBackground();
  // The send control's tap: ignored while counting; else counts and asks for a code
  // for the signed-in user's number.
  void refetchVerificationCode();
  // "保存密码".
  void updatePassword();
  // Sign-out, then the login screen with the page id of a password change.
  void doneUserUpdatePwd();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;
  bool twlRequestNotSent(const std::string& purpose, const std::string& why) override;

protected:
  void viewDidLoad() override;

private:
  void showViews();

  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<kit::TextField> userOldPasswordTextField_;
  std::shared_ptr<TWLPasswordForm> form_;
  std::shared_ptr<kit::TextField> mobileMacTextField_;
  std::shared_ptr<kit::Label> refetchVerificationCodeLabel_;
  std::shared_ptr<kit::Button> modifyPasswordButton_;
  std::shared_ptr<TWLVerificationCodeCountdown> countdown_;
  bool infomationCompleted_ = false;
  // A change on its way or made: 保存密码 sends nothing more (a made change's code is
  // used up, and its session ends within the second).
  bool submitted_ = false;
  // The change last sent, kept while its outcome is not known (TWLKeptWrites).
  TWLKeptWrite sentWrite_;
};

}  // namespace tarnwel
