#include "tarnwel/controls/TWLPaymentGate.h"

#include "kit/core/Dates.h"
#include "kit/core/Runtime.h"
#include "kit/ui/Alert.h"
#include "tarnwel/controls/TWLRecordsWindow.h"
#include "tarnwel/models/TWLModelTransaction.h"
#include "tarnwel/models/TWLReplyRows.h"
#include "tarnwel/service/RequestCatalogue.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLBaseInterface.h"
#include "tarnwel/service/TWLInterface.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/service/TextNumbers.h"
#include "tarnwel/tools/TWLOrderOutcomes.h"
#include "tarnwel/tools/TWLTool.h"
#include "tarnwel/tools/ToolContext.h"

#include <algorithm>
#include <utility>

namespace tarnwel {

namespace {

constexpr const char* kSlipPurpose = "GetSignSalesSlipInfo";
constexpr const char* kCashRecordsPurpose = "GetTradeRecordDeaw2";

void gateLog(const std::string& line) {
  if (ServiceContext::exists()) ServiceContext::current().log("payment gate: " + line);
}

}  // namespace

std::string twlGateWords(const std::string& pattern, TWLMoneyRoad road, const std::string& amount,
                         const std::string& until) {
  std::string text(pattern);
  const std::string word = twlMoneyRoadWord(road);
  for (auto [mark, value] : {std::pair{"%1$s", &amount}, std::pair{"%2$s", &until}, std::pair{"%3$s", &word}}) {
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value->size()))
      text.replace(at, 4, *value);
  }
  return text;
}

std::string twlGateNotSentWords(const std::string& why, const std::string& own) {
  if (why == kTWLGateNotSentText) return {};
  if (why == kTWLGateCashNotKeptText) return why;
  for (TWLMoneyRoad road : {TWLMoneyRoad::Payment, TWLMoneyRoad::Transfer, TWLMoneyRoad::Repayment,
                            TWLMoneyRoad::TopUp, TWLMoneyRoad::Bill})
    if (why == twlGateWords(kTWLGateNotKeptText, road)) return why;
  return own;
}

TWLPaymentGate::TWLPaymentGate() { network_.setDelegate(this); }

TWLPaymentGate::~TWLPaymentGate() = default;

std::string TWLPaymentGate::keyOf(const Fields& request) {
  return twlKeptPaymentKey(request.value("application"), request.value("orderId"), request.value("transLogNo"));
}

std::vector<TWLPaymentGate::Kept> TWLPaymentGate::keptOf(const std::string& user) const {
  std::vector<Kept> kept;
  if (user.empty() || !ServiceContext::exists()) return kept;
  for (const TWLOutcomeStore::Row& row : ServiceContext::current().outcomeStore().rows(user, kKeptKind)) {
    if (std::optional<Kept> one = twlReadKeptPayment(row.key, row.value)) {
      kept.push_back(std::move(*one));
    } else {
      gateLog("a kept row that is not one of ours was left out: " + row.key);
    }
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.sentAt < b.sentAt; });
  return kept;
}

std::vector<TWLPaymentGate::Kept> TWLPaymentGate::kept() const { return keptOf(TWLOrderOutcomes::currentUser()); }

bool TWLPaymentGate::keep(const std::string& user, const Fields& request, const std::string& key) {
  Kept kept;
  kept.key = key;
  kept.code = request.value("application");
  kept.orderId = request.value("orderId");
  kept.traceNo = request.value("transLogNo");
  kept.amount = parseFen(request.value(kept.withdrawal() ? "cashAmt" : "orderAmt")).value_or(0);
  // What the person confirmed for the order (fee included), where the confirmation said;
  // a request of the same order sent again (a replay after a login) keeps what its
  // earlier row had.
  auto confirmed = confirmed_.find(key);
  if (confirmed != confirmed_.end()) {
    kept.confirmed = confirmed->second;
  } else {
    for (const Kept& earlier : keptOf(user))
      if (earlier.key == key) kept.confirmed = earlier.confirmed;
  }
  if (!kept.withdrawal()) {
    if (auto road = roads_.find(key); road != roads_.end()) {
      kept.road = road->second;
    } else {
      for (const Kept& earlier : keptOf(user))
        if (earlier.key == key) kept.road = earlier.road;
    }
  }
  kept.sentAt = kit::Runtime::current().now();
  if (!ServiceContext::current().outcomeStore().put(user, kKeptKind, key, twlKeptPaymentValue(kept))) return false;
  // Written with the row: the run need not hold it any longer.
  if (confirmed != confirmed_.end()) confirmed_.erase(confirmed);
  roads_.erase(key);
  return true;
}

