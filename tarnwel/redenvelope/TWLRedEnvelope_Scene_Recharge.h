#pragma once
// The wallet top-up by card: the own account (mobile number and holder's name, looked
// up each time the screen is shown) and an amount; "下一步" asks for a small-payment
// order to the own number ("RequestOrder", merchant "0001000003") and pushes the
// red-envelope order confirmation, which pays it by card. The screen is the root of a
// navigation stack presented by the red-envelope home; back dismisses that stack.
#include "tarnwel/models/TWLModelOrder.h"
#include "tarnwel/screen/TWLBottomMenuBaseViewController.h"

#include <memory>
#include <optional>

namespace kit {
class Button;
class Label;
}  // namespace kit

namespace tarnwel {

class TWLMoneyTextField;

class TWLRedEnvelope_Scene_Recharge final : public TWLBottomMenuBaseViewController {
public:
  TWLRedEnvelope_Scene_Recharge();

  const std::shared_ptr<kit::Label>& chargeMobileLabel() const { return chargeMobile_; }
  const std::shared_ptr<kit::Label>& chargeNameLabel() const { return chargeName_; }
  const std::shared_ptr<TWLMoneyTextField>& amountField() const { return amountField_; }
  const std::shared_ptr<kit::Button>& nextButton() const { return nextButton_; }
  const std::optional<TWLModelOrder>& order() const { return order_; }

  void buttonClicked();
  void backToParent() override;
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

protected:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

private:
  std::shared_ptr<kit::Label> chargeMobile_;
  std::shared_ptr<kit::Label> chargeName_;
  std::shared_ptr<TWLMoneyTextField> amountField_;
  std::shared_ptr<kit::Button> nextButton_;
  std::optional<TWLModelOrder> order_;
};

}  // namespace tarnwel
