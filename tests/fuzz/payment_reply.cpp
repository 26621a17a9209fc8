// The application's reader of the payment service's replies: the XML document read into
// its dictionary, then every value read as the money and numbers the screens take
// from it.
#include "tarnwel/service/ReplyDocument.h"
#include "tarnwel/service/TextNumbers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto reply = tarnwel::readReplyDocument(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!reply) return 0;
  if (!reply->count("application")) __builtin_trap();
  for (const auto& [key, value] : *reply) {
    tarnwel::leadingInteger(value);
    tarnwel::parseFen(value);
    if (auto fen = tarnwel::parseYuanToFen(value)) tarnwel::formatFenAsYuan(*fen, true);
    tarnwel::readDecimal(value, 2, tarnwel::ExtraDigits::RoundHalfAway);
  }
  return 0;
}