TWLMoneyRoad TWLPaymentGate::roadOf(const Fields& request) const {
  if (request.value("application") == "KalvoCash") return TWLMoneyRoad::Withdrawal;
  auto road = roads_.find(keyOf(request));
  return road != roads_.end() ? road->second : TWLMoneyRoad::Payment;
}

void TWLPaymentGate::drop(const std::string& user, const std::string& key) {
  if (ServiceContext::exists()) ServiceContext::current().outcomeStore().erase(user, kKeptKind, key);
}

void TWLPaymentGate::admit(const Fields& request, std::function<bool(const Fields&)> send,
                           std::function<void(const std::string&)> notSent) {
  Admission admission{request, std::move(send), std::move(notSent)};
  // A withdrawal is found again by its trace number: one is given here when its screen
  // gave none.
  if (admission.request.value("application") == "KalvoCash" && admission.request.value("transLogNo").empty())
    admission.request.set("transLogNo", TWLTool::getTransLogNo());
  if (check_) {
    waiting_.push_back(std::move(admission));
    return;
  }
  const std::string user = TWLOrderOutcomes::currentUser();
  // Nobody signed in: the service refuses it, and nothing of nobody's is kept.
  if (user.empty()) {
    admission.send(admission.request);
    return;
  }
  const std::string key = keyOf(admission.request);
  std::vector<Kept> earlier = keptOf(user);
  // The same order again: the service takes one payment of an order, so this one cannot
  // pay it twice, and the screen has looked it up before sending it again.
  std::erase_if(earlier, [&](const Kept& kept) { return kept.key == key; });
  if (earlier.empty()) {
    sendNow(user, std::move(admission));
    return;
  }
  gateLog(std::to_string(earlier.size()) + " earlier payment(s) not known: looked up before " +
          admission.request.value("application"));
  Check check;
  check.asker = Asker::Admission;
  check.user = user;
  check.queue = std::move(earlier);
  check.admission = std::move(admission);
  startCheck(std::move(check));
}

void TWLPaymentGate::clear(const std::string& orderId, int64_t confirmedFen, TWLMoneyRoad road,
                           std::function<void()> proceed, std::function<void()> held) {
  // A withdrawal has no order. A repayment or transfer cleared before its order is made
  // (ahead of its SMS code) has none yet either, and says its own road.
  if (orderId.empty() && road == TWLMoneyRoad::Payment) road = TWLMoneyRoad::Withdrawal;
  if (!orderId.empty()) {
    Fields order;
    order.set("orderId", orderId);
    confirmed_[keyOf(order)] = confirmedFen;
    // The order's screen says what it is; a later step of the same order that does not
    // (the card reader's) keeps what it said.
    const std::string key = keyOf(order);
    if (road != TWLMoneyRoad::Payment || !roads_.count(key)) roads_[key] = road;
    road = roads_[key];
  }
  clearNow({orderId, road, std::move(proceed), std::move(held)});
}

