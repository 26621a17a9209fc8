/*
 * Recognises card records by searching them, not by decoding them. Both functions first put the
 * text in upper case and check its form, then look for bytes computed from a known card:
 * cardInRecord tries the enciphered track 2 of each test card, and recordCarriesPin the PIN block
 * of one card and PIN. Text that is no record gives null or false.
 */
#include "sim/payment/CardRecords.h"

#include "sim/payment/MoneyRules.h"

#include <cctype>

namespace sim::payment {
namespace {

// The record in upper case, when it is one.
std::optional<std::string> cardRecord(std::string_view cardInfo) {
  std::string record(cardInfo);
  for (char& c : record) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (record.size() < 4 || !bytesOfHex(record)) return std::nullopt;
  const std::string layout = record.substr(0, 2);
  if (layout != "FF" && layout != "FE" && layout != "FD") return std::nullopt;
  return record;
}

// Whether the upper-case hexadecimal record holds the bytes at a byte boundary.
bool carriesBytes(const std::string& record, const std::vector<uint8_t>& bytes) {
  const std::string needle = hexUpper(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Two digits make a byte, so only even offsets count: in "FF0AB0" the text "AB" starts at 3,
  // across two bytes. Resuming one digit further keeps overlapping matches.
  for (size_t at = record.find(needle); at != std::string::npos; at = record.find(needle, at + 1))
    if (at % 2 == 0) return true;
  return false;
}

}  // namespace

const TestCard* cardInRecord(std::string_view cardInfo) {
  std::optional<std::string> record = cardRecord(cardInfo);
  if (!record) return nullptr;
  for (const TestCard& card : testCards())
    if (carriesBytes(*record, encipheredTrack2(card))) return &card;
  return nullptr;
}

bool recordCarriesPin(std::string_view cardInfo, const TestCard& card, const std::string& pin) {
  std::optional<std::string> record = cardRecord(cardInfo);
  return record && carriesBytes(*record, readerPinBlock(card.pan, pin));
}

}  // namespace sim::payment
