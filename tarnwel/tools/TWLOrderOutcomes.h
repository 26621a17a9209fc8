#pragma once
// What is known of an order's payment beyond the screen that sent it. A payment whose
// reply was lost, and whose look-up could not tell, leaves the order "not known" here
// when the person leaves the paying screen; the next screen that pays the same order
// looks it up before paying, and a refusal as already paid of an order once in doubt
// is looked up rather than shown as a failure. The tools' context keeps one per
// application, so nothing of it outlives a test's application.
#include <map>
#include <string>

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

private:
  // order id -> its outcome is not known now
  std::map<std::string, bool> orders_;
};

}  // namespace tarnwel