void TWLPaymentGate::clearNow(Clearance clearance) {
  if (check_) {
    waitingClearances_.push_back(std::move(clearance));
    return;
  }
  const std::string user = TWLOrderOutcomes::currentUser();
  std::vector<Kept> earlier = keptOf(user);
  // A payment of the same order kept as not known, or once not known and not seen paid
  // since, is looked up by the screen that pays the order, before it asks for anything:
  // the order is marked not known for it (a look-up of that screen's that found nothing
  // while the payment could still arrive left it marked known), so that it is looked up
  // first and, found paid, ends as paid with its own success screen and slip; not paid,
  // it may be paid (the service takes one payment of an order).
  if (!clearance.orderId.empty()) {
    Fields order;
    order.set("orderId", clearance.orderId);
    const auto same = [key = keyOf(order)](const Kept& kept) { return kept.key == key; };
    if (!user.empty() && ToolContext::exists()) {
      TWLOrderOutcomes& orders = ToolContext::current().orderOutcomes();
      if (std::any_of(earlier.begin(), earlier.end(), same) || orders.inDoubt(user, clearance.orderId)) {
        gateLog("a payment of order " + clearance.orderId + " may have been made: its screen looks it up first");
        orders.markUnknown(user, clearance.orderId);
      }
    }
    std::erase_if(earlier, same);
  }
  if (user.empty() || earlier.empty()) {
    if (clearance.proceed) clearance.proceed();
    return;
  }
  gateLog(std::to_string(earlier.size()) + " earlier payment(s) not known: looked up before the payment is confirmed");
  Check check;
  check.asker = Asker::Clearance;
  check.user = user;
  check.queue = std::move(earlier);
  check.clearance = std::move(clearance);
  startCheck(std::move(check));
}

void TWLPaymentGate::sendNow(const std::string& user, Admission admission) {
  const std::string key = keyOf(admission.request);
  // On the disk before the request leaves: a run ended while its reply is out still
  // finds it not known. A payment whose row cannot be written does not go: its reply
  // lost, nothing would find it again.
  if (!user.empty() && !keep(user, admission.request, key)) {
    const TWLMoneyRoad road = roadOf(admission.request);
    const std::string why = road == TWLMoneyRoad::Withdrawal ? std::string(kTWLGateCashNotKeptText)
                                                              : twlGateWords(kTWLGateNotKeptText, road);
    drop(user, key);
    gateLog(admission.request.value("application") + " " + key + ": its row could not be written, not sent");
    if (admission.notSent)
      kit::dispatchToMain([notSent = std::move(admission.notSent), why] { notSent(why); });
    return;
  }
  if (!admission.send(admission.request)) {
    if (!user.empty()) drop(user, key);
    return;
  }
  onTheirWay_.insert(key);
}

void TWLPaymentGate::replied(const XRURLResponse& reply) {
  const std::string code = reply.request.value("application");
  // Whatever it says (a lost reply too), the request is no longer on its way.
  if (movesMoney(reply.request)) onTheirWay_.erase(keyOf(reply.request));
  const std::string user = TWLOrderOutcomes::currentUser();
  if (user.empty()) return;
  if (movesMoney(reply.request)) {
    // A reply read (paid, or refused: not carried out) or a request that never left the
    // phone is final. A lost reply, or the service saying it saw the request before,
    // leaves it not known.
    if (reply.notSent || (reply.status && reply.value("respCode") != kTWLRepeatedRequestCode))
      drop(user, keyOf(reply.request));
    return;
  }
  // A screen's own look-up found the order paid, or not paid once its payment kept
  // here can no longer arrive.
  if (code == kSlipPurpose && reply.status) {
    Fields order;
    order.set("orderId", reply.request.value("orderId"));
    const std::string key = keyOf(order);
    const TWLOrderPayment payment = twlOrderPaymentFrom(reply);
    if (payment == TWLOrderPayment::Paid) drop(user, key);
    if (payment == TWLOrderPayment::NotPaid && !onTheirWay_.contains(key)) {
      for (const Kept& kept : keptOf(user))
        if (kept.key == key && kit::Runtime::current().now() >= mayArriveUntil(kept)) drop(user, key);
    }
  }
  // A screen's look-through of the withdrawal records: what it shows of a kept
  // withdrawal is as good as the gate's own look-up.
  if (code == kCashRecordsPurpose && reply.status) {
    for (const Kept& kept : keptOf(user)) {
      if (!kept.withdrawal()) continue;
      TWLWithdrawalSearch search = twlSearchWithdrawals(reply, kept.traceNo, kept.amount, kept.sentAt);
      if (search.more) continue;
      if (search.payment == TWLOrderPayment::Paid ||
          (search.payment == TWLOrderPayment::NotPaid && kit::Runtime::current().now() >= mayArriveUntil(kept)))
        drop(user, kept.key);
    }
  }
}

