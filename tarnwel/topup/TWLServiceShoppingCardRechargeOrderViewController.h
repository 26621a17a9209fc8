#pragma once
// The order confirmation every typed top-up shares (shopping cards, Alipay accounts,
// fuel cards, phone credit, data, Q-coins, game coins): the order the payment service
// made, its description (an optional prefix and the product type's name), the top-up
// target, the fee the service added and the pay method. "确认支付" opens the card
// payment for pay tool "01" and the balance payment for any other.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <string>

namespace tarnwel {

class TWLServiceShoppingCardRechargeOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLServiceShoppingCardRechargeOrderViewController();

  // The top-up target (a mobile number or an account); "" drops its row.
  const std::string& desc() const { return desc_; }
  void setDesc(std::string desc) { desc_ = std::move(desc); }
  // Put directly before the order's merchant name in "支付说明".
  const std::string& descriptionPrefixString() const { return descriptionPrefixString_; }
  void setDescriptionPrefixString(std::string prefix) { descriptionPrefixString_ = std::move(prefix); }

  // The "手续费" value of an order: "免手续费", or realAmt - orderAmt as "%.2f元".
  static std::string feeText(const TWLModelOrder& order);

  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  std::string desc_;
  std::string descriptionPrefixString_;
};

}  // namespace tarnwel
