#include "tarnwel/topup/TWLServiceShoppingCardRechargeOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

TWLServiceShoppingCardRechargeOrderViewController::TWLServiceShoppingCardRechargeOrderViewController() {
  setModuleName("Service");
  setMoneyRoad(TWLMoneyRoad::TopUp);
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverNameLabelText("充值账号");
  setOrderReceiverLabelText("手续费");
  setOrderAccountLabelText("支付方式");
}

std::string TWLServiceShoppingCardRechargeOrderViewController::feeText(const TWLModelOrder& order) {
  const int64_t fee = order.realAmt() - order.orderAmt();
  return fee == 0 ? "免手续费" : formatFenAsYuan(fee) + "元";
}

void TWLServiceShoppingCardRechargeOrderViewController::viewDidLoad() {
  // The values are in place before the base lays out its rows.
  const TWLModelOrder order = requestOrder().value_or(TWLModelOrder());
  setOrderReceiverLabelTextValue(feeText(order));
  setOrderDescriptionLabelTextValue(descriptionPrefixString_ + order.merchantName());
  setOrderReceiverNameLabelTextValue(desc_);
  setOrderAccountLabelTextValue(order.payTool() == kTWLOrderPayToolCard ? "刷卡支付" : "账户支付");
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLServiceShoppingCardRechargeOrderViewController::confirmPay() {
  auto stack = navigationStack();
  // Every opener sets the order; without one a payment screen would open with nothing
  // to pay (no order number, amount 0), so nothing opens.
  if (!stack || !requestOrder()) return;
  if (requestOrder()->payTool() == kTWLOrderPayToolCard)
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, "ShoppingCardRecharge", requestOrder());
  else
    TWLScreenRegistry::current().open(*stack, true, kTWLScreenAccountPay, requestOrder());
}

}  // namespace tarnwel
