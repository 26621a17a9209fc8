#pragma once
// The payment service's money gate (TWLMoneyGate): every order paid by card or from the
// balance, and every withdrawal, of whichever screen, passes it on its way out.
//
//  - Before a payment goes, it is kept as not known (TWLOutcomeStore, on the disk before
//    the request leaves); its reply makes it final (paid, or refused in words, or never
//    sent: no connection was made) and it is dropped. A lost reply leaves it kept.
//  - While one of a user's payments is kept, no new payment of that user goes: the gate
//    looks each kept one up first (an order by its sales slip, a withdrawal in the
//    withdrawal records by its trace number) and tells the person in words what became
//    of it. Found paid: nothing new goes in that tap (the person confirms again if he
//    means to pay again). Found not paid, once it can no longer arrive: dropped, and the
//    new payment goes in the same tap. Not found while it may still arrive, or no
//    answer: nothing new goes, and the person is told until when.
//  - A payment of the same order as a kept one goes once the kept one is not found paid:
//    the service takes one payment of an order, so a second copy of it is harmless. The
//    screen that pays the order looks it up: confirmed again while a payment of it is
//    kept, or was once not known and has not been seen paid since, the order is marked
//    not known for it (TWLOrderOutcomes), so that it is looked up before a card, a PIN
//    or a password is asked, and found paid it ends as paid, with its success screen
//    and slip. A look-up of a screen's that finds the order paid, or not paid once it
//    can no longer arrive, settles what is kept of it here.
//  - The person hears it first, at the step that starts paying (clear: the confirmation
//    that leads to a card, a PIN, a password or a code), before any of those is asked;
//    the check when the request leaves (admit) stays as the last guard.
//  - When a user signs in (after a restart too), what is kept of his is looked up and he
//    is told; a request on its way at that moment (replayed after the sign-in) is left
//    to its own reply.
//  - A reply that reaches no screen (the person left it while the payment was on its
//    way) is told by the gate under its heading: paid, or not paid; a lost one stays
//    kept, for the next sign-in or payment.
//  - A payment whose row cannot be written to the disk does not go. A store found
//    damaged is made anew, and the first sign-in after it is told that earlier outcomes
//    could not be read.
//
// "Not found" proves nothing while the request may still arrive: the service carries out
// a request dated up to ten minutes from its own clock, and its clock may stand up to
// ten minutes behind the phone's while it still answers the phone; so by the phone's
// clock a payment sent may still be carried out twenty minutes later.
#include "kit/core/Time.h"
#include "kit/core/WeakRef.h"
#include "tarnwel/controls/TWLPaymentOutcome.h"
#include "tarnwel/service/TWLMoneyGate.h"
#include "tarnwel/service/TWLNetwork.h"
#include "tarnwel/tools/TWLStoredOutcomes.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarnwel {

// What the person is told of an earlier payment the gate looked up, a line each, and of
// the one asked now. %1$s is the amount the person confirmed, fee included (an older row
// without it: the order's amount), %2$s the time from which a new one may go (HH:mm,
// China time), %3$s the word of what was asked (twlMoneyRoadWord: "支付", "提款", "转账"...).
// The title names the earlier ones by their word when they share one.
inline constexpr const char* kTWLGateTitle = "上一笔%3$s";
inline constexpr const char* kTWLGatePaidText = "上一笔%3$s已成功，金额%1$s元。";
inline constexpr const char* kTWLGateNotPaidText = "上一笔%3$s未成功，金额%1$s元未扣款。";
inline constexpr const char* kTWLGateCashNotPaidText = "上一笔提款未成功，金额%1$s元，余额未扣除。";
inline constexpr const char* kTWLGateArrivingText =
    "上一笔%3$s（金额%1$s元）暂未查到，结果核实中，它仍可能到账，请勿重复%3$s；%2$s后仍未查到可再次%3$s。";
