#pragma once
// Payment to a mobile number, with four fee products.
// Stands in until the real screen is built.
#include "tarnwel/main/TWLStandInScreen.h"

namespace tarnwel {

// The first of the four fee products.
inline constexpr int kTWLPaymentTypeFirst = 200000;

class TWLServicePaymentViewController final : public TWLStandInScreen<> {
public:
  TWLServicePaymentViewController() : TWLStandInScreen<>("Service", "付款") {}
  // One of kTWLPaymentTypeFirst to kTWLPaymentTypeFirst + 3.
  int paymentType() const { return paymentType_; }
  void setPaymentType(int type) { paymentType_ = type; }

private:
  int paymentType_ = 0;
};

}  // namespace tarnwel
