// The payment outcomes kept per user in the user defaults, as they may be found on
// start (a file edited by hand, a value of any type): read, written back, and read
// again to the same outcomes.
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
  const tarnwel::TWLStoredOutcomes outcomes = tarnwel::twlReadStoredOutcomes(*stored);
  // What is kept is what this code writes: it reads back whole, with nothing left out.
  bool skipped = true;
  const tarnwel::TWLStoredOutcomes again =
      tarnwel::twlReadStoredOutcomes(tarnwel::twlStoredOutcomesValue(outcomes), &skipped);
  if (skipped || !(again == outcomes)) std::abort();
  return 0;
}
