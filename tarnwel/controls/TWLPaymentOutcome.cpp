#include "tarnwel/controls/TWLPaymentOutcome.h"

#include "kit/ui/Alert.h"
#include "tarnwel/service/TextNumbers.h"

namespace tarnwel {

TWLOrderPayment twlOrderPaymentFrom(const XRURLResponse& reply) {
  if (!reply.status) return TWLOrderPayment::Unknown;
  const std::string code = reply.value("respCode");
  if (code == "0000") return TWLOrderPayment::Paid;
  if (code == kTWLOrderUnpaidCode) return TWLOrderPayment::NotPaid;
  return TWLOrderPayment::Unknown;
}

std::string twlPaidFromRecordsText(int64_t realAmtFen) {
  return "支付成功，金额" + formatFenAsYuan(realAmtFen) + "元";
}

void twlShowPaymentUnknown(std::function<void()> lookAgain) {
  twlShowOutcomeUnknown(kTWLPaymentUnknownTitle, kTWLPaymentUnknownMessage, std::move(lookAgain));
}

void twlShowOutcomeUnknown(const std::string& title, const std::string& message, std::function<void()> lookAgain) {
  auto alert = kit::Alert::make(title, message);
  alert->addButton(kTWLPaymentCheckAgain, kit::DialogButtonStyle::Default, std::move(lookAgain));
  // While the service cannot be reached the person may leave; the screen keeps the
  // request from being sent again.
  alert->addButton(kTWLPaymentCheckLater, kit::DialogButtonStyle::Cancel, [] {});
  alert->show();
}

}  // namespace tarnwel
