#pragma once
// The console command of the demo run that stops and restarts a simulated service as
// far as the application can tell: while a service is down its simulator closes every
// connection unanswered (its outage file exists), and it serves again once it is up.
//
//   service down|up payment|partner
//   service lose partner PATH, service lose payment CODE
//   service hold partner PATH   (the next request of PATH arrives only at the release)
//   service hold payment CODE   (every request of CODE arrives only at the release)
//   service release partner|payment
//   service expire payment|partner   (every session ends before the next answer)
//   service clock payment OFFSET   (the service's clock runs OFFSET from the phone's)
#include "kit/testing/Console.h"
#include "sim/reader/ReaderCommands.h"

#include <memory>

#include <string>
#include <vector>

namespace sim {

// The command over the two simulators' outage files; a service whose file is empty
// (not named) cannot be switched, and the command says so.
std::vector<kit::ConsoleCommand> outageConsoleCommands(std::string paymentOutageFile, std::string partnerOutageFile);

// The demo run's commands: the card reader's (readerConsoleCommands) and the service
// switch over the two outage files.
// The reader the hand holds (when given) is plugged in again at each opening.
std::vector<kit::ConsoleCommand> demoConsoleCommands(const std::string& paymentOutageFile,
                                                     const std::string& partnerOutageFile,
                                                     std::shared_ptr<ReaderAtHand> hand = nullptr);

}  // namespace sim