inline constexpr const char* kTWLGateUnknownText = "上一笔%3$s（金额%1$s元）的结果仍未确认，正在核实，请勿重复%3$s。";
// The last line when what the person asked for now was not sent for it (in its own
// word): while the earlier one is open, and when it was found made (the person confirms
// again to pay anew).
inline constexpr const char* kTWLGateHeldText = "本次未发起新的%3$s。";
inline constexpr const char* kTWLGateHeldAfterPaidText = "本次未发起新的%3$s；如需再次%3$s，请重新确认。";
// The heading of what a sign-in found of payments left not known before.
inline constexpr const char* kTWLGateSignInTitle = "此前结果未知的支付";
// Told to the screen whose request the gate did not send.
inline constexpr const char* kTWLGateNotSentText = "上一笔支付结果待确认，本次未发起新的支付";
inline constexpr const char* kTWLGateOk = "确定";
// Told to the screen whose payment did not go because its row could not be written (a
// withdrawal: kTWLGateCashNotKeptText), for the screen to say as it stands.
inline constexpr const char* kTWLGateNotKeptText = "%3$s记录无法保存，本次未发起%3$s，未扣款";
inline constexpr const char* kTWLGateCashNotKeptText = "提款记录无法保存，本次未发起提款，余额未扣除";

// A gate text with its amount, time and word put in (each mark wherever it stands).
std::string twlGateWords(const std::string& pattern, TWLMoneyRoad road, const std::string& amount = {},
                         const std::string& until = {});
// What a money screen says of its request the gate did not send (`why`): nothing where
// the gate's alert has said it (held for an earlier payment), the gate's own words where
// it has a reason of its own (the row could not be written: a try again would meet the
// same), and otherwise `own`, the screen's words for a request that did not go.
std::string twlGateNotSentWords(const std::string& why, const std::string& own);
// Told at the first sign-in after the stored outcomes were found damaged and made anew.
inline constexpr const char* kTWLGateDamagedTitle = "支付记录无法读取";
inline constexpr const char* kTWLGateDamagedText =
    "此前保存的支付结果记录已损坏，无法读取，已重新建立。如有结果未知的支付，请在交易记录中核对，请勿重复支付。";

class TWLPaymentGate final : public TWLMoneyGate, public TWLNetWorkDelegate {
public:
  // How long after it was sent, by the phone's clock, a payment may still be carried out.
  static constexpr std::chrono::minutes kServiceWindow{10};
  static constexpr std::chrono::minutes kClocksApart{10};
  static constexpr std::chrono::minutes kMayStillArrive = kServiceWindow + kClocksApart;

  TWLPaymentGate();
  ~TWLPaymentGate() override;

  void admit(const Fields& request, std::function<bool(const Fields&)> send,
             std::function<void(const std::string& why)> notSent) override;
  void replied(const XRURLResponse& reply) override;
  // A payment whose screen has gone: paid, or refused (nothing taken), is told at once
  // under the gate's heading, as at sign-in; lost, it stays kept and is looked up at the
  // next sign-in or payment. Only what is kept for the user signed in is told.
  void repliedUnread(const XRURLResponse& reply) override;
  void signedIn() override;
  void clear(const std::string& orderId, int64_t confirmedFen, TWLMoneyRoad road, std::function<void()> proceed,
             std::function<void()> held) override;

  // The gate's own look-ups.
  void twlNetworkResponse(const XRURLResponse& reply, const std::string& purpose) override;

  // Called with the order of each payment (not a withdrawal) a look-up found made after
  // all, once the person has closed the alert that says so, so that what follows a paid
  // order (an investment's success screen) follows it as it would have.
  std::function<void(const std::string& orderId)> onFoundPaid;

  // The outcome store's kind for the payments kept as not known.
  static constexpr const char* kKeptKind = "payment";