void TWLPaymentGate::repliedUnread(const XRURLResponse& reply) {
  const std::string user = TWLOrderOutcomes::currentUser();
  if (user.empty()) return;
  const bool read = reply.notSent || (reply.status && reply.value("respCode") != kTWLRepeatedRequestCode);
  if (!read) return;
  const std::string key = keyOf(reply.request);
  const std::vector<Kept> kept = keptOf(user);
  auto it = std::find_if(kept.begin(), kept.end(), [&](const Kept& one) { return one.key == key; });
  // Another user's, or never kept: nothing of it is told here.
  if (it == kept.end()) return;
  // "Already paid" says the order is paid (by an earlier payment of it).
  const std::string code = reply.status && !reply.notSent ? reply.value("respCode") : std::string();
  const bool paid = code == "0000" || code == kTWLOrderPaidCode;
  const bool cash = it->withdrawal();
  const TWLMoneyRoad road = it->shownRoad();
  const std::string amount = formatFenAsYuan(it->shownAmount());
  gateLog(it->code + " " + key + ": replied after its screen had gone, told");
  tell(twlGateWords(kTWLGateTitle, road),
       {paid ? twlGateWords(kTWLGatePaidText, road, amount)
             : twlGateWords(cash ? kTWLGateCashNotPaidText : kTWLGateNotPaidText, road, amount)},
       {});
}

void TWLPaymentGate::signedIn() {
  // The store was found damaged and made anew (in this run or an earlier one): told once,
  // at the first sign-in after it, before what is kept now is looked up.
  if (ServiceContext::exists() && ServiceContext::current().outcomeStore().takeDamageNotice() &&
      kit::Runtime::exists()) {
    auto alert = kit::Alert::make(kTWLGateDamagedTitle, kTWLGateDamagedText);
    alert->addButton(kTWLGateOk, kit::DialogButtonStyle::Cancel, [] {});
    alert->show();
  }
  lookUpKept(Asker::SignIn);
}

void TWLPaymentGate::lookUpKept(Asker asker) {
  if (check_) return;
  const std::string user = TWLOrderOutcomes::currentUser();
  std::vector<Kept> kept = keptOf(user);
  // A request on its way (replayed after the sign-in that asks) is told by its own reply
  // and its screen: looked up now, it would be "not found" while it is being carried out.
  if (asker == Asker::SignIn)
    std::erase_if(kept, [this](const Kept& one) { return onTheirWay_.contains(one.key); });
  if (kept.empty()) return;
  gateLog(std::to_string(kept.size()) + " payment(s) kept as not known: looked up" +
          (asker == Asker::SignIn ? " at sign-in" : " again"));
  Check check;
  check.asker = asker;
  check.user = user;
  check.queue = std::move(kept);
  startCheck(std::move(check));
}

void TWLPaymentGate::startCheck(Check check) {
  check_ = std::move(check);
  lookUpNext();
}

void TWLPaymentGate::lookUpNext() {
  if (!check_) return;
  if (check_->queue.empty()) {
    finishCheck();
    return;
  }
  check_->current = check_->queue.front();
  check_->queue.erase(check_->queue.begin());
  if (!lookUp(*check_->current)) {
    // Not sent (no network): nothing could be learnt; on a later turn, as a reply would.
    kit::dispatchToMain(whileAlive([this] { foundCurrent(Found::Unknown); }));
  }
}

