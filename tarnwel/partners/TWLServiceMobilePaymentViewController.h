#pragma once
// "手机号付款": payment from the account balance to another registered user named by a
// mobile number, with a reason from a fixed list. The screen shows the available
// balance, refuses the user's own number and an amount above the balance, and confirms
// the order on TWLServiceMobilePaymentOrderViewController, which pays from the balance.
#include "tarnwel/partners/TWLServicePaymentFormViewController.h"
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"

#include <cstdint>

namespace tarnwel {

class TWLServiceMobilePaymentViewController final : public TWLServicePaymentFormViewController {
public:
  static constexpr const char* kMerchantId = "0002000002";
  static constexpr const char* kProductId = "0000000004";
  static constexpr const char* kNoBalance = "账户余额不足!";

  TWLServiceMobilePaymentViewController();

  // The available balance in fen as this screen read it; 0 until its reading answers
  // (a balance read for another visit or another user never counts).
  int64_t availableAmtFen() const { return availableAmtFen_; }

protected:
  void viewDidLoad() override;
  bool formLooksComplete() override;
  bool orderAccepted() override;
  OrderIdentity orderIdentity() override;
  void openOrder(TWLModelOrder order) override;
  void handleReply(const XRURLResponse& reply, const std::string& purpose) override;

private:
  int64_t availableAmtFen_ = 0;
};

// Its order confirmation: the rows of the payment order screen; confirm pays from the
// balance.
class TWLServiceMobilePaymentOrderViewController final : public TWLServicePaymentOrderViewController {
public:
  // Pushes the balance-payment screen for the order, animated.
  void confirmPay() override;
};

}  // namespace tarnwel
