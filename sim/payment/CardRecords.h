#pragma once
// How the payment service reads the card record of a payment read (the cardInfo a
// reader made): hexadecimal text whose first byte names the reader's layout (FF, FE or
// FD). Whatever the layout, the record carries the card's track 2 enciphered under the
// test terminals' track key, which names the card; a reader with its own keypad also
// puts in it the PIN block it made of the typed PIN.
#include "sim/TestCards.h"

#include <string>
#include <string_view>

namespace sim::payment {

// The test card the record names; none for a record of an unknown card or text that
// is not a card record (a plain card number, say).
const TestCard* cardInRecord(std::string_view cardInfo);

// Whether the record carries the keypad PIN block of this PIN typed with the card.
bool recordCarriesPin(std::string_view cardInfo, const TestCard& card, const std::string& pin);

}  // namespace sim::payment
