#include "tarnwel/controls/TWLPaymentOutcome.h"

#include "tarnwel/controls/TWLKeptWrites.h"

#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "tarnwel/controls/TWLPaymentGate.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/ToolContext.h"

#include <algorithm>
#include <utility>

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

void TWLListChangeInDoubt::lost(Texts texts) {
  tellOfKept(texts);
  lookAgain(texts);
}

void TWLListChangeInDoubt::tellOfKept(Texts texts) {
  // A change of its own: what earlier ones were told is no longer the question.
  toldWrites_ = writes_ ? TWLKeptWrites::of(writes_->list()) : std::vector<TWLKeptWrite>{};
  toldTexts_ = texts;
  settledTold_ = false;
}

void TWLListChangeInDoubt::lookAgain(Texts texts) {
  told_ = texts;
  askList();
}

void TWLListChangeInDoubt::askList() {
  awaiting_ = true;
  // Not sent (no network): that is the list's answer, the request layer having said why.
  if (!reload || !reload()) listAnswered(false);
}

void TWLListChangeInDoubt::keepUnder(std::string list) {
  writes_ = std::make_unique<TWLListWrites>(std::move(list));
  writes_->reload = [this] { return reload && reload(); };
}

void TWLListChangeInDoubt::sending(const std::string& item, const std::string& what, const std::string& detail) {
  if (writes_) TWLKeptWrites::sending(writes_->list(), item, what, detail);
}

void TWLListChangeInDoubt::settled(const std::string& item) {
  if (writes_) TWLKeptWrites::settled(writes_->list(), item);
}

std::optional<std::string> TWLListChangeInDoubt::rowNote(const std::string& item) const {
  if (!writes_) return std::nullopt;
  std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(writes_->list(), item);
  if (!kept) return std::nullopt;
  return TWLKeptWrites::untilText(kTWLListChangeRowNote, *kept);
}

void TWLListChangeInDoubt::listLoaded(const std::function<bool(const TWLKeptWrite&)>& shows) {
  arriving_.clear();
  notKnown_.clear();
  final_.reset();
  if (writes_) {
    notKnown_ = writes_->listLoaded(shows);
    if (!notKnown_.empty()) arriving_ = TWLKeptWrites::untilText(kTWLListChangeArrivingText, notKnown_.back());
  }
  // The changes told not known: settled once none is still kept as not known; then the
  // rows say what became of each (they are the service's word once it can no longer
  // arrive).
  if (!toldWrites_.empty()) {
    bool open = false, allDone = true;
    for (const TWLKeptWrite& told : toldWrites_) {
      if (std::any_of(notKnown_.begin(), notKnown_.end(),
                      [&](const TWLKeptWrite& kept) { return kept.item == told.item; })) {
        open = true;
      } else if (!shows(told)) {
        allDone = false;
      }
    }
    if (!open) final_ = allDone;
    // A held change was just told what became of the earlier ones, settled by this
    // answer: one alert for it.
    if (final_ && writes_ && writes_->heldTold()) settledTold_ = true;
  }
  listAnswered(true);
}

bool TWLListChangeInDoubt::before(const std::string& item, std::function<void()> go) {
  if (!writes_) {
    go();
    return true;
  }
  // Any change while one of the list is not known waits for the list, the same item's
  // too: a deletion done already would be refused, and told as failed.
  return writes_->before(std::move(go), item, twlTellWriteHeld);
}

bool TWLListChangeInDoubt::tellSettled() {
  const Words words = *final_ ? toldTexts_.done : toldTexts_.notDone;
  if (!words.message) return false;
  settledTold_ = true;
  auto alert = kit::Alert::make(words.title ? words.title : "", words.message);
  alert->addButton("确定", kit::DialogButtonStyle::Cancel, [] {});
  alert->show();
  return true;
}