bool TWLPaymentGate::lookUp(const Kept& kept) {
  if (!TWLNetwork::isNetworkConnected()) return false;
  if (!kept.withdrawal()) {
    network_.startPostRequest(TWLInterface::build(catalogue::find("fetchSignatureInfoWith:flag:"), {kept.orderId, "0"}),
                              kSlipPurpose);
    return true;
  }
  auto [date, time] = TWLRecordsWindow::newestCursor();
  return lookUpRecords(date, time);
}

bool TWLPaymentGate::lookUpRecords(const std::string& date, const std::string& time) {
  if (!TWLNetwork::isNetworkConnected()) return false;
  network_.startPostRequest(
      TWLInterface::build(catalogue::find("fetchTransactionDrawalWithFlag:recodeDate:recodeTime:"), {"DEAW", date, time}),
      kCashRecordsPurpose);
  return true;
}

void TWLPaymentGate::twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) {
  if (!check_ || !check_->current) return;
  const Kept& kept = *check_->current;
  TWLOrderPayment payment = TWLOrderPayment::Unknown;
  if (purpose == kSlipPurpose && !kept.withdrawal()) {
    payment = twlOrderPaymentFrom(reply);
  } else if (purpose == kCashRecordsPurpose && kept.withdrawal()) {
    TWLWithdrawalSearch search = twlSearchWithdrawals(reply, kept.traceNo, kept.amount, kept.sentAt);
    if (search.more) {
      if (!lookUpRecords(search.date, search.time)) foundCurrent(Found::Unknown);
      return;
    }
    payment = search.payment;
  } else {
    return;
  }
  switch (payment) {
    case TWLOrderPayment::Paid: foundCurrent(Found::Paid); break;
    case TWLOrderPayment::Unknown: foundCurrent(Found::Unknown); break;
    case TWLOrderPayment::NotPaid:
      // Not there yet proves nothing while it may still arrive.
      foundCurrent(kit::Runtime::current().now() < mayArriveUntil(kept) ? Found::Arriving : Found::NotPaid);
      break;
  }
}

void TWLPaymentGate::foundCurrent(Found found) {
  if (!check_ || !check_->current) return;
  Kept kept = std::move(*check_->current);
  check_->current.reset();
  if (found == Found::Paid || found == Found::NotPaid) drop(check_->user, kept.key);
  static constexpr const char* kNames[] = {"paid", "not paid", "not found, may still arrive", "not known"};
  gateLog(kept.code + " " + kept.key + ": " + kNames[static_cast<int>(found)]);
  check_->found.emplace_back(std::move(kept), found);
  lookUpNext();
}