  // A payment kept as not known (its row: TWLStoredOutcomes).
  using Kept = TWLKeptPayment;
  // Until when it may still arrive, by the phone's clock.
  static kit::TimePoint mayArriveUntil(const Kept& kept) { return kept.sentAt + kMayStillArrive; }
  // The time (HH:mm, China time) until which a request sent at `sentAt` may still arrive,
  // put in place of the "%s" of `text`. The minute is rounded up: told "00:59" for a
  // request that may arrive until 00:58:57, a person who comes back at the time told is
  // let through.
  static std::string untilText(std::string text, kit::TimePoint sentAt);
  // The signed-in user's kept payments (for tests and the terminal).
  std::vector<Kept> kept() const;
  // The row key of a money request: its order, or its trace number for a withdrawal.
  static std::string keyOf(const Fields& request);

private:
  enum class Found { Paid, NotPaid, Arriving, Unknown };
  struct Admission {
    Fields request;
    std::function<bool(const Fields&)> send;
    std::function<void(const std::string&)> notSent;
  };
  // A confirmation waiting for the earlier payments (clear).
  struct Clearance {
    std::string orderId;
    TWLMoneyRoad road = TWLMoneyRoad::Payment;
    std::function<void()> proceed;
    std::function<void()> held;
  };
  // Who asked for a check: a sign-in, a request on its way out (admit), a confirmation
  // (clear), or the person's "重新查询" on the gate's alert.
  enum class Asker { SignIn, Admission, Clearance, LookAgain };
  struct Check {
    Asker asker = Asker::SignIn;
    std::string user;
    std::vector<Kept> queue;  // still to look up
    std::optional<Kept> current;
    std::vector<std::pair<Kept, Found>> found;
    std::optional<Admission> admission;
    std::optional<Clearance> clearance;
    // Records page cursor while a withdrawal is being searched.
    std::string cursorDate, cursorTime;
  };

  std::vector<Kept> keptOf(const std::string& user) const;
  bool keep(const std::string& user, const Fields& request, const std::string& key);
  void drop(const std::string& user, const std::string& key);
  void sendNow(const std::string& user, Admission admission);
  void startCheck(Check check);
  void lookUpNext();
  bool lookUp(const Kept& kept);
  bool lookUpRecords(const std::string& date, const std::string& time);
  void foundCurrent(Found found);
  void finishCheck();
  // Looks up what is kept of the signed-in user's and tells him under the asker's
  // heading (no new payment waits). A sign-in leaves out what is on its way now (a
  // request replayed after the sign-in): its own reply tells it.
  void lookUpKept(Asker asker);
  void clearNow(Clearance clearance);
  // An alert of the lines under the title; `closed` runs when it closes (at once when
  // none shows), `lookAgain` (when offered) in its place for "重新查询".
  void tell(const std::string& title, const std::vector<std::string>& lines, std::function<void()> lookAgain,
            std::function<void()> closed = {});
  void nextAdmission();

  TWLNetwork network_;
  std::optional<Check> check_;
  // Admissions and confirmations that came while a check was running, in order.
  std::deque<Admission> waiting_;
  std::deque<Clearance> waitingClearances_;
  // The amount each order was confirmed with (clear), for its row when it is sent.
  std::map<std::string, int64_t> confirmed_;
  // What each order confirmed was (clear), for what is said of it and its row.
  std::map<std::string, TWLMoneyRoad> roads_;
  // What a request asks for: a withdrawal, or the order's road as confirmed.
  TWLMoneyRoad roadOf(const Fields& request) const;
  // The rows of the requests sent in this run whose reply has not come yet.
  std::set<std::string> onTheirWay_;
};

// The person confirmed a payment at the step that starts paying (TWLMoneyGate::clear):
// the service's gate hears it; without one (a test's service) it goes on at once.
void twlClearPayment(const std::string& orderId, int64_t confirmedFen, std::function<void()> proceed,
                     std::function<void()> held = {}, TWLMoneyRoad road = TWLMoneyRoad::Payment);

// What the withdrawal records say of a withdrawal sought by its trace number and amount:
// paid (its record is there), not paid (the records went back past the earliest it could
// have been stamped, or ended), unknown (the page could not be read), or look on from the
// cursor given (newer withdrawals filled the page).
struct TWLWithdrawalSearch {
  TWLOrderPayment payment = TWLOrderPayment::Unknown;
  bool more = false;
  std::string date, time;  // the next page's cursor when more
};
TWLWithdrawalSearch twlSearchWithdrawals(const XRURLResponse& reply, const std::string& traceNo, int64_t amount,
                                         std::optional<kit::TimePoint> sentAt);

}  // namespace tarnwel
