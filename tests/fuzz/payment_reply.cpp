// The application's reader of the payment service's replies: the XML document read into
// its dictionary, then every value read as the money and numbers the screens take
// from it; and the same reply read as JSON. The log's masking goes over the reply
// first, as the log writes every reply.
#include "tarnwel/service/LogLine.h"
#include "tarnwel/service/ReplyDocument.h"
#include "tarnwel/service/TextNumbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Masking replaces characters one for one: the logged line keeps its shape.
  if (tarnwel::maskedLogLine(text).size() != size) __builtin_trap();
  // The JSON form of a reply: every member comes out as text.
  if (auto json = tarnwel::readJsonReply(text))
    for (const auto& [key, value] : *json) tarnwel::leadingInteger(value);
  auto reply = tarnwel::readReplyDocument(text);
  if (!reply) return 0;
  if (!reply->count("application")) __builtin_trap();
  for (const auto& [key, value] : *reply) {
    tarnwel::leadingInteger(value);
    tarnwel::parseFen(value);
    if (auto fen = tarnwel::parseYuanToFen(value)) tarnwel::formatFenAsYuan(*fen, true);
    tarnwel::readDecimal(value, 2, tarnwel::ExtraDigits::RoundHalfAway);
    // With an exponent: whatever it says, never more read than there is.
    if (tarnwel::readDecimalWithExponent(value, 2, tarnwel::ExtraDigits::Truncate).consumed > value.size())
      __builtin_trap();
  }
  return 0;
}