void TWLListChangeInDoubt::listAnswered(bool loaded) {
  if (!loaded && writes_) writes_->listFailed();
  const bool settledTold = loaded && final_.has_value() && !toldWrites_.empty();
  if (!awaiting_) {
    // The list asked again by itself (once a change can no longer arrive): what became
    // of the changes the person was told are not known is told now.
    if (settledTold && !settledTold_) tellSettled();
    return;
  }
  awaiting_ = false;
  const Texts told = std::exchange(told_, texts_);
  if (settledTold && tellSettled()) return;
  // "重新查询" asks the list again, and its answer is told as this one: a list that does
  // not show a change proves nothing while it may still arrive, and the person hears so
  // again, with until when.
  std::function<void()> again = whileAlive([this, told] { lookAgain(told); });
  std::string message = loaded ? told.listed : told.notListed;
  if (loaded && !arriving_.empty()) {
    message = (told.inDoubt ? std::string(told.inDoubt) : message) + arriving_;
    toldWrites_ = notKnown_;
    toldTexts_ = told;
    settledTold_ = false;
  }
  twlShowOutcomeUnknown(told.title, message, std::move(again));
}

namespace {

TWLOrderOutcomes* orderOutcomes(const std::string& orderId) {
  if (orderId.empty() || !ToolContext::exists()) return nullptr;
  return &ToolContext::current().orderOutcomes();
}

}  // namespace

void TWLUnknownOutcome::bindOrder(std::string orderId) {
  // Bound as its request goes out (a withdrawal names itself by a new trace number each
  // time): the order noted for the request before is put back as it was.
  if (state_ == State::Sending && orderId != orderId_) restoreBefore(orderId_);
  orderId_ = std::move(orderId);
  owner_ = TWLOrderOutcomes::currentUser();
  if (state_ == State::Sending) {
    noteSending();
    return;
  }
  if (state_ != State::Ready) return;
  if (TWLOrderOutcomes* orders = orderOutcomes(orderId_); orders && orders->isUnknown(owner_, orderId_))
    state_ = State::Unknown;
}

void TWLUnknownOutcome::bindWrite(std::string list, std::string item, std::string what, std::string detail) {
  writeList_ = std::move(list);
  writeItem_ = std::move(item);
  writeWhat_ = std::move(what);
  writeDetail_ = std::move(detail);
  keptDetail_.clear();
  // Bound as its request goes out: kept with what it carries now.
  if (state_ == State::Sending) TWLKeptWrites::sending(writeList_, writeItem_, writeWhat_, writeDetail_);
  if (state_ != State::Ready) return;
  if (std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(writeList_, writeItem_)) {
    keptDetail_ = kept->detail;
    state_ = State::Unknown;
  }
}

void TWLUnknownOutcome::noteSending() {
  TWLOrderOutcomes* orders = orderOutcomes(orderId_);
  if (!orders) return;
  before_.reset();
  if (orders->inDoubt(owner_, orderId_)) before_ = orders->isUnknown(owner_, orderId_);
  orders->markUnknown(owner_, orderId_);
}

void TWLUnknownOutcome::restoreBefore(const std::string& orderId) {
  TWLOrderOutcomes* orders = orderOutcomes(orderId);
  if (!orders) return;
  if (!before_) {
    orders->forget(owner_, orderId);
  } else if (!*before_) {
    orders->markKnown(owner_, orderId);
  }
}

void TWLUnknownOutcome::setState(State state) {
  const State was = std::exchange(state_, state);
  if (!writeList_.empty()) {
    // A write is kept from before it leaves until it is settled: done, refused, not sent,
    // or found not done once it could no longer arrive.
    if (state == State::Sending) TWLKeptWrites::sending(writeList_, writeItem_, writeWhat_, writeDetail_);
    if (state == State::Done || state == State::Ready) TWLKeptWrites::settled(writeList_, writeItem_);
  }
  TWLOrderOutcomes* orders = orderOutcomes(orderId_);
  if (!orders) return;
  switch (state) {
    case State::LookingUp:
    case State::Unknown: orders->markUnknown(owner_, orderId_); break;
    case State::Done: orders->settle(owner_, orderId_); break;
    case State::Ready:
      // Refused in words, or not sent: as it was before the request.
      if (was == State::Sending) {
        restoreBefore(orderId_);
      } else {
        orders->markKnown(owner_, orderId_);
      }
      break;
    case State::Sending: noteSending(); break;
  }
}

