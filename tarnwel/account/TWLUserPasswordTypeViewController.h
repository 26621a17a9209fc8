#pragma once
// The password menu of the user centre: one row, "登录密码", that opens the login
// password change.
#include "tarnwel/screen/TWLBaseViewController.h"

namespace tarnwel {

class TWLUserPasswordTypeViewController : public TWLBaseViewController {
public:
  TWLUserPasswordTypeViewController();

  // The row's tap: pushes the password change, without animation.
  void modifyPassword();

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
