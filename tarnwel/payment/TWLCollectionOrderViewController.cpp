#include "tarnwel/payment/TWLCollectionOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/payment/TWLSwipingCardViewController.h"
#include "tarnwel/tools/TWLTool.h"

namespace tarnwel {

TWLCollectionOrderViewController::TWLCollectionOrderViewController() {
  setModuleName("Collection");
  setTitleText("确认订单");
  setOrderDescriptionLabelText("收款说明");
  setOrderReceiverLabelText("收款账户");
  setOrderAccountLabelText("付款账户");
}

void TWLCollectionOrderViewController::viewDidLoad() {
  // The values are in place before the base lays out its rows.
  const TWLModelOrder* order = requestOrder() ? &*requestOrder() : nullptr;
  setOrderDescriptionLabelTextValue(order ? order->orderRemark() : std::string());
  setOrderAccountLabelTextValue(order ? order->mobileNo() : std::string());
  // The application's generic user name stands for a payee without a legal name: the
  // order's description names the receiving account then.
  const std::string genericName = TWLTool::whiteLabelText(kTWLIPAppName) + "用户";
  if (realName_ && *realName_ == genericName)
    setOrderReceiverLabelTextValue(order ? order->orderDesc() : std::string());
  else
    setOrderReceiverLabelTextValue(realName_.value_or(""));
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLCollectionOrderViewController::confirmPay() {
  auto swiping = std::make_shared<TWLSwipingCardViewController>();
  swiping->setLinkSource("order");
  swiping->setRequestOrder(requestOrder());
  swiping->setPaySuccessfulType(paySuccessfulType_);
  if (auto stack = navigationStack()) stack->push(swiping, false);
}

}  // namespace tarnwel
