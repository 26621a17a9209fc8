#pragma once
// Password retrieval: the mobile number, the name, the identity card and the SMS code.
// The code is asked for with the send control (which then counts down 59 seconds),
// unless an earlier reset or change of the number's password may still arrive;
// "下一步" checks the number and the identity card and opens the password step with
// what was typed and the number the code was sent to.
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

class TWLVerificationCodeCountdown;

class TWLUserPasswordRetrieveStepForMobileViewController : public TWLBaseViewController {
public:
  TWLUserPasswordRetrieveStepForMobileViewController();
  ~TWLUserPasswordRetrieveStepForMobileViewController() override;

  // All four fields hold text.
  bool infomationCompleted() const { return infomationCompleted_; }
  const std::shared_ptr<kit::View>& loginView() const { return loginView_; }
  const std::shared_ptr<kit::TextField>& mobileNoTextField() const { return mobileNoTextField_; }
  const std::shared_ptr<kit::TextField>& realNameTextField() const { return realNameTextField_; }
  const std::shared_ptr<kit::TextField>& certPidTextField() const { return certPidTextField_; }
  const std::shared_ptr<kit::Button>& nextPasswordButton() const { return nextPasswordButton_; }
  const std::shared_ptr<kit::Label>& refetchVerificationCodeLabel() const { return refetchVerificationCodeLabel_; }
  const std::shared_ptr<kit::TextField>& mobileMacTextField() const { return mobileMacTextField_; }
  const std::shared_ptr<TWLVerificationCodeCountdown>& countdown() const { return countdown_; }
  uint32_t secondsCountDown() const;

  // Every field's edits: the button's colour and infomationCompleted.
  void changeSaveButtonBackground();
  // The send control's tap: ignored while counting; checks the number; held, with
  // nothing sent, while an earlier reset or change of its password may still arrive;
  // else counts and asks for a code for it.
  void refetchVerificationCode();
  // "下一步".
  void nextStep();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  void showViews();

  bool infomationCompleted_ = false;
  std::shared_ptr<kit::View> loginView_;
  std::shared_ptr<kit::TextField> mobileNoTextField_, realNameTextField_, certPidTextField_;
  std::shared_ptr<kit::Button> nextPasswordButton_;
  std::shared_ptr<kit::Label> refetchVerificationCodeLabel_;
  std::shared_ptr<kit::TextField> mobileMacTextField_;
  std::shared_ptr<TWLVerificationCodeCountdown> countdown_;
};

}  // namespace tarnwel
