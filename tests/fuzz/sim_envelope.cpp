// The payment simulator's reader of what a client sends: the form body, the request
// envelope inside it, the check of its sign and of its fields' lengths.
#include "sim/payment/Envelope.h"
#include "sim/payment/FieldLimits.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  // The body as it arrives: the envelope in its "requestXml" form field. The raw bytes are
  // read as an envelope too, so the XML reader gets the fuzzer's bytes first hand.
  for (const auto& xml : {sim::payment::formValue(body, "requestXml"), std::optional<std::string>(std::string(body))}) {
    if (!xml) continue;
    auto read = sim::payment::readRequest(*xml);
    sim::payment::signMatches(*xml, read.request.sign, "0123456789abcdef");
    sim::payment::overlongField(read.request);
  }
  return 0;
}
