#pragma once
// The shared balance payment: pays an order from the account balance (login password
// and SMS code) and, once the service took it, opens the success screen the caller
// chose: the farm-shop finish screen for strFlag "BuyVossanGoods", the
// transaction-success screen otherwise, or what an opener's success step makes.
#include "tarnwel/screen/TWLBalancePaymentViewController.h"
#include "tarnwel/screen/TWLPaymentSuccessStep.h"

#include <string>

namespace tarnwel {

class TWLAccountPayViewController final : public TWLBalancePaymentViewController, public TWLPaymentSuccessStep {
public:
  // The code label's height: the row's 45 unless the opener asks for another.
  explicit TWLAccountPayViewController(double codeLabelHeight = 45);

  // "BuyVossanGoods" ends on the partner-shop payment-finished screen.
  const std::string& strFlag() const { return strFlag_; }
  void setStrFlag(std::string value) { strFlag_ = std::move(value); }
  // Handed to the transaction-success screen.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }
  // Set by an opener that chooses what follows the payment (the lottery's plain
  // success screen); it replaces the success screen strFlag chooses.
  void setSuccessStep(Step step) override { successStep_ = std::move(step); }
  // Stored only.
  const std::string& toNextPageMarkStr() const { return toNextPageMarkStr_; }
  void setToNextPageMarkStr(std::string value) { toNextPageMarkStr_ = std::move(value); }

protected:
  void openSuccessScreen(kit::NavigationStack& stack, const std::string& tradeDesc) override;

private:
  std::string strFlag_;
  int paySuccessfulType_ = 0;
  std::string toNextPageMarkStr_;
  Step successStep_;
};

}  // namespace tarnwel
