#pragma once
// Balance payment: pays an order from the account balance with the login password
// and an SMS code.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"
#include "tarnwel/models/TWLModelOrder.h"

#include <optional>
#include <string>

namespace tarnwel {

class TWLAccountPayViewController final : public TWLStandInScreen<> {
public:
  TWLAccountPayViewController() : TWLStandInScreen<>("AccountPay", "输入密码") {}

  const std::optional<TWLModelOrder>& requestOrder() const { return requestOrder_; }
  void setRequestOrder(std::optional<TWLModelOrder> order) { requestOrder_ = std::move(order); }
  // "BuyVossanGoods" ends on the partner-shop payment-finished screen.
  const std::string& strFlag() const { return strFlag_; }
  void setStrFlag(std::string value) { strFlag_ = std::move(value); }
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int value) { paySuccessfulType_ = value; }
  // Stored only.
  void setToNextPageMarkStr(std::string value) { toNextPageMarkStr_ = std::move(value); }

private:
  std::optional<TWLModelOrder> requestOrder_;
  std::string strFlag_;
  int paySuccessfulType_ = 0;
  std::string toNextPageMarkStr_;
};

}  // namespace tarnwel
