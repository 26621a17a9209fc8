#pragma once
// What is known of an order's payment beyond the screen that sent it. A payment whose
// reply was lost, and whose look-up could not tell, leaves the order "not known" here
// when the person leaves the paying screen; the next screen that pays the same order
// looks it up before paying, and a refusal as already paid of an order once in doubt
// is looked up rather than shown as a failure. It also knows the latest order used for
// each thing paid (a card's repayment, say), so that a new order for the same thing is
// used only once the one before it is known not to have been paid (a member's
// withdrawal is kept the same way, by its trace number). The tools' context
// keeps one per application, so nothing of it outlives a test's application.
#include "kit/core/Time.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace tarnwel {

class TWLOrderOutcomes final {
public:
  // A payment of the order may have gone through: the next confirmation looks it up.
  void markUnknown(const std::string& orderId) { orders_[orderId] = true; }
  // The order's state is known again (no payment found, or a payment was refused);
  // the doubt stays until it is paid.
  void markKnown(const std::string& orderId) {
    if (auto it = orders_.find(orderId); it != orders_.end()) it->second = false;
  }
  // The order is paid: nothing more to look up.
  void settle(const std::string& orderId) { orders_.erase(orderId); }

  bool isUnknown(const std::string& orderId) const {
    auto it = orders_.find(orderId);
    return it != orders_.end() && it->second;
  }
  // A payment of the order was once of unknown outcome and it has not been seen paid.
  bool inDoubt(const std::string& orderId) const { return orders_.contains(orderId); }

  // The latest order used to pay for a thing (what it pays, in the payer's words).
  struct UsedOrder {
    std::string orderId;
    int64_t realAmt = 0;  // fen
    // When it was sent, by the phone's clock, where its look-up goes through records by
    // their time (a withdrawal's); none where it goes by the order.
    std::optional<kit::TimePoint> sentAt;
  };
  void noteUsed(const std::string& subject, UsedOrder order) { used_[subject] = std::move(order); }
  // The latest order used for the subject while its outcome is not known; none otherwise.
  std::optional<UsedOrder> unknownUsedFor(const std::string& subject) const {
    auto it = used_.find(subject);
    if (it == used_.end() || !isUnknown(it->second.orderId)) return std::nullopt;
    return it->second;
  }

private:
  // order id -> its outcome is not known now
  std::map<std::string, bool> orders_;
  // subject -> the latest order used for it
  std::map<std::string, UsedOrder> used_;
};

}  // namespace tarnwel
