#pragma once
// The second registration step: the SMS code sent to the number of the first step.
// The resend control counts down 59 seconds from the moment the screen opens (the
// code has just been sent); afterwards a tap sends a new code and counts again.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
class TapGesture;
class TextField;
}  // namespace kit

namespace tarnwel {

class TWLVerificationCodeCountdown;

class TWLRegistrationStepForVerificationCodeViewController : public TWLBaseViewController {
public:
  TWLRegistrationStepForVerificationCodeViewController();
  ~TWLRegistrationStepForVerificationCodeViewController() override;

  // The number the code was sent to; set before the screen is pushed.
  const std::string& mobileNo() const { return mobileNo_; }
  void setMobileNo(std::string mobileNo) { mobileNo_ = std::move(mobileNo); }
  static constexpr const char* kSentHint = "我们已给您的手机发送了一条验证短信";

  const std::shared_ptr<kit::Label>& refetchVerificationCodeLabel() const { return refetchVerificationCodeLabel_; }
  const std::shared_ptr<kit::TextField>& mobileMacTextField() const { return mobileMacTextField_; }
  const std::shared_ptr<kit::Button>& registrationButton() const { return registrationButton_; }
  // The countdown (made when the view loads).
  const std::shared_ptr<TWLVerificationCodeCountdown>& countdown() const { return countdown_; }
  uint32_t secondsCountDown() const;

  void changeRegistrationButtonBackground();
  // The resend control's tap: ignored while counting; else counts and sends a code.
  void refetchVerificationCode();
  // "下一步": on to the password step with the number and the typed code.
  void doRegister();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::string mobileNo_;
  std::shared_ptr<kit::Label> refetchVerificationCodeLabel_;
  std::shared_ptr<kit::TextField> mobileMacTextField_;
  std::shared_ptr<kit::Button> registrationButton_;
  std::shared_ptr<TWLVerificationCodeCountdown> countdown_;
};

}  // namespace tarnwel
