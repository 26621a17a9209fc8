#pragma once
// The investment's order as the service made it, before it is paid by card (the
// success of the card payment opens the investment success screen); and one of the six
// investment agreements, a server help page in a web view.
#include "tarnwel/screen/TWLBaseOrderViewController.h"
#include "tarnwel/screen/TWLSettingUserInstructionsViewController.h"

#include <string>

namespace tarnwel {

class TWLInvestmentOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLInvestmentOrderViewController();
  // Pays by card; an order of another pay tool is not paid here.
  void confirmPay() override;

protected:
  void viewDidLoad() override;
};

class TWLInvestmentServicesAgreementViewController final : public TWLSettingUserInstructionsViewController {
public:
  TWLInvestmentServicesAgreementViewController() { setModuleName("FinancialManagement"); }

  const std::string& titleStr() const { return titleStr_; }
  void setTitleStr(std::string title) { titleStr_ = std::move(title); }
  const std::string& flag() const { return flag_; }
  void setFlag(std::string flag) { flag_ = std::move(flag); }

protected:
  void viewDidLoad() override;

private:
  std::string titleStr_;
  std::string flag_;
};

}  // namespace tarnwel
