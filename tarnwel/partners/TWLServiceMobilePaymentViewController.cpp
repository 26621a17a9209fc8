/*
 * Sets up the shared payment form for paying out of the account balance. Loading the screen
 * requests that balance, and handleReply turns the answer into whole fen, which both the
 * completeness check and the final order check compare with the entered amount. Until then the
 * balance is 0, so no positive amount passes either check. An accepted order goes to the
 * confirmation screen, whose confirm step opens the account payment screen.
 */
#include "tarnwel/partners/TWLServiceMobilePaymentViewController.h"

#include "kit/ui/NavigationStack.h"
#include "kit/ui/TextField.h"
#include "tarnwel/common/TWLToast.h"
#include "tarnwel/controls/TWLMoneyTextField.h"
#include "tarnwel/screen/TWLScreenRegistry.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

namespace {

TWLServicePaymentFormViewController::Form balanceForm() {
  TWLServicePaymentFormViewController::Form form;
  form.helpPageId = "MobileAccPay.info";
  form.ownNumberIcon = false;
  form.invalidNumber = TWLServicePaymentFormViewController::Notice::Alert;
  form.refusesOwnNumber = true;
  form.drawerClass = "TWLServiceMobilePaymentViewController";
  return form;
}

}  // namespace

TWLServiceMobilePaymentViewController::TWLServiceMobilePaymentViewController()
    : TWLServicePaymentFormViewController(balanceForm()) {
  setTitleText("手机号付款");
}

void TWLServiceMobilePaymentViewController::viewDidLoad() {
  TWLServicePaymentFormViewController::viewDidLoad();
  mobileNoTextField()->becomeFirstResponder();
  showWaitView();
  interface().fetchKalvoAcct("00");
}

void TWLServiceMobilePaymentViewController::handleReply(const XRURLResponse& reply, const std::string& purpose) {
  if (purpose != "KalvoAcctEnquiry") return;
  ServiceContext::current().log("KalvoAcctEnquiry dic:" + reply.text);
  // A refused reply and an amount that does not parse both end up as no value, so they share one
  // failure path.
  std::optional<int64_t> fen = respOK() ? parseFen(reply.value("availableAmt")) : std::nullopt;
  if (!fen) {
    // The balance stays as this screen last read it. An accepted reply without a
    // readable balance failed all the same: its own words ("交易成功") are not the reason.
    showToast("获取我的资产信息失败！" + (respOK() ? std::string() : respDesc()));
    return;
  }
  availableAmtFen_ = *fen;
  addStripLine({"您的账户余额为", formatFenAsYuan(*fen), "元"}, 14);
}

bool TWLServiceMobilePaymentViewController::formLooksComplete() {
  // An amount equal to the balance passes: with 5000 fen available, 5000 is accepted and 5001 is
  // not.
  return TWLServicePaymentFormViewController::formLooksComplete() &&
         paymentAmountTextField()->money() <= availableAmtFen();
}

bool TWLServiceMobilePaymentViewController::orderAccepted() {
  // Same limit as in formLooksComplete, but here an excess is told to the user.
  if (paymentAmountTextField()->money() <= availableAmtFen()) return true;
  showToast(kNoBalance);
  return false;
}

TWLServicePaymentFormViewController::OrderIdentity TWLServiceMobilePaymentViewController::orderIdentity() {
  return {kMerchantId, kProductId, kTWLOrderPayToolAccount, "手机号付款"};
}

void TWLServiceMobilePaymentViewController::openOrder(TWLModelOrder order) {
  pushOrderScreen(std::make_shared<TWLServiceMobilePaymentOrderViewController>(), std::move(order));
}

void TWLServiceMobilePaymentOrderViewController::confirmPay() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, true, kTWLScreenAccountPay, requestOrder());
}

}  // namespace tarnwel