bool TWLUnknownOutcome::confirm() {
  switch (state_) {
    case State::Ready:
      confirmedLookUp_ = false;
      setState(State::Sending);
      if (send && send()) return true;
      if (state_ == State::Sending) setState(State::Ready);
      return false;
    case State::Unknown: return startLookUp(true);
    case State::Sending:
    case State::LookingUp:
    case State::Done: return false;
  }
  return false;
}

bool TWLUnknownOutcome::lookUpNow() { return startLookUp(false); }

bool TWLUnknownOutcome::startLookUp(bool forConfirmation) {
  if (state_ != State::Unknown && state_ != State::LookingUp) return false;
  confirmedLookUp_ = forConfirmation;
  setState(State::LookingUp);
  if (lookUp && lookUp()) return true;
  // Not sent: still not known, and the next confirmation tries again.
  if (state_ == State::LookingUp) setState(State::Unknown);
  return false;
}

TWLOrderPayment TWLUnknownOutcome::replied(const XRURLResponse& reply) {
  if (state_ == State::Done) return TWLOrderPayment::Paid;
  if (reply.status && reply.value("respCode") == "0000") {
    setState(State::Done);
    return TWLOrderPayment::Paid;
  }
  // "Already paid" for an order in doubt before this request: perhaps by the payment
  // whose reply was lost.
  if (twlReplyLost(reply) || (twlAnsweredPaid(reply) && orderOutcomes(orderId_) && before_.has_value())) {
    answeredPaid();
    return TWLOrderPayment::Unknown;
  }
  setState(State::Ready);
  return TWLOrderPayment::NotPaid;
}

TWLOrderPayment TWLUnknownOutcome::lookedUp(TWLOrderPayment found) {
  if (state_ == State::Done) return TWLOrderPayment::Paid;
  switch (found) {
    case TWLOrderPayment::Paid: setState(State::Done); break;
    case TWLOrderPayment::NotPaid:
      // A write not found proves nothing while it may still arrive: not known, until when.
      if (!writeList_.empty()) {
        if (std::optional<TWLKeptWrite> kept = TWLKeptWrites::find(writeList_, writeItem_);
            kept && TWLKeptWrites::mayStillArrive(*kept)) {
          lookedUpArriving(TWLKeptWrites::untilText(texts_.arriving, *kept));
          return TWLOrderPayment::Unknown;
        }
      }
      // The confirmation that asked for the look-up may go on (sendAfterLookUp).
      setState(State::Ready);
      break;
    case TWLOrderPayment::Unknown:
      confirmedLookUp_ = false;
      setState(State::Unknown);
      // "稍后查看" leaves it not known: the next confirmation looks up first.
      twlShowOutcomeUnknown(texts_.title, texts_.message, whileAlive([this] { lookUpNow(); }));
      break;
  }
  return found;
}

void TWLUnknownOutcome::lookedUpArriving(const std::string& message) {
  if (state_ == State::Done) return;
  confirmedLookUp_ = false;
  setState(State::Unknown);
  twlShowOutcomeUnknown(texts_.title, message, whileAlive([this] { lookUpNow(); }));
}

void TWLUnknownOutcome::lookedUpUnknown(std::optional<kit::TimePoint> sentAt, const std::string& pattern) {
  if (sentAt && kit::Runtime::current().now() < *sentAt + TWLPaymentGate::kMayStillArrive) {
    lookedUpArriving(TWLPaymentGate::untilText(pattern, *sentAt));
    return;
  }
  lookedUp(TWLOrderPayment::Unknown);
}

bool TWLUnknownOutcome::answeredPaid() {
  if (state_ == State::Done) return false;
  confirmedLookUp_ = false;
  setState(State::Unknown);
  return lookUpNow();
}

bool TWLUnknownOutcome::sendAfterLookUp() {
  if (!std::exchange(confirmedLookUp_, false) || state_ != State::Ready) return false;
  return confirm();
}

void TWLUnknownOutcome::refused() {
  if (state_ == State::Sending) setState(State::Ready);
  // A look-up not carried out: the next confirmation looks again.
  if (state_ == State::LookingUp) setState(State::Unknown);
}

}  // namespace tarnwel
