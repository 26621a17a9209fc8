/*
 * Fills the shared order screen with an investment order's fee, merchant and pay tool, hands a
 * card order to the card screen, and loads the agreement page chosen by a flag.
 */
#include "tarnwel/wealth/TWLInvestmentOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/wealth/TWLInvestmentConfirmationViewController.h"

namespace tarnwel {

TWLInvestmentOrderViewController::TWLInvestmentOrderViewController() {
  setModuleName("Service");
  setOrderDescriptionLabelText("支付说明");
  setOrderAccountLabelText("支付方式");
  setOrderReceiverLabelText("手续费");
}

void TWLInvestmentOrderViewController::viewDidLoad() {
  if (const auto& order = requestOrder()) {
    // In fen, the amount charged above the order's own: 100200 against 100000 leaves a fee of 200,
    // and equal amounts show as free of fee.
    const int64_t fee = order->realAmt() - order->orderAmt();
    setOrderReceiverLabelTextValue(fee == 0 ? std::string("免手续费") : formatFenAsYuan(fee) + "元");
    setOrderDescriptionLabelTextValue(order->merchantName());
    setOrderAccountLabelTextValue(order->payTool() == "01" ? "刷卡支付" : "账户支付");
  }
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLInvestmentOrderViewController::confirmPay() {
  const auto& order = requestOrder();
  auto stack = navigationStack();
  // An order shown above as "账户支付" ends here silently, as does a missing order or stack.
  if (!order || order->payTool() != "01" || !stack) return;
  auto screen = TWLScreenRegistry::current().make(kTWLScreenSwipingCardFlagged, std::string("order"), order,
                                                  std::string("kTWLPaySuccessfulTypeInvestmentCardPay"));
  if (screen) stack->push(screen, false);
}

void TWLInvestmentServicesAgreementViewController::viewDidLoad() {
  // Title and page key are set first, so the base's viewDidLoad already finds them.
  setTitleValue(titleStr_);
  setUrlKey(twlInvestmentAgreementPage(flag_));
  TWLSettingUserInstructionsViewController::viewDidLoad();
}

}  // namespace tarnwel
