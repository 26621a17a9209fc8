#pragma once
// The notice shown instead of a product's detail when the product can no longer be
// bought and the user holds none of it: the details are open to its investors only.
#include "tarnwel/screen/TWLBaseViewController.h"

namespace tarnwel {

class TWLInvestmentDetailsFullViewController final : public TWLBaseViewController {
public:
  TWLInvestmentDetailsFullViewController() {
    setModuleName("FinancialManagement");
    setTitleText("投资详情");
  }
  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
