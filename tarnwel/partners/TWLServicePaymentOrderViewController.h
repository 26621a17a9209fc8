#pragma once
// The order confirmation of a payment to a mobile number: the amount with the fee, the
// order number, the reason, the payee and the payee's number; confirm pays by card.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <string>

namespace tarnwel {

class TWLServicePaymentOrderViewController : public TWLBaseOrderViewController {
public:
  TWLServicePaymentOrderViewController();

  // The payee the payment form showed, or the payee's number when it showed none.
  const std::string& receivePersonName() const { return receivePersonName_; }
  void setReceivePersonName(std::string name) { receivePersonName_ = std::move(name); }

  // Pushes the card-payment screen for the order, without animation.
  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  std::string receivePersonName_;
};

}  // namespace tarnwel
