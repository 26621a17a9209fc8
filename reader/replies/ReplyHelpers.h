#pragma once
// Small readers of whole replies used by the sessions and adapters besides the parser.
// Each reads through a bounded cursor: a reply whose lengths claim more than it holds
// yields nothing, never a read past its end.
#include "reader/ByteCursor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The data of a reply (length at offsets 7 and 8, data from offset 9) into pin. Returns
// the data length; 0 for a reply shorter than 9 bytes; -1 when the length claims more
// than the reply holds. pin is cleared unless data is copied.
int getEnPinData(Bytes reply, std::vector<std::uint8_t>& pin);

// A card reply with the card data, the 8-byte PAN after it and, when the reply goes on,
// a random number as one LV field.
struct En23CiDao {
  std::vector<std::uint8_t> cardData;
  std::array<std::uint8_t, 8> pan{};
  std::vector<std::uint8_t> rand;
};
std::optional<En23CiDao> getEn23CiDao(Bytes reply);

}  // namespace reader
