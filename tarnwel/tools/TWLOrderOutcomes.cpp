#include "tarnwel/tools/TWLOrderOutcomes.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

namespace {

void outcomesLog(const std::string& line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

}  // namespace

std::string TWLOrderOutcomes::currentUser() {
  if (!ServiceContext::exists()) return "";
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return "";
  auto it = info->find("mobileNo");
  return it == info->end() ? std::string() : it->second;
}

std::string TWLOrderOutcomes::storeKey(const std::string& user) { return "TWLOrderOutcomes." + user; }

TWLStoredOutcomes TWLOrderOutcomes::load(const std::string& user) {
  if (!kit::Runtime::exists()) return {};
  bool skipped = false;
  TWLStoredOutcomes outcomes =
      twlReadStoredOutcomes(kit::Runtime::current().defaults().object(storeKey(user)), &skipped);
  if (skipped) outcomesLog("stored payment outcomes: an entry that is not one of ours was left out");
  return outcomes;
}

void TWLOrderOutcomes::store(const std::string& user, const TWLStoredOutcomes& outcomes) {
  if (!kit::Runtime::exists()) return;
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  if (outcomes.empty()) {
    defaults.remove(storeKey(user));
  } else {
    defaults.setDictionary(storeKey(user), twlStoredOutcomesValue(outcomes));
  }
  // On the disk before the request goes out: a process killed while its reply is out
  // still finds the outcome not known when it starts again.
  if (!defaults.synchronize()) outcomesLog("stored payment outcomes: not written; kept for this run");
}

void TWLOrderOutcomes::markUnknown(const std::string& user, const std::string& orderId) {
  if (!twlIsKeptOutcomeText(orderId)) return;
  TWLStoredOutcomes outcomes = load(user);
  if (auto it = outcomes.orders.find(orderId); it != outcomes.orders.end() && it->second) return;
  outcomes.orders[orderId] = true;
  store(user, outcomes);
}

void TWLOrderOutcomes::markKnown(const std::string& user, const std::string& orderId) {
  TWLStoredOutcomes outcomes = load(user);
  auto it = outcomes.orders.find(orderId);
  if (it == outcomes.orders.end() || !it->second) return;
  it->second = false;
  store(user, outcomes);
}

void TWLOrderOutcomes::settle(const std::string& user, const std::string& orderId) { forget(user, orderId); }

void TWLOrderOutcomes::forget(const std::string& user, const std::string& orderId) {
  TWLStoredOutcomes outcomes = load(user);
  const bool kept = outcomes.orders.erase(orderId) > 0;
  // A subject whose latest order this was has nothing left to hold a new order against.
  const std::size_t erased =
      std::erase_if(outcomes.used, [&](const auto& entry) { return entry.second.orderId == orderId; });
  if (kept || erased > 0) store(user, outcomes);
}

bool TWLOrderOutcomes::isUnknown(const std::string& user, const std::string& orderId) const {
  const TWLStoredOutcomes outcomes = load(user);
  auto it = outcomes.orders.find(orderId);
  return it != outcomes.orders.end() && it->second;
}

bool TWLOrderOutcomes::inDoubt(const std::string& user, const std::string& orderId) const {
  return load(user).orders.contains(orderId);
}

void TWLOrderOutcomes::noteUsed(const std::string& user, const std::string& subject, UsedOrder order) {
  if (!twlIsKeptOutcomeText(subject) || !twlIsKeptOutcomeText(order.orderId)) return;
  TWLStoredOutcomes outcomes = load(user);
  outcomes.used[subject] = std::move(order);
  store(user, outcomes);
}

std::optional<TWLOrderOutcomes::UsedOrder> TWLOrderOutcomes::unknownUsedFor(const std::string& user,
                                                                           const std::string& subject) const {
  const TWLStoredOutcomes outcomes = load(user);
  auto it = outcomes.used.find(subject);
  if (it == outcomes.used.end()) return std::nullopt;
  auto order = outcomes.orders.find(it->second.orderId);
  if (order == outcomes.orders.end() || !order->second) return std::nullopt;
  return it->second;
}

}  // namespace tarnwel
