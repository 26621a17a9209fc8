#include "tarnwel/shop/TWLSellOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

namespace tarnwel {

TWLSellOrderViewController::TWLSellOrderViewController() {
  setModuleName("Sell");
  setOrderDescriptionLabelText("商品说明");
  setOrderReceiverLabelText("收款账户");
  setOrderAccountLabelText("支付账户");
}

void TWLSellOrderViewController::viewDidLoad() {
  // The values are in place before the base lays out its rows.
  const TWLModelOrder* order = requestOrder() ? &*requestOrder() : nullptr;
  setOrderDescriptionLabelTextValue(order ? order->orderRemark() : std::string());
  setOrderReceiverLabelTextValue(order ? order->orderDesc() : std::string());
  setOrderAccountLabelTextValue(order ? order->mobileNo() : std::string());
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLSellOrderViewController::confirmPay() {
  auto stack = navigationStack();
  // The checkout always sets the order; without one the card payment would open with
  // nothing to pay (no order number, amount 0), so nothing opens.
  if (!stack || !requestOrder()) return;
  TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, std::string("order"), requestOrder());
}

}  // namespace tarnwel
