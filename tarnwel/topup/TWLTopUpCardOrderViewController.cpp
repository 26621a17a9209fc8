/*
 * Confirms a top-up that is paid by card. The constructor takes its captions from the form,
 * loading picks the target and account out of the request order or desc_, and confirming passes
 * that same order to the card payment. The order and desc_ must be set before the view loads,
 * because viewDidLoad is where they are turned into row texts.
 */
#include "tarnwel/topup/TWLTopUpCardOrderViewController.h"

#include "kit/ui/NavigationStack.h"
#include "tarnwel/screen/TWLScreenRegistry.h"

#include <vector>

namespace tarnwel {

TWLTopUpCardOrderViewController::TWLTopUpCardOrderViewController(Form form) : form_(std::move(form)) {
  setModuleName("Service");
  setMoneyRoad(TWLMoneyRoad::TopUp);
  setOrderDescriptionLabelText("支付说明");
  setOrderReceiverLabelText(form_.receiverCaption);
  setOrderAccountLabelText("支付账户");
}

void TWLTopUpCardOrderViewController::viewDidLoad() {
  // The values are in place before the base lays out its rows.
  const TWLModelOrder order = requestOrder().value_or(TWLModelOrder());
  std::string receiver = desc_;
  std::string account = order.mobileNo();
  if (form_.source == Source::OrderDesc) receiver = order.orderDesc();
  if (form_.source == Source::FuelDesc) {
    // "mobile|amount|card|name": the card is the target, the mobile number the account;
    // a description of fewer fields shows neither.
    std::vector<std::string> fields;
    const std::string& text = order.orderDesc();
    // Splits at every bar and keeps empty fields, so "138|5000|C1|Li" gives four fields with the
    // card "C1" at index 2. An empty text still gives one empty field.
    for (size_t start = 0;;) {
      const size_t bar = text.find('|', start);
      fields.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    const bool complete = !text.empty() && fields.size() >= 3;
    receiver = complete ? fields[2] : "";
    account = complete ? fields[0] : "";
  }
  setOrderDescriptionLabelTextValue(form_.description);
  setOrderReceiverLabelTextValue(receiver);
  setOrderAccountLabelTextValue(account);
  TWLBaseOrderViewController::viewDidLoad();
}

void TWLTopUpCardOrderViewController::confirmPay() {
  if (auto stack = navigationStack())
    TWLScreenRegistry::current().open(*stack, false, kTWLScreenSwipingCard, form_.linkSource, requestOrder());
}

}  // namespace tarnwel
