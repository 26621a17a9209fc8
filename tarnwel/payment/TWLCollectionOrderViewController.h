#pragma once
// The order confirmation of a collection: the order the service created (amount,
// order number, collection note, receiving and paying account); confirm opens the
// card-payment screen for it. Also opened by the merchant payment of the bill-payment
// services, which sets the payee's name and where the payment ends.
#include "tarnwel/screen/TWLBaseOrderViewController.h"

#include <optional>
#include <string>

namespace tarnwel {

class TWLCollectionOrderViewController final : public TWLBaseOrderViewController {
public:
  TWLCollectionOrderViewController();

  // The payee's legal name, when the opener knows it.
  const std::optional<std::string>& realName() const { return realName_; }
  void setRealName(std::optional<std::string> name) { realName_ = std::move(name); }
  // Passed on to the card-payment screen: 0 ordinary, 2 back to the credit-card payment page.
  int paySuccessfulType() const { return paySuccessfulType_; }
  void setPaySuccessfulType(int type) { paySuccessfulType_ = type; }

  // Pushes the card-payment screen for the order, without animation.
  void confirmPay() override;

protected:
  void viewDidLoad() override;

private:
  std::optional<std::string> realName_;
  int paySuccessfulType_ = 0;
};

}  // namespace tarnwel
