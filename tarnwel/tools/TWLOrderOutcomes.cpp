#include "tarnwel/tools/TWLOrderOutcomes.h"

#include "kit/core/Defaults.h"
#include "kit/core/Runtime.h"
#include "tarnwel/service/ServiceContext.h"
#include "tarnwel/service/TWLOutcomeStore.h"
#include "tarnwel/tools/TWLTool.h"

#include <utility>

namespace tarnwel {

namespace {

void outcomesLog(const std::string& line) {
  if (ServiceContext::exists()) ServiceContext::current().log(line);
}

void leftOut(const char* kind, const std::string& key) {
  outcomesLog(std::string("stored payment outcomes: a ") + kind + " row that is not one of ours was left out: " + key);
}

TWLOutcomeStore* store() { return ServiceContext::exists() ? &ServiceContext::current().outcomeStore() : nullptr; }

}  // namespace

std::string TWLOrderOutcomes::currentUser() {
  if (!ServiceContext::exists()) return "";
  const Dictionary* info = TWLTool::fetchUserInfo();
  if (!info) return "";
  auto it = info->find("mobileNo");
  return it == info->end() ? std::string() : it->second;
}

std::string TWLOrderOutcomes::storeKey(const std::string& user) { return "TWLOrderOutcomes." + user; }

void TWLOrderOutcomes::moveOver(const std::string& user) const {
  if (movedOver_.contains(user) || !kit::Runtime::exists() || !store()) return;
  movedOver_.insert(user);
  kit::Defaults& defaults = kit::Runtime::current().defaults();
  const std::string key = storeKey(user);
  if (!defaults.has(key)) return;
  bool skipped = false;
  const TWLStoredOutcomes outcomes = twlReadStoredOutcomes(defaults.object(key), &skipped);
  if (skipped) outcomesLog("stored payment outcomes: an entry that is not one of ours was left out");
  // Every row on the disk before the entry goes: an application killed in between moves
  // the same entry over again, never loses it. While a row cannot be written, the entry
  // stays for the next opening.
  bool written = true;
  for (const auto& [orderId, unknown] : outcomes.orders)
    written = store()->put(user, kOrderKind, orderId, unknown) && written;
  // What older builds kept per thing paid is read by nothing now: not moved over.
  if (!written) return;
  defaults.remove(key);
  if (!defaults.synchronize()) outcomesLog("stored payment outcomes: the older entry was moved but not removed");
}

std::optional<bool> TWLOrderOutcomes::orderRow(const std::string& user, const std::string& orderId) const {
  moveOver(user);
  TWLOutcomeStore* rows = store();
  std::optional<nlohmann::json> value = rows ? rows->get(user, kOrderKind, orderId) : std::nullopt;
  if (!value) return std::nullopt;
  std::optional<bool> unknown = twlReadOrderRow(*value);
  if (!unknown) leftOut(kOrderKind, orderId);
  return unknown;
}

void TWLOrderOutcomes::putRow(const std::string& user, const char* kind, const std::string& key,
                              const nlohmann::json& value) {
  // On the disk before the request goes out: a process killed while its reply is out
  // still finds the outcome not known when it starts again.
  if (TWLOutcomeStore* rows = store(); rows && !rows->put(user, kind, key, value))
    outcomesLog("stored payment outcomes: not written; kept for this run");
}

void TWLOrderOutcomes::markUnknown(const std::string& user, const std::string& orderId) {
  if (!twlIsKeptOutcomeText(orderId) || orderRow(user, orderId) == true) return;
  putRow(user, kOrderKind, orderId, true);
}

void TWLOrderOutcomes::markKnown(const std::string& user, const std::string& orderId) {
  if (orderRow(user, orderId) != true) return;
  putRow(user, kOrderKind, orderId, false);
}

void TWLOrderOutcomes::settle(const std::string& user, const std::string& orderId) { forget(user, orderId); }

void TWLOrderOutcomes::forget(const std::string& user, const std::string& orderId) {
  moveOver(user);
  TWLOutcomeStore* rows = store();
  if (!rows) return;
  rows->erase(user, kOrderKind, orderId);
  // A row of an older build naming this order as a thing's latest goes with it.
  for (const TWLOutcomeStore::Row& row : rows->rows(user, kUsedKind)) {
    std::optional<TWLUsedOrder> order = twlReadUsedRow(row.value);
    if (order && order->orderId == orderId) rows->erase(user, kUsedKind, row.key);
  }
}

bool TWLOrderOutcomes::isUnknown(const std::string& user, const std::string& orderId) const {
  return orderRow(user, orderId) == true;
}

bool TWLOrderOutcomes::inDoubt(const std::string& user, const std::string& orderId) const {
  return orderRow(user, orderId).has_value();
}

}  // namespace tarnwel