void TWLPaymentGate::finishCheck() {
  Check check = std::move(*check_);
  check_.reset();
  std::vector<std::string> lines;
  std::vector<std::string> paidOrders;
  bool blocked = false, open = false;
  // Each earlier one is told in its own word, and the title names them by theirs when
  // they share one.
  std::optional<TWLMoneyRoad> earlierRoad;
  for (const auto& [kept, found] : check.found) {
    const std::string amount = formatFenAsYuan(kept.shownAmount());
    const bool cash = kept.withdrawal();
    const TWLMoneyRoad road = kept.shownRoad();
    earlierRoad = !earlierRoad || *earlierRoad == road ? road : TWLMoneyRoad::Payment;
    switch (found) {
      case Found::Paid:
        blocked = true;
        if (!cash) paidOrders.push_back(kept.orderId);
        lines.push_back(twlGateWords(kTWLGatePaidText, road, amount));
        break;
      case Found::NotPaid:
        lines.push_back(twlGateWords(cash ? kTWLGateCashNotPaidText : kTWLGateNotPaidText, road, amount));
        break;
      case Found::Arriving:
        blocked = open = true;
        lines.push_back(twlGateWords(kTWLGateArrivingText, road, amount, untilText("%s", kept.sentAt)));
        break;
      case Found::Unknown:
        blocked = open = true;
        lines.push_back(twlGateWords(kTWLGateUnknownText, road, amount));
        break;
    }
  }
  const std::string title = check.asker == Asker::SignIn
                                ? std::string(kTWLGateSignInTitle)
                                : twlGateWords(kTWLGateTitle, earlierRoad.value_or(TWLMoneyRoad::Payment));
  // What the person asked for now, in its word, where it was held.
  const TWLMoneyRoad asked = check.clearance  ? check.clearance->road
                             : check.admission ? roadOf(check.admission->request)
                                               : TWLMoneyRoad::Payment;
  const std::string heldLine = twlGateWords(open ? kTWLGateHeldText : kTWLGateHeldAfterPaidText, asked);
  // "重新查询" while one is still open: looked up again and told under the same heading;
  // a confirmation waiting on it goes on then if what was kept has become final.
  std::function<void()> lookAgain;
  if (open) {
    if (check.clearance) {
      lookAgain = whileAlive([this, clearance = *check.clearance] { clearNow(clearance); });
    } else {
      const Asker asker = check.asker == Asker::SignIn ? Asker::SignIn : Asker::LookAgain;
      lookAgain = whileAlive([this, asker] { lookUpKept(asker); });
    }
  }
  // Another user signed in meanwhile: what was found is the earlier user's, and is told
  // to him only (what is still open stays kept for his next sign-in).
  // After the alert (and after the screen that was held has heard so), on a later turn.
  auto followPaid = [hook = onFoundPaid, paidOrders = std::move(paidOrders)] {
    if (!hook || paidOrders.empty()) return;
    kit::dispatchToMain([hook, paidOrders] {
      for (const std::string& orderId : paidOrders) hook(orderId);
    });
  };
  if (check.user != TWLOrderOutcomes::currentUser()) {
    if (check.admission && check.admission->notSent)
      kit::dispatchToMain([notSent = std::move(check.admission->notSent)] { notSent(kTWLRequestNotSentOtherUser); });
    // The confirmation was the earlier user's: nothing of it goes on, and its screen is
    // let go without a word.
    if (check.clearance && check.clearance->held) kit::dispatchToMain(std::move(check.clearance->held));
  } else if (check.clearance) {
    Clearance clearance = std::move(*check.clearance);
    if (!blocked) {
      // Every earlier one was found not paid and can no longer arrive: the person reads
      // so, and the payment confirmed goes on once the alert is closed.
      tell(title, lines, {}, std::move(clearance.proceed));
    } else {
      lines.push_back(heldLine);
      auto heldThenPaid = [held = std::move(clearance.held), followPaid] {
        if (held) held();
        followPaid();
      };
      tell(title, lines, std::move(lookAgain), std::move(heldThenPaid));
    }
  } else if (!check.admission) {
    tell(title, lines, std::move(lookAgain), std::move(followPaid));
  } else if (!blocked) {
    // Every earlier one was found not paid and can no longer arrive: the person hears
    // so, and the new payment goes in the same tap.
    tell(title, lines, {});
    sendNow(check.user, std::move(*check.admission));
  } else {
    lines.push_back(heldLine);
    // The screen hears that its request was not sent once the person has read why and
    // closed the alert, so that what it says then does not cover the alert's words (it
    // says nothing of its own for kTWLGateNotSentText). "重新查询" answers under this
    // heading.
    auto notSent = std::move(check.admission->notSent);
    auto told = [notSent = std::move(notSent), followPaid = std::move(followPaid)] {
      if (notSent) notSent(kTWLGateNotSentText);
      followPaid();
    };
    std::function<void()> again;
    if (lookAgain)
      again = [told, lookAgain = std::move(lookAgain)] {
        told();
        lookAgain();
      };
    tell(title, lines, std::move(again), told);
  }
  nextAdmission();
}

