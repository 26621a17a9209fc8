#pragma once
// The one gate through which money leaves the phone for the payment service. Every
// request that moves a user's money (an order paid by card or from the balance, a
// withdrawal) passes it, whichever screen sent it: the request front hands each one to
// the gate instead of sending it, and tells it every reply.
//
// The gate keeps each such request whose outcome is not known with the application's
// own data, and while one of a user's is not known, no new one of that user goes until
// the earlier one has been looked up and the person told what became of it. It does not
// judge what is "the same thing": any payment not known comes first. What it keeps is
// looked up again when its user next signs in, after a restart too, and dropped once
// final.
//
// The request layer knows only this interface; the application provides the gate.
#include "tarnwel/service/Fields.h"
#include "tarnwel/service/XRURLResponse.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwel {

// What the person asked for, as the gate tells it: an order paid is a payment unless its
// screen says it is a transfer, a repayment, a top-up or a bill; a withdrawal is one.
enum class TWLMoneyRoad { Payment, Withdrawal, Transfer, Repayment, TopUp, Bill };
// Its word: "支付", "提款", "转账", "还款", "充值", "缴费".
inline const char* twlMoneyRoadWord(TWLMoneyRoad road) {
  switch (road) {
    case TWLMoneyRoad::Withdrawal: return "提款";
    case TWLMoneyRoad::Transfer: return "转账";
    case TWLMoneyRoad::Repayment: return "还款";
    case TWLMoneyRoad::TopUp: return "充值";
    case TWLMoneyRoad::Bill: return "缴费";
    case TWLMoneyRoad::Payment: break;
  }
  return "支付";
}
// The road whose word is `word` (as a stored row keeps it); nothing for another text.
inline std::optional<TWLMoneyRoad> twlMoneyRoadOfWord(const std::string& word) {
  for (TWLMoneyRoad road : {TWLMoneyRoad::Payment, TWLMoneyRoad::Withdrawal, TWLMoneyRoad::Transfer,
                            TWLMoneyRoad::Repayment, TWLMoneyRoad::TopUp, TWLMoneyRoad::Bill})
    if (word == twlMoneyRoadWord(road)) return road;
  return std::nullopt;
}

class TWLMoneyGate {
public:
  virtual ~TWLMoneyGate() = default;

  // Whether the request moves money out of a user's hands.
  static bool movesMoney(const Fields& request) {
    const std::string code = request.value("application");
    return code == "KalvoCardPay" || code == "KalvoAcctPay" || code == "KalvoCash";
  }

  // A money request is to go out. The gate calls `send` with the request (the same, or
  // with what it needs to find it again filled in) once it may go: at once, within this
  // call, when nothing of the user's is not known. Otherwise the earlier payments are
  // looked up first, and either the request is sent then, or `notSent` is called (on a
  // later turn) with the words that say why it was not, the person having been told
  // what became of the earlier one.
  // `send` answers whether the request went out.
  virtual void admit(const Fields& request, std::function<bool(const Fields&)> send,
                     std::function<void(const std::string& why)> notSent) = 0;
  // Every reply of the payment service, lost ones included, as it reaches the request
  // front: a money request's reply settles it or leaves it not known; a look-up's may
  // tell what became of one.
  virtual void replied(const XRURLResponse& reply) = 0;
  // A money request's reply that no screen reads (the person left the screen while it
  // was on its way), before replied() hears it: what it says is told by the gate.
  virtual void repliedUnread(const XRURLResponse& /*reply*/) {}
  // A user signed in: what is kept of that user's is looked up.
  virtual void signedIn() = 0;
  // The person confirmed a payment at the step that starts paying, before a card, a PIN,
  // a password or a code is asked for: `orderId` is the order paid ("" for a
  // withdrawal) and `confirmedFen` the amount the person confirmed, fee included. While
  // an earlier payment of the user is kept as not known (another order's), it is
  // looked up and the person told what became of it; `proceed` is called only when
  // nothing is kept or what was kept is final or can no longer arrive, and otherwise
  // `held` once the person has read why. Either is called once, and never both. A
  // payment of the same order kept as not known is left to the screen that pays the
  // order: it is marked not known for it (TWLOrderOutcomes), so that the screen looks
  // it up before asking for anything, and ends as paid where it was. `road` is what the
  // person asked for: what the gate says of it (and, once sent, of it as an earlier
  // payment) is in its word.
  virtual void clear(const std::string& orderId, int64_t confirmedFen, TWLMoneyRoad road,
                     std::function<void()> proceed, std::function<void()> held) = 0;
};

}  // namespace tarnwel
