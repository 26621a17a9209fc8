#pragma once
// A normal or lucky red envelope paid from the account balance: the login password and
// an SMS code, then "KalvoAcctPay"; once the service took it, the sent screen follows
// with the envelope kind and the order. Nothing of the payment reply is read.
#include "tarnwel/screen/TWLBalancePaymentViewController.h"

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

}  // namespace tarnwel