void TWLPaymentGate::nextAdmission() {
  while (!check_ && (!waiting_.empty() || !waitingClearances_.empty())) {
    if (!waiting_.empty()) {
      Admission next = std::move(waiting_.front());
      waiting_.pop_front();
      admit(next.request, std::move(next.send), std::move(next.notSent));
    } else {
      Clearance next = std::move(waitingClearances_.front());
      waitingClearances_.pop_front();
      clearNow(std::move(next));
    }
  }
}

void TWLPaymentGate::tell(const std::string& title, const std::vector<std::string>& lines,
                          std::function<void()> lookAgain, std::function<void()> closed) {
  if (lines.empty() || !kit::Runtime::exists()) {
    if (closed) kit::dispatchToMain(std::move(closed));
    return;
  }
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "\n") + line;
  auto alert = kit::Alert::make(title, message);
  const bool offered = static_cast<bool>(lookAgain);
  if (offered) {
    // Still open: the person may look again now (nothing is paid by it), or later.
    alert->addButton(kTWLPaymentCheckAgain, kit::DialogButtonStyle::Default, [] {});
    alert->addButton(kTWLPaymentCheckLater, kit::DialogButtonStyle::Cancel, [] {});
  } else {
    alert->addButton(kTWLGateOk, kit::DialogButtonStyle::Cancel, [] {});
  }
  // However it closes, once: "重新查询" (the first button) looks again in its place.
  alert->onDismiss = [offered, lookAgain = std::move(lookAgain), closed = std::move(closed)](int index) {
    if (offered && index == 0) {
      lookAgain();
    } else if (closed) {
      closed();
    }
  };
  alert->show();
}

void twlClearPayment(const std::string& orderId, int64_t confirmedFen, std::function<void()> proceed,
                     std::function<void()> held, TWLMoneyRoad road) {
  TWLMoneyGate* gate = ServiceContext::exists() ? ServiceContext::current().moneyGate() : nullptr;
  if (!gate) {
    if (proceed) proceed();
    return;
  }
  gate->clear(orderId, confirmedFen, road, std::move(proceed), std::move(held));
}

TWLWithdrawalSearch twlSearchWithdrawals(const XRURLResponse& reply, const std::string& traceNo, int64_t amount,
                                         std::optional<kit::TimePoint> sentAt) {
  TWLWithdrawalSearch search;
  const std::string data = reply.value("data");
  std::optional<std::vector<Dictionary>> rows =
      reply.status && reply.value("respCode") == "0000" ? resultBeanRows(data) : std::nullopt;
  if (!rows) return search;
  const std::string amountText = std::to_string(amount);
  std::string oldest;
  for (const Dictionary& row : *rows) {
    auto value = [&](const char* key) {
      auto it = row.find(key);
      return TWLModelTransaction::splitString(it == row.end() ? std::string_view() : std::string_view(it->second));
    };
    if (value("localLogNo") == traceNo && value("amount") == amountText) {
      search.payment = TWLOrderPayment::Paid;
      return search;
    }
    oldest = value("localDate") + value("localTime");
  }
  // The service holds no withdrawal of that trace number: none at all is left, or the
  // records have gone back past the earliest the service's clock can have stamped it.
  if (rows->empty() || resultIsLastPage(data) || TWLRecordsWindow(sentAt).olderThanSent(oldest)) {
    search.payment = TWLOrderPayment::NotPaid;
    return search;
  }
  if (oldest.size() != 14) return search;
  // Newer withdrawals filled the page: the next one, before its oldest record.
  search.more = true;
  search.date = oldest.substr(0, 8);
  search.time = oldest.substr(8);
  return search;
}

std::string TWLPaymentGate::untilText(std::string text, kit::TimePoint sentAt) {
  // Up to the next whole minute: told "HH:mm", the person who comes back then finds it
  // can no longer arrive.
  const kit::TimePoint until = sentAt + kMayStillArrive;
  kit::TimePoint shown = std::chrono::floor<std::chrono::minutes>(until);
  if (shown < until) shown += std::chrono::minutes(1);
  if (const size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, kit::formatDate(shown, "HH:mm", kit::TimeZone::china()));
  return text;
}

}  // namespace tarnwel
