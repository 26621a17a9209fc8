/*
 * Fills the text rows of the order confirmation from the pending order and the payee name, then
 * passes the same order on to the card screen when the user confirms. The payee name has to be set
 * before the view loads, because viewDidLoad copies it into its row.
 */
#include "tarnwel/partners/TWLServicePaymentOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel {

TWLServicePaymentOrderViewController::TWLServicePaymentOrderViewController() {
  setModuleName("Service");
  setOrderDescriptionLabelText("付款说明");
  setOrderReceiverLabelText("收款人");
  setOrderAccountLabelText("收款账户");
}

void TWLServicePaymentOrderViewController::viewDidLoad() {
  // The values are in place before the base lays out its rows.
  const TWLModelOrder* order = requestOrder() ? &*requestOrder() : nullptr;
  // Without an order the remark and account rows get empty text, and only the payee row can show
  // something.
  setOrderDescriptionLabelTextValue(order ? order->orderRemark() : std::string());
  setOrderReceiverLabelTextValue(receivePersonName_);
  setOrderAccountLabelTextValue(order ? order->orderDesc() : std::string());
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLServicePaymentOrderViewController::confirmPay() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, "Payment", requestOrder());
}

}  // namespace tarnwel
