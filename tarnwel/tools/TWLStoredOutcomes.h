#pragma once
// A user's payment outcomes as they are found stored (TWLOrderOutcomes), read apart from
// the store so that what is found on the disk is checked in one place: a row or an
// entry that is not what the application writes (a file edited by hand, a value of the
// wrong type, an id too long or holding control characters) is left out, and the rest
// is read. Two shapes are read: the outcome store's rows, one per order and one per
// subject, and the single user-defaults entry per user that older builds kept, which
// is moved over to rows once.
#include "kit/core/Time.h"
#include "tarnwel/service/TWLMoneyGate.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace tarnwel {

// The latest order used to pay for a thing (what it pays, in the payer's words).
struct TWLUsedOrder {
  std::string orderId;
  int64_t realAmt = 0;  // fen
  // When it was sent, by the phone's clock, where its look-up goes through records by
  // their time (a withdrawal's); none where it goes by the order.
  std::optional<kit::TimePoint> sentAt;

  bool operator==(const TWLUsedOrder&) const = default;
};

struct TWLStoredOutcomes {
  // order id -> its outcome is not known now (false: known, once in doubt)
  std::map<std::string, bool> orders;
  // subject -> the latest order used for it
  std::map<std::string, TWLUsedOrder> used;

  bool empty() const { return orders.empty() && used.empty(); }
  bool operator==(const TWLStoredOutcomes&) const = default;
};

// An order id, trace number or subject as the application keeps it: text, not empty,
// at most 128 bytes, no control characters.
bool twlIsKeptOutcomeText(const std::string& text);

// An order's row: whether its outcome is not known now (a boolean); nothing for a value
// that is not one.
std::optional<bool> twlReadOrderRow(const nlohmann::json& value);
// A subject's row: the latest order used for it; nothing for a value that is not one.
std::optional<TWLUsedOrder> twlReadUsedRow(const nlohmann::json& value);
nlohmann::json twlUsedRowValue(const TWLUsedOrder& order);

// A payment the payment gate keeps as not known: an order paid by card or from the
// balance, by its order id, or a withdrawal, by its trace number.
struct TWLKeptPayment {
  std::string key;
  std::string code;  // "KalvoCardPay", "KalvoAcctPay" or "KalvoCash"
  std::string orderId;
  std::string traceNo;
  int64_t amount = 0;  // fen, as sent
  // The amount the person confirmed, fee included; none in rows of older builds.
  std::optional<int64_t> confirmed;
  kit::TimePoint sentAt;
  // What the person asked for (a transfer, a repayment...); none in rows of older builds.
  std::optional<TWLMoneyRoad> road;
  bool withdrawal() const { return code == "KalvoCash"; }
  // What it is told as: a withdrawal is one, an order as its screen said, else a payment.
  TWLMoneyRoad shownRoad() const {
    return withdrawal() ? TWLMoneyRoad::Withdrawal : road.value_or(TWLMoneyRoad::Payment);
  }
  // What the person is told the payment was of.
  int64_t shownAmount() const { return confirmed.value_or(amount); }
};
// The row key of a payment: "order:" and its order id, "cash:" and a withdrawal's trace
// number.
std::string twlKeptPaymentKey(const std::string& code, const std::string& orderId, const std::string& traceNo);
// A stored row read as outside input: nothing when it is not what the gate writes under
// that key.
std::optional<TWLKeptPayment> twlReadKeptPayment(const std::string& key, const nlohmann::json& value);
nlohmann::json twlKeptPaymentValue(const TWLKeptPayment& payment);

// What is read of the user-defaults entry older builds kept, a dictionary of "orders"
// and "used" (null: nothing stored). `skipped` (when given) is set when anything was
// left out.
TWLStoredOutcomes twlReadStoredOutcomes(const nlohmann::json& stored, bool* skipped = nullptr);

}  // namespace tarnwel
