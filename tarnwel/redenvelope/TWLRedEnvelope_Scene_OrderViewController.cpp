#include "tarnwel/redenvelope/TWLRedEnvelope_Scene_OrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/controls/TWLCompletionButton.h"
#include "tarnwel/redenvelope/TWLRedEnvelopeScreens.h"
#include "tarnwel/screen/TWLPaymentSuccessStep.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/screen/TWLUserPages.h"

namespace tarnwel {

TWLRedEnvelope_Scene_OrderViewController::TWLRedEnvelope_Scene_OrderViewController() {
  setModuleName("Service");
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverLabelText("收款人");
  setOrderAccountLabelText("支付账户");
}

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
  if (sourceType_ == kRecharge) {
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("RedenvelopeRechargeOrder"),
                                      requestOrder());
    return;
  }
  // The shared balance payment, which ends on the sent screen.
  auto pay = TWLScreenRegistry::current().make(kTWLScreenAccountPay, requestOrder());
  auto* host = dynamic_cast<TWLPaymentSuccessStep*>(pay.get());
  if (!host) return;
  host->setSuccessStep([type = sourceType_, order = requestOrder()]() -> std::shared_ptr<kit::Screen> {
    auto sent = std::make_shared<TWLRedEnvelope_Scene_PaySucceed>();
    sent->setSourceType(type);
    sent->setRequestOrder(order);
    return sent;
  });
  stack->push(pay, true);
}

}  // namespace tarnwel
