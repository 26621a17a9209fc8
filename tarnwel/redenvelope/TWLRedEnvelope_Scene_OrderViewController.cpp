/*
 * Fills the shared order page with the red-envelope labels and values, then routes the confirmed
 * order by its kind. The caller sets the kind, description, receiver and order beforehand;
 * confirmPay hands them on to the matching payment.
 */
#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"

namespace tarnwel {

TWLRedEnvelope_Scene_OrderViewController::TWLRedEnvelope_Scene_OrderViewController() {
  setModuleName("Service");
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverLabelText("收款人");
  setOrderAccountLabelText("支付账户");
}

// The three values are set before the base class loads, and the button is retitled afterwards,
// once the base has had its chance to create it.
void TWLRedEnvelope_Scene_OrderViewController::viewDidLoad() {
  setOrderDescriptionLabelTextValue(payDesc_);
  setOrderReceiverLabelTextValue(receivePersonName_);
  setOrderAccountLabelTextValue(userInfoValue("mobileNo"));
  TWLBaseOrderViewController::viewDidLoad();
  if (nextStepButton()) nextStepButton()->setTitle("确认订单");
}

void TWLRedEnvelope_Scene_OrderViewController::confirmPay() {
  auto stack = navigationStack();
  if (!stack) return;
  // A top-up leaves here, so it is never remembered as an envelope order and
  // twlRedEnvelopeFoundPaid finds no entry for it.
  if (sourceType_ == kRecharge) {
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("RedenvelopeRechargeOrder"),
                                      requestOrder());
    return;
  }
  // The envelope's own balance payment, which ends on the sent screen.
  // Kept until its sent screen was shown: a payment found made late still reaches it.
  if (requestOrder()) twlRememberRedEnvelopeOrder(*requestOrder(), sourceType_);
  // Both the order and the kind must be handed over, because the payment screen passes them to the
  // sent screen when it succeeds.
  auto pay = std::make_shared<TWLRedEnvelope_Scene_Pay>();
  pay->setRequestOrder(requestOrder());
  pay->setSourceType(sourceType_);
  stack->push(pay, true);
}

}  // namespace tarnwel
