#pragma once
// The paper sales slip a card reader with a printer prints after a signed card
// payment: a merchant copy and a cardholder copy of the same rows. Each line begins
// with its two-digit line code (11 merchant-copy heading, 12 cardholder-copy heading,
// 00 caption and value rows, 21 signature lines, 22 closing line), then its text.
// The print packer makes each line's code from its first two bytes and refuses a line
// shorter than that; the reader prints the lines as they come.
#include "tarnwel/models/TWLModelTransaction.h"

#include <string>
#include <vector>

namespace tarnwel {

// The whole slip as one text: the 25 lines joined by ",". Captions and values come
// from the slip record the payment service sent (TWLModelTransaction::transactionWithInfo);
// a "," inside one of them is written as the full-width comma "，" so that it stays on
// its line.
std::string salesSlipText(const TWLModelTransaction& slip);

// The lines handed to the printer: the text split at every ",", always 25 lines, each
// beginning with its line code.
std::vector<std::string> salesSlipLines(const TWLModelTransaction& slip);

}  // namespace tarnwel
