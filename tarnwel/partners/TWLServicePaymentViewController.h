#pragma once
// Payment by card to a registered user named by a mobile number, under one of four fee
// products; the payment service adds the product's fee. The order is confirmed on
// TWLServicePaymentOrderViewController.
#include "tarnwel/partners/TWLServicePaymentFormViewController.h"
#include "tarnwel/screen/TWLScreenRoles.h"

#include <optional>
#include <string>

namespace tarnwel {

// What a fee product shows and orders.
struct TWLPaymentFeeProduct {
  const char* title;
  const char* merchantId;
  const char* rateInstraction;  // the fee text
  bool capped;                  // "封顶" follows the fee
  const char* helpPageId;
};

class TWLServicePaymentViewController final : public TWLServicePaymentFormViewController {
public:
  static constexpr const char* kProductId = "0000000000";

  TWLServicePaymentViewController();

  // The product of kTWLPaymentTypeFirst to kTWLPaymentTypeFirst + 3; nothing for another value.
  static std::optional<TWLPaymentFeeProduct> feeProduct(int paymentType);

  // One of kTWLPaymentTypeFirst to kTWLPaymentTypeFirst + 3; set before the view loads.
  int paymentType() const { return paymentType_; }
  void setPaymentType(int type) { paymentType_ = type; }

protected:
  void viewDidLoad() override;
  OrderIdentity orderIdentity() override;
  void openOrder(TWLModelOrder order) override;

private:
  int paymentType_ = 0;
  std::string merchantId_;
};

}  // namespace tarnwel
