#pragma once
// The order confirmation of a partner web shop's order: the amount, what is paid for,
// the paying account and the fee, a choice of balance or card, and "确认支付", which asks
// the payment service for a payable order under the shop's merchant and opens the
// balance or card payment with it. The movie member takes its amount in yuan, shows it
// with two decimals and orders its whole yuan in fen, also in the order description
// ("fen|mobile|partner order id"): 35.50 orders 3500.
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Button;
}

namespace tarnwel {

class TWLModelOrder;

class TWLBuyMovieTicketsOrderViewController final : public TWLBottomMenuBaseViewController {
public:
  static constexpr const char* kMerchantId = "0002000034";
  static constexpr const char* kBadAmount = "订单金额有误";

  TWLBuyMovieTicketsOrderViewController();

  const std::string& amount() const { return amount_; }
  void setAmount(std::string amount) { amount_ = std::move(amount); }
  const std::string& orderId() const { return orderId_; }
  void setOrderId(std::string id) { orderId_ = std::move(id); }
  const std::string& payType() const { return payType_; }

  const std::shared_ptr<kit::Button>& accountPayButton() const { return accountPayButton_; }
  const std::shared_ptr<kit::Button>& cardPayButton() const { return cardPayButton_; }
  const std::shared_ptr<kit::Button>& nextStepButton() const { return nextStepButton_; }

  void choosePayMethod(const kit::Button& sender);
  void confirmPay();
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::Default; }

protected:
  void viewDidLoad() override;

private:
  std::string amount_;
  std::string orderId_;
  std::string payType_;
  std::shared_ptr<kit::Button> accountPayButton_, cardPayButton_, nextStepButton_;
};

}  // namespace tarnwel
