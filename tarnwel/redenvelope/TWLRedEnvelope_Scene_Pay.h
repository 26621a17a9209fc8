#pragma once
// A normal or lucky red envelope paid from the account balance: the login password and
// an SMS code, then "KalvoAcctPay"; once the service took it, the sent screen follows
// with the envelope kind and the order. Nothing of the payment reply is read.
//
// The order is kept (twlRememberRedEnvelopeOrder) while it is being paid, so that a
// payment found made after its reply was lost (the payment gate's look-up) still reaches
// the sent screen, once (twlRedEnvelopeFoundPaid).
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBalancePaymentViewController.h"

#include <string>

namespace tarnwel {

class TWLRedEnvelope_Scene_Pay final : public TWLBalancePaymentViewController {
public:
  TWLRedEnvelope_Scene_Pay();

  // The envelope kind, passed on to the sent screen: 0 normal, 1 lucky.
  int sourceType() const { return sourceType_; }
  void setSourceType(int type) { sourceType_ = type; }

protected:
  void openSuccessScreen(kit::NavigationStack& stack, const std::string& tradeDesc) override;

private:
  int sourceType_ = 0;
};

// The envelope order about to be paid and its kind, kept in the defaults (the newest
// orders only) until its sent screen was shown.
void twlRememberRedEnvelopeOrder(const TWLModelOrder& order, int sourceType);
// Its sent screen was shown: it is not shown again for it.
void twlForgetRedEnvelopeOrder(const std::string& orderId);
// An order whose payment a look-up found made after all. When it is an envelope kept by
// twlRememberRedEnvelopeOrder and the red-envelope home is on the main stack, the stack
// goes back to the home (the screens of the payment left not known close) and the sent
// screen is pushed, as after a payment answered at once. Anything else changes nothing.
void twlRedEnvelopeFoundPaid(const std::string& orderId);

}  // namespace tarnwel
