/*
 * Fills the shared order screen with the lottery's captions and values, adds two radio buttons for
 * the way of paying, and sends the order to the matching payment screen. The choice lives in
 * payType_, which payTypeClicked sets and confirmPay reads. lotteryName must be set before the
 * view loads, as it is read once there.
 */
#include "tarnwel/lottery/TWL_Scene_LotteryOrderViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationStack.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/lottery/TWLLotteryLook.h"
#include "tarnwel/screen/TWLPaymentSuccessStep.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"

namespace tarnwel {

TWL_Scene_LotteryOrderViewController::TWL_Scene_LotteryOrderViewController() {
  setModuleName("Service");
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverLabelText("彩种");
  setOrderAccountLabelText("支付账户");
}

// The values wait until now because lotteryName is set after construction. They go in ahead of the
// base class's viewDidLoad, while nextStepButton() is used after it.
void TWL_Scene_LotteryOrderViewController::viewDidLoad() {
  setOrderDescriptionLabelTextValue("彩票");
  setOrderReceiverLabelTextValue(lotteryName);
  setOrderAccountLabelTextValue(userInfoValue("mobileNo"));
  TWLBaseOrderViewController::viewDidLoad();
  // The radio buttons are placed by this button, so without it none are made and payType_ keeps
  // its value.
  if (!nextStepButton()) return;
  // The radios take the button's old line and the button moves 40 down: from y 300, the radios sit
  // at 300 and the button at 340.
  const kit::Rect was = nextStepButton()->frame();
  nextStepButton()->setFrame({was.origin.x, was.origin.y + 40, was.size.width, was.size.height});
  nextStepButton()->setTitle("确认订单");
  auto weak = weakAs<TWL_Scene_LotteryOrderViewController>();
  auto radio = [&](double x, int tag, const std::string& caption) {
    auto button = kit::Button::make({x, was.origin.y, 18, 18});
    button->setImage("collection_type");
    // Disabled is the selected look: the chosen button is disabled, which shows it as picked and
    // stops a second tap.
    button->setImage("collection_type_selected", kit::ControlState::Disabled);
    button->setTag(tag);
    button->onTap = [weak](kit::Button& tapped) {
      if (auto self = weak.lock()) self->payTypeClicked(tapped.tag());
    };
    view()->addSubview(button);
    view()->addSubview(twlLotteryLabel({x + 30, was.origin.y, 100, 18}, caption, 14, kTWLLotteryDarkGrey));
    return button;
  };
  payTypeAccount_bt_ = radio(40, 0, "账户支付");
  payTypeCard_bt_ = radio(180, 1, "刷卡支付");
  // Brings both buttons in line with the starting choice; until this call neither looks selected.
  payTypeClicked(payType_);
}

// Any tag other than 1 counts as the balance, so payType_ stays 0 or 1. The null checks let this
// be called before the view has loaded.
void TWL_Scene_LotteryOrderViewController::payTypeClicked(int tag) {
  payType_ = tag == 1 ? 1 : 0;
  if (payTypeAccount_bt_) payTypeAccount_bt_->setEnabled(payType_ != 0);
  if (payTypeCard_bt_) payTypeCard_bt_->setEnabled(payType_ != 1);
}

// Does nothing without a navigation stack or an order, so both are present further down.
void TWL_Scene_LotteryOrderViewController::confirmPay() {
  auto stack = navigationStack();
  if (!stack || !requestOrder()) return;
  if (payType_ == 1) {
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("LotteryRechargeOrder"),
                                      requestOrder());
    return;
  }
  // The balance payment laid out as the red envelope's: its code label 48 high.
  auto pay = TWLScreenRegistry::current().make(kTWLScreenAccountPayWith, requestOrder(),
                                                TWLAccountPayOptions{.codeLabelHeight = 48});
  // The cast gives null when no screen was made or when it does not take a success step; the step
  // is then left unset. It has to be set before the push.
  if (auto* host = dynamic_cast<TWLPaymentSuccessStep*>(pay.get())) {
    // The transaction-success screen with its own text and no toast.
    host->setSuccessStep([]() -> std::shared_ptr<kit::Screen> {
      return TWLScreenRegistry::current().make(kTWLScreenPaymentCompletion, std::string(), std::string(), 0);
    });
  }
  if (pay) stack->push(pay, false);
}

}  // namespace tarnwel
