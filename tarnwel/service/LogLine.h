#pragma once
// What the application's log may hold of a line: the request layer logs whole requests and
// replies, which carry card numbers, the session token and keys, SMS and payment codes
// and passwords. The log keeps each line in its shape with those masked.
#include <string>
#include <string_view>

namespace tarnwel {

// The line with every card number in it masked: a run of 15 to 19 digits keeps its first
// six and its last four, the digits between become '*'. Shorter runs (mobile numbers,
// times, amounts) stay as they are.
std::string maskedCardNumbers(std::string_view line);

// The line with every credential masked, wherever it stands: as an attribute
// (token="…"), an element (<mobileMac>…</mobileMac>), a JSON member ("token":"…") or a
// query parameter (token=…). A session token or key, and a reader's card record
// (cardInfo, which holds the card number as its characters' codes), keeps at most its
// first and last four characters; a code, a password, a PIN or the identity digits of a card
// holder's check (customerPid) is masked whole. Names are matched
// without regard to case. A reply that lists credentials (the red envelope's opening
// passwords) has every string of that list masked.
std::string maskedCredentials(std::string_view line);

// Both: what the application writes to its log.
std::string maskedLogLine(std::string_view line);

}  // namespace tarnwel
