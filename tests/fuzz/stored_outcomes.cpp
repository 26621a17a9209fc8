// The payment outcomes as they may be found stored (a file edited by hand, a value of
// any type): the outcome store's row values (the orders', the subjects', the payment
// gate's), and the user-defaults entry of older builds moved over to rows. What is read is written back as rows and read again to the
// same outcomes.
#include "kit/core/Json.h"
#include "tarnwel/tools/TWLStoredOutcomes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<nlohmann::json> stored = kit::parseJson(text);
  if (!stored) return 0;
  // What is read is within the reader's limits, so copying it and writing it out (as the
  // store does with every row it keeps) stays shallow.
  const nlohmann::json copy = *stored;
  if (kit::dumpJson(copy).empty()) std::abort();
  // A row's value, either kind; what is read writes back to the same.
  if (std::optional<tarnwel::TWLUsedOrder> used = tarnwel::twlReadUsedRow(*stored)) {
    if (tarnwel::twlReadUsedRow(tarnwel::twlUsedRowValue(*used)) != used) std::abort();
  }
  (void)tarnwel::twlReadOrderRow(*stored);
  // A payment the gate keeps: one read is under its own key and writes back the same.
  for (const char* key : {"order:A1", "cash:000001", "order:"}) {
    if (auto kept = tarnwel::twlReadKeptPayment(key, *stored)) {
      if (kept->key != key) std::abort();
      auto again = tarnwel::twlReadKeptPayment(key, tarnwel::twlKeptPaymentValue(*kept));
      if (!again || again->orderId != kept->orderId || again->sentAt != kept->sentAt || again->amount != kept->amount)
        std::abort();
    }
  }
  // The older entry: every entry kept is what this code writes as a row.
  const tarnwel::TWLStoredOutcomes outcomes = tarnwel::twlReadStoredOutcomes(*stored);
  for (const auto& [orderId, unknown] : outcomes.orders) {
    if (!tarnwel::twlIsKeptOutcomeText(orderId) || tarnwel::twlReadOrderRow(unknown) != unknown) std::abort();
  }
  for (const auto& [subject, order] : outcomes.used) {
    if (!tarnwel::twlIsKeptOutcomeText(subject) || tarnwel::twlReadUsedRow(tarnwel::twlUsedRowValue(order)) != order)
      std::abort();
  }
  return 0;
}
