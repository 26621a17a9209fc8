#include "tarnwel/tools/TWLStoredOutcomes.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tarnwel {

namespace {

// The longest order id, trace number or subject kept; the service's are far shorter.
constexpr std::size_t kLongestKeptOutcomeText = 128;

// A row's whole number under the name, in the signed range (an unsigned value beyond it
// is refused); nothing when absent or of another type.
std::optional<int64_t> signedWhole(const nlohmann::json& row, const char* name) {
  auto it = row.find(name);
  if (it == row.end() || !it->is_number_integer()) return std::nullopt;
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return it->get<int64_t>();
}

}  // namespace

std::optional<TWLUsedOrder> twlReadUsedRow(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto orderId = entry.find("orderId");
  if (orderId == entry.end() || !orderId->is_string() || !twlIsKeptOutcomeText(orderId->get<std::string>()))
    return std::nullopt;
  // Whole fen, not below nothing.
  const std::optional<int64_t> realAmt = signedWhole(entry, "realAmt");
  if (!realAmt || *realAmt < 0) return std::nullopt;
  // The sending time is optional, but a whole number when there.
  const std::optional<int64_t> sentAt = signedWhole(entry, "sentAt");
  if (!sentAt && entry.contains("sentAt")) return std::nullopt;
  TWLUsedOrder order{orderId->get<std::string>(), *realAmt, std::nullopt};
  if (sentAt) order.sentAt = kit::TimePoint(kit::Duration(*sentAt));
  return order;
}

nlohmann::json twlUsedRowValue(const TWLUsedOrder& order) {
  nlohmann::json entry = {{"orderId", order.orderId}, {"realAmt", order.realAmt}};
  if (order.sentAt) entry["sentAt"] = static_cast<int64_t>(order.sentAt->time_since_epoch().count());
  return entry;
}

std::optional<bool> twlReadOrderRow(const nlohmann::json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return value.get<bool>();
}

bool twlIsKeptOutcomeText(const std::string& text) {
  if (text.empty() || text.size() > kLongestKeptOutcomeText) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

TWLStoredOutcomes twlReadStoredOutcomes(const nlohmann::json& stored, bool* skipped) {
  TWLStoredOutcomes outcomes;
  bool left = false;
  if (!stored.is_null() && !stored.is_object()) left = true;
  if (stored.is_object()) {
    if (auto orders = stored.find("orders"); orders != stored.end()) {
      if (!orders->is_object()) left = true;
      for (auto it = orders->begin(); orders->is_object() && it != orders->end(); ++it) {
        std::optional<bool> unknown = twlReadOrderRow(it.value());
        if (twlIsKeptOutcomeText(it.key()) && unknown) {
          outcomes.orders[it.key()] = *unknown;
        } else {
          left = true;
        }
      }
    }
    if (auto used = stored.find("used"); used != stored.end()) {
      if (!used->is_object()) left = true;
      for (auto it = used->begin(); used->is_object() && it != used->end(); ++it) {
        std::optional<TWLUsedOrder> order = twlReadUsedRow(it.value());
        if (twlIsKeptOutcomeText(it.key()) && order) {
          outcomes.used[it.key()] = std::move(*order);
        } else {
          left = true;
        }
      }
    }
  }
  if (skipped) *skipped = left;
  return outcomes;
}

std::string twlKeptPaymentKey(const std::string& code, const std::string& orderId, const std::string& traceNo) {
  return code == "KalvoCash" ? "cash:" + traceNo : "order:" + orderId;
}

std::optional<TWLKeptPayment> twlReadKeptPayment(const std::string& key, const nlohmann::json& value) {
  if (!value.is_object() || !twlIsKeptOutcomeText(key)) return std::nullopt;
  auto text = [&](const char* name) -> std::optional<std::string> {
    auto it = value.find(name);
    if (it == value.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  std::optional<std::string> code = text("code"), orderId = text("orderId"), traceNo = text("traceNo");
  std::optional<int64_t> amount = signedWhole(value, "amount"), sentAt = signedWhole(value, "sentAt");
  if (!code || !orderId || !traceNo || !amount || !sentAt || *amount < 0) return std::nullopt;
  // The confirmed amount is optional (older rows lack it), but whole fen when there.
  std::optional<int64_t> confirmed = signedWhole(value, "confirmed");
  if ((!confirmed && value.contains("confirmed")) || (confirmed && *confirmed < 0)) return std::nullopt;
  if (*code != "KalvoCardPay" && *code != "KalvoAcctPay" && *code != "KalvoCash") return std::nullopt;
  // Only under the key that names it.
  if (twlKeptPaymentKey(*code, *orderId, *traceNo) != key) return std::nullopt;
  // Milliseconds since the epoch, within what the clock's type holds.
  constexpr int64_t kLimit = INT64_MAX / 1000000;
  if (*sentAt > kLimit || *sentAt < -kLimit) return std::nullopt;
  TWLKeptPayment kept;
  kept.key = key;
  kept.code = *code;
  kept.orderId = *orderId;
  kept.traceNo = *traceNo;
  kept.amount = *amount;
  kept.confirmed = confirmed;
  // The road is optional too: a word not known is read as none (told as a payment).
  if (std::optional<std::string> road = text("road")) kept.road = twlMoneyRoadOfWord(*road);
  kept.sentAt = kit::TimePoint(std::chrono::duration_cast<kit::Duration>(std::chrono::milliseconds(*sentAt)));
  return kept;
}

nlohmann::json twlKeptPaymentValue(const TWLKeptPayment& payment) {
  nlohmann::json value = {
      {"code", payment.code},
      {"orderId", payment.orderId},
      {"traceNo", payment.traceNo},
      {"amount", payment.amount},
      {"sentAt", std::chrono::duration_cast<std::chrono::milliseconds>(payment.sentAt.time_since_epoch()).count()}};
  if (payment.confirmed) value["confirmed"] = *payment.confirmed;
  if (payment.road) value["road"] = twlMoneyRoadWord(*payment.road);
  return value;
}

}  // namespace tarnwel
