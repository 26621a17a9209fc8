// The movie shop's query reader (jsonToDictionary) and its percent-decoding.
#include "tarnwel/partners/TWLURLEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view query(reinterpret_cast<const char*>(data), size);
  (void)tarnwel::URLEncoding::jsonToDictionary(query);
  // Only text that decodes is encoded again, and that result is dropped: both directions must run
  // to the end, but they are not compared.
  if (auto decoded = tarnwel::URLEncoding::URLDecodedString(query))
    (void)tarnwel::URLEncoding::URLEncodedString(*decoded);
  return 0;
}
