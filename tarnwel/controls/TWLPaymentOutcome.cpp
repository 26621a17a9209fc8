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

bool TWLUnknownOutcome::confirm() {
  switch (state_) {
    case State::Ready:
      state_ = State::Sending;
      if (send && send()) return true;
      state_ = State::Ready;
      return false;
    case State::Unknown: return lookUpNow();
    case State::Sending:
    case State::LookingUp:
    case State::Done: return false;
  }
  return false;
}

bool TWLUnknownOutcome::lookUpNow() {
  if (state_ != State::Unknown && state_ != State::LookingUp) return false;
  state_ = State::LookingUp;
  if (lookUp && lookUp()) return true;
  // Not sent: still not known, and the next confirmation tries again.
  state_ = State::Unknown;
  return false;
}

TWLOrderPayment TWLUnknownOutcome::replied(const XRURLResponse& reply) {
  if (state_ == State::Done) return TWLOrderPayment::Paid;
  if (reply.status && reply.value("respCode") == "0000") {
    state_ = State::Done;
    return TWLOrderPayment::Paid;
  }
  if (twlReplyLost(reply)) {
    state_ = State::Unknown;
    lookUpNow();
    return TWLOrderPayment::Unknown;
  }
  state_ = State::Ready;
  return TWLOrderPayment::NotPaid;
}

TWLOrderPayment TWLUnknownOutcome::lookedUp(TWLOrderPayment found) {
  if (state_ == State::Done) return TWLOrderPayment::Paid;
  switch (found) {
    case TWLOrderPayment::Paid: state_ = State::Done; break;
    case TWLOrderPayment::NotPaid: state_ = State::Ready; break;
    case TWLOrderPayment::Unknown:
      state_ = State::Unknown;
      // "稍后查看" leaves it not known: the next confirmation looks up first.
      twlShowOutcomeUnknown(texts_.title, texts_.message, whileAlive([this] { lookUpNow(); }));
      break;
  }
  return found;
}

void TWLUnknownOutcome::refused() {
  if (state_ == State::Sending) state_ = State::Ready;
  // A look-up refused (its session expired): the next confirmation looks again.
  if (state_ == State::LookingUp) state_ = State::Unknown;
}

}  // namespace tarnwel
