#pragma once
// The console commands of the demo run that stand for the person's hands at the card
// reader: plug a simulated reader of a kind in, and choose the test card it reads.
//
//   reader KIND|off        plug a reader of kind 0 to 12 (audio kinds into the jack,
//                          Bluetooth kinds within reach), or take it away
//   reader fail STATUS|silent
//                          the plugged reader answers its next card read with this
//                          status (two hexadecimal digits) alone, or not at all
//   card stripe|chip|credit|NUMBER [PIN]
//                          the test card the reader reads next and, on readers with a
//                          keypad, the PIN typed there (default: the card's own)
#include "kit/testing/Console.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What the person's hand keeps at the phone whatever becomes of the application: the
// reader plugged in (its kind) and the card it reads next, with the PIN typed on its
// keypad (empty: the card's own). The application closed and opened again finds that
// reader still plugged in and that card presented.
struct ReaderAtHand {
  std::optional<int> kind{};
  std::string card{};
  std::string pin{};
};

// Commands sharing one plugged reader, which goes with the last of them. Made after
// the phone's audio session and radio exist and let go before them; the reader the hand
// holds (when given) is plugged in again at once, and each command keeps the hand up to
// date for the next opening of the application.
std::vector<kit::ConsoleCommand> readerConsoleCommands(std::shared_ptr<ReaderAtHand> hand = nullptr);

}  // namespace sim
