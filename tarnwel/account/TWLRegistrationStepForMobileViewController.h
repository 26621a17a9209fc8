#pragma once
// The first registration step: the mobile number and the agreement. The user types
// the number, ticks the box that accepts the service agreement (the link opens the
// agreement page), confirms the number in an alert, and the SMS code is sent to it;
// the code step then opens with the number the code went to.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class TapGesture;
class TextField;
}  // namespace kit

namespace tarnwel {

class TWLRegistrationStepForMobileViewController : public TWLBaseViewController {
public:
  // The tags of the views whose taps are routed: the tick box (0 not accepted, 1
  // accepted), the text beside it and the agreement link.
  static constexpr int kAgreementTextTag = 2;
  static constexpr int kAgreementLinkTag = 3;

  TWLRegistrationStepForMobileViewController();

  const std::shared_ptr<kit::ImageView>& agreementImageView() const { return agreementImageView_; }
  const std::shared_ptr<kit::TextField>& mobileNoTextField() const { return mobileNoTextField_; }
  const std::shared_ptr<kit::Button>& registrationButton() const { return registrationButton_; }
  bool isAgreementAccepted() const;

  // The number field's edits: purple button once it holds text, grey when empty.
  void changeRegistrationButtonBackground();
  // "下一步": the checks, then the confirmation alert.
  void doRegister();
  // The confirmation alert's answer: 1 ("好") sends the code request.
  void alertViewClickedButtonAtIndex(int buttonIndex);
  // A one-tap recogniser calling responseToTap.
  std::shared_ptr<kit::TapGesture> getTapGesture();
  // Routes a tap by the tag of the tapped view.
  void responseToTap(kit::TapGesture& gesture);
  // Ticks or unticks the box; ticking hides the keyboard.
  void makeAgreement();

  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::ImageView> agreementImageView_;
  std::shared_ptr<kit::TextField> mobileNoTextField_;
  std::shared_ptr<kit::Button> registrationButton_;
  // The number confirmed in the alert and sent the code: the code step gets this one,
  // whatever the field holds when the reply arrives.
  std::string confirmedMobileNo_;
};

}  // namespace tarnwel
