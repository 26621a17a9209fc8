#pragma once
// The last registration screen: the congratulation and the button that signs any
// earlier user out and opens the login screen for the new account.
#include "tarnwel/screen/TWLBaseViewController.h"

#include <memory>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLRegistrationCompletionViewController : public TWLBaseViewController {
public:
  TWLRegistrationCompletionViewController();

  const std::shared_ptr<kit::Button>& registrationButton() const { return registrationButton_; }
  // The button: sign-out, then the login screen with the page id of a registration.
  void doRegister();

protected:
  void viewDidLoad() override;

private:
  std::shared_ptr<kit::Button> registrationButton_;
};

}  // namespace tarnwel
