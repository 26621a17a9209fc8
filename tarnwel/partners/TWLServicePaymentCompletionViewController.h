#pragma once
// The transaction-success screen that closes a successful payment.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

#include <string>

namespace tarnwel {

class TWLServicePaymentCompletionViewController final : public TWLStandInScreen<> {
public:
  TWLServicePaymentCompletionViewController() : TWLStandInScreen<>("Service", "交易成功") {}

  // The payment reply's description of the transaction.
  const std::string& successfulMessage() const { return successfulMessage_; }
  void setSuccessfulMessage(std::string value) { successfulMessage_ = std::move(value); }
  // Shown as a toast when the screen comes into view; empty: none.
  const std::string& icTransactionCompletedMessage() const { return icTransactionCompletedMessage_; }
  void setIcTransactionCompletedMessage(std::string value) { icTransactionCompletedMessage_ = std::move(value); }
  // 0 ordinary, 1 credit-card authentication fee, 2 back to the membership-fee page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }

private:
  std::string successfulMessage_;
  std::string icTransactionCompletedMessage_;
  int paySuccessfulType_ = 0;
};

}  // namespace tarnwel
