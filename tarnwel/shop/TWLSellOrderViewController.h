#pragma once
// The goods order confirmation: the order the service made for a checkout, with its
// goods description, receiving shop and paying account; "确认支付" opens the card
// payment for it (with the cardholder's signature, as the checkout asked).
#include "tarnwel/screen/TWLBaseOrderViewController.h"

namespace tarnwel {

class TWLSellOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLSellOrderViewController();
  void confirmPay() override;

protected:
  void viewDidLoad() override;
};

}  // namespace tarnwel
