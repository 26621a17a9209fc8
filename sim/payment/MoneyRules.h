#pragma once
// The payment service's money rules and texts: the face-to-face collection merchants,
// the fee an order carries, exact fen amounts, masked numbers and the "caption|value|"
// fields of records and slips.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim::payment {

// The acquirer's merchant and terminal numbers on card slips and records.
inline constexpr const char* kAcquirerMerchantId = "898310048160001";
inline constexpr const char* kAcquirerTerminalId = "10000001";

// A kind of face-to-face collection and the service identity its orders use.
struct CollectionType {
  const char* merchantType;
  const char* merchantValue;
  const char* merchantId;
  const char* productId;
};
struct CollectionMerchant {
  const char* merchantTypeId;
  const char* merchantName;
};

std::span<const CollectionType> collectionTypes();
// The merchants of a type; none for an unknown type.
std::vector<CollectionMerchant> collectionMerchants(std::string_view merchantTypeId);
// Orders of this merchant are collections: the user whose mobile number the order's
// description names receives the order amount (the collector itself, or another user
// paid by mobile number).
bool isCollectionMerchant(std::string_view merchantId);

// Orders of this merchant pay a mobile number: the payee is the registered user whose
// number is the order's description.
bool paysMobileNumber(std::string_view merchantId);

// The fee added to an order, rounded up to the next fen: collections pay 0.5 %; the
// payments to a mobile number by card 0.49 % ("0001000003"), 1 % up to 35 yuan
// ("0001000004"), 0.78 % ("0001000005") and 1.25 % ("0001000006"); shopping-card top-ups
// 1 % ("0002000031") and utility bills 1 % ("0002000021"); other services none.
int64_t orderFeeFen(std::string_view merchantId, int64_t orderAmtFen);

// A whole number of fen written as decimal digits only (no sign, at most 12 digits).
std::optional<int64_t> parseFen(std::string_view text);
// An amount's whole yuan in fen, as a client orders a price by its whole yuan (9950
// gives 9900); nothing for an amount under one yuan, which comes to no money.
inline std::optional<int64_t> wholeYuanOf(int64_t fen) {
  if (fen < 100) return std::nullopt;
  return fen / 100 * 100;
}
// Fen as yuan with two decimals ("12.50").
std::string yuanText(int64_t fen);

// A card number with all but its first 6 and last 4 digits starred; a mobile number
// with its 4th to 7th digits starred.
std::string maskedCardNo(const std::string& pan);
std::string maskedMobileNo(const std::string& mobileNo);

// A record or slip field: the caption, "|", the value and "|". A "|" or "," inside the
// caption or value is written in its full-width form, so that the client's split at
// "|" and the slip's split into lines at "," keep each value whole.
std::string captioned(std::string_view caption, std::string_view value);

// Lower- and upper-case hexadecimal of bytes; the bytes of hexadecimal text (either
// case, even length), nothing when it is not.
std::string hexLower(std::string_view bytes);
std::string hexUpper(std::string_view bytes);
std::optional<std::string> bytesOfHex(std::string_view hex);
// The MD5 of the bytes as 32 upper-case hexadecimal digits.
std::string md5Upper(std::string_view bytes);

// JSON text of a reply's data field (bad UTF-8 replaced, never thrown).
std::string dataText(const nlohmann::json& value);

}  // namespace sim::payment
