#pragma once
// What is known of an order's payment beyond the screen that sent it. A payment on its
// way, or whose reply was lost and whose look-up could not tell, leaves the order "not
// known" here; the next screen that pays the same order looks it up before paying, and
// a refusal as already paid of an order once in doubt is looked up rather than shown as
// a failure. Payments of other orders are the payment gate's (TWLPaymentGate): nothing
// here holds a new order against an earlier one.
//
// An outcome not known belongs to the money, not to the run: it is kept with the
// application's own data, in the outcome store (TWLOutcomeStore: one row per order, each
// on the disk before the call returns and so before the request
// goes out, a write costing its own row only), so that the application opened again
// after it was closed or killed while a reply was out still looks it up first. Rows
// that become final (an order paid, or refused and never in doubt) are removed, so the
// store holds what is open and no more. Each user's outcomes are that user's: another
// user signed in on the same phone neither sees them nor clears them. What is found
// stored is read as outside input (TWLStoredOutcomes): a row that is not what this class
// writes is left out, with a logged line. Older builds kept a user's outcomes in one
// user-defaults entry rewritten whole at every change; what it holds is moved to rows
// the first time the user's outcomes are used, and the entry removed.
#include "tarnwel/tools/TWLStoredOutcomes.h"

#include <optional>
#include <set>
#include <string>

namespace tarnwel {

class TWLOrderOutcomes final {
public:
  // The user whose outcomes a screen keeps: the signed-in user's mobile number, "" when
  // nobody is signed in.
  static std::string currentUser();
  // The user-defaults key under which older builds kept the user's outcomes.
  static std::string storeKey(const std::string& user);
  // The outcome store's kind of row: an order (key: its id). Rows of the kind "used"
  // (an order per thing paid) that older builds wrote are read by nothing, and removed
  // as their order becomes final.
  static constexpr const char* kOrderKind = "order";
  static constexpr const char* kUsedKind = "used";

  // A payment of the order may have gone through (it is on its way, or its reply was
  // lost): the next confirmation looks it up.
  void markUnknown(const std::string& user, const std::string& orderId);
  // The order's state is known again (no payment found, or a payment was refused);
  // the doubt stays until it is paid.
  void markKnown(const std::string& user, const std::string& orderId);
  // The order is paid: nothing more to look up.
  void settle(const std::string& user, const std::string& orderId);
  // A request refused in words, or never sent, for an order never in doubt before it:
  // nothing is left to keep of it.
  void forget(const std::string& user, const std::string& orderId);

  bool isUnknown(const std::string& user, const std::string& orderId) const;
  // A payment of the order was once of unknown outcome and it has not been seen paid.
  bool inDoubt(const std::string& user, const std::string& orderId) const;

  // The same for the signed-in user.
  void markUnknown(const std::string& orderId) { markUnknown(currentUser(), orderId); }
  bool isUnknown(const std::string& orderId) const { return isUnknown(currentUser(), orderId); }

  // An order (or a withdrawal's trace number) with its amount and when it was sent.
  using UsedOrder = TWLUsedOrder;

private:
  // Moves the user's entry of an older build to rows, once a run.
  void moveOver(const std::string& user) const;
  std::optional<bool> orderRow(const std::string& user, const std::string& orderId) const;
  void putRow(const std::string& user, const char* kind, const std::string& key, const nlohmann::json& value);

  mutable std::set<std::string> movedOver_;
};

}  // namespace tarnwel
